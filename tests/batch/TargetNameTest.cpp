/*
 * Checks the functions that decide what an output file is called: the full path for each naming
 * scheme, the refusal of unsuitable custom names, the extension, and the date in the name. They
 * are driven by tables of plain strings, and the paths in them are not created on disk. The date
 * is passed in as text, so that fixed names can be expected.
 */
#include "batch/TargetName.h"

#include <gtest/gtest.h>

#include <regex>

namespace licytex {
namespace {

TEST(TargetName, FourSchemesNextToTheSourceOrInTheChosenFolder)
{
    // The row number, counted from 1, goes in front of the name except with OriginalFileName,
    // which keeps the bare name. The folder is used when sourceFolder is false, and is joined with
    // a slash whatever it ends with: /wyniki/ gives a double slash, and an empty folder gives a
    // path at the root.
    struct Case {
        TNamingScheme scheme;
        bool sourceFolder;
        const char* folder;
        const char* custom;
        int row;
        const char* path;
        const char* expected;
    };
    // Just the last dot starts the extension, so a.b.jpg in row 12 becomes 12.a.b.jpg, and the
    // extension keeps its case. The None scheme gives an empty path.
    const Case cases[] = {
        {TNamingScheme::Original, true, "", "", 1, "/foto/Moja Nokia.jpg", "/foto/1.Moja Nokia.jpg"},
        {TNamingScheme::Date, false, "/aukcja", "", 2, "/foto/IMG_0042.JPG", "/aukcja/2.2005-05-20.JPG"},
        {TNamingScheme::Custom, true, "", "licytacja", 3, "/foto/rower.png", "/foto/3.licytacja.png"},
        {TNamingScheme::Custom, true, "", "", 3, "/foto/rower.png", "/foto/3..png"},
        {TNamingScheme::OriginalFileName, true, "", "", 4, "/foto/rower.png", "/foto/rower.png"},
        {TNamingScheme::OriginalFileName, false, "/wyniki/", "", 4, "/foto/rower.png", "/wyniki//rower.png"},
        {TNamingScheme::Original, true, "", "", 1, "/rower.png", "//1.rower.png"},  // the root keeps its separator
        {TNamingScheme::Date, false, "", "", 5, "/foto/bez_rozszerzenia", "/5.2005-05-20"},
        {TNamingScheme::Original, false, "/aukcja", "", 12, "/foto/a.b.jpg", "/aukcja/12.a.b.jpg"},
        {TNamingScheme::Custom, false, "wyniki", "rower", 2, "/foto/x.tga", "wyniki/2.rower.tga"},
        {TNamingScheme::Date, true, "/ignored", "", 7, "/foto/IMG.JPG", "/foto/7.2005-05-20.JPG"},
        {TNamingScheme::None, true, "", "", 1, "/foto/rower.png", ""},
    };
    for (const Case& c : cases) {
        const TNamingOptions options{c.scheme, c.sourceFolder, c.folder, c.custom};
        EXPECT_EQ(BuildTargetName(options, c.row, c.path, "2005-05-20"), c.expected) << c.path;
    }
}

TEST(TargetName, OnlyCustomNamesThatCouldLeaveTheFolderOrHoldControlCharactersAreRefused)
{
    // The flag says whether the name is refused. A dot name is refused when it is exactly . or ..,
    // so ... and a..b pass. The last entry gives its length, because a plain literal would end at
    // the zero byte.
    const std::pair<std::string, bool> cases[] = {
        {"licytacja", false}, {"", false},          {"...", false},    {"a..b", false},
        {".ukryty", false},   {"aukcja ąę", false}, {"/../src", true}, {"a/b", true},
        {".", true},          {"..", true},         {"rower/", true},  {"a\nb", true},
        {"a\x1b[31m", true},  {"\t", true},         {"a\x7f", true},   {std::string("a\0b", 3), true},
    };
    for (const auto& [name, refused] : cases) {
        EXPECT_EQ(NamingProblem({TNamingScheme::Custom, true, "", name}).has_value(), refused) << name;
        // The same name under the Date scheme must pass, since it is not used there.
        EXPECT_FALSE(NamingProblem({TNamingScheme::Date, true, "", name})) << "only the custom scheme uses it";
    }
    // The message shows the line break as \n, which keeps it on one line.
    EXPECT_EQ(NamingProblem({TNamingScheme::Custom, true, "", "a\nb"}),
              "Własna nazwa plików \"a\\nb\" nie może zawierać znaków sterujących, takich jak koniec wiersza.");
}

TEST(TargetName, ExtensionIsTheChosenTypeOrTheSourcesOwn)
{
    EXPECT_EQ(BuildTargetExtension("jpg", "/foto/rower.png"), ".jpg");
    EXPECT_EQ(BuildTargetExtension(std::nullopt, "/foto/IMG.JPG"), ".JPG");
    // A dot in a folder's name does not count as an extension.
    EXPECT_EQ(BuildTargetExtension(std::nullopt, "/foto.d/plik"), "");
    // An empty type differs from no type: it leaves a bare dot, where nullopt keeps .png.
    EXPECT_EQ(BuildTargetExtension("", "/foto/rower.png"), ".");
}

TEST(TargetName, ATypeThatIsOnlyReadBecomesAJpegUnlessAnotherTypeIsChosen)
{
    // The source's extension is matched without regard to case, and a chosen type wins over the
    // switch to .jpg. In /foto.heic/plik the folder has the extension and the file has none, so
    // nothing is added.
    const struct {
        std::optional<std::string> ChangedTo;
        const char* Source;
        const char* Extension;
    } cases[] = {
        {std::nullopt, "/foto/IMG_0001.HEIC", ".jpg"}, {std::nullopt, "/foto/IMG_0001.heif", ".jpg"},
        {std::nullopt, "/foto/z sieci.WebP", ".jpg"},  {std::nullopt, "/foto/z sieci.avif", ".jpg"},
        {"png", "/foto/IMG_0001.heic", ".png"},        {std::nullopt, "/foto.heic/plik", ""},
        {std::nullopt, "/foto/anim.GIF", ".jpg"},      {std::nullopt, "/foto/kursor.ani", ".jpg"},
        {std::nullopt, "/foto/ikona.ico", ".ico"},  // a row of the table, whose writer then refuses the picture
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildTargetExtension(c.ChangedTo, c.Source), c.Extension) << c.Source;
}

TEST(TargetName, TodayIsWrittenAsYearMonthDay)
{
    // Checks the shape alone, as the value changes daily.
    EXPECT_TRUE(std::regex_match(TodayAsIsoDate(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
}

}  // namespace
}  // namespace licytex
