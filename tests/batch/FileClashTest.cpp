/*
 * Checks that FindFileClashes reports a batch whose output would land on a file the same batch
 * reads or writes, and that ClashReport words such findings for the user. The fixture makes real
 * files, a linked folder and a hard link, because the answers depend on what the file system says
 * about two names. Clashes turns bare names into rows, runs the search and reduces each finding to
 * a kind and two row indexes. The report test builds its findings by hand instead.
 */
#include "batch/FileClash.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace licytex {
namespace {

// Fixed so that the Date scheme produces names the fixture has already created: the first row is
// written as 1.2026-12-18 and the second as 2.2026-12-18, plus the extension.
constexpr char kDate[] = "2026-12-18";

using TKind = TFileClash::TKind;

// A finding without its path, which would vary with the temporary folder. Writer and Other are row
// indexes from 0, while target names and reports count from 1.
struct TExpectedClash {
    TKind Kind;
    std::size_t Writer;
    std::size_t Other;

    bool operator==(const TExpectedClash&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TExpectedClash; otherwise a failure prints raw bytes.
void PrintTo(const TExpectedClash& clash, std::ostream* stream)
{
    *stream << "{kind " << int(clash.Kind) << ", writer " << clash.Writer << ", other " << clash.Other << "}";
}

// A folder of photos, some reached by more than one name.
class FileClash : public ::testing::Test {
protected:
    FileClash()
    {
        for (const char* name : {"a.jpg", "a.png", "x.jpg", "2026-12-18.jpg", "1.2026-12-18.jpg", "2.2026-12-18.jpg",
                                 "d1/m.jpg", "d2/m.jpg", "M.jpg", "m.jpg"}) {
            std::filesystem::create_directories(std::filesystem::path(folder.File(name)).parent_path());
            std::ofstream(folder.File(name)) << name;
        }
        // A second path to d1, so alias/m.jpg and d1/m.jpg are one file under two folder names.
        std::filesystem::create_directory_symlink(folder.File("d1"), folder.File("alias"));
        // Has to follow the loop, since a hard link needs an existing a.png. Both names then share
        // one inode.
        std::filesystem::create_hard_link(folder.File("a.png"), folder.File("h.png"));
    }

    // The order of names sets the row indexes that the expectations use. The findings keep the
    // order FindFileClashes gave them, so comparing the vectors checks that order too.
    std::vector<TExpectedClash> Clashes(const TBatchSettings& settings, const std::vector<std::string>& names,
                                        bool watermark = false) const
    {
        std::vector<TBatchRow> rows;
        for (const std::string& name : names)
            rows.push_back({folder.File(name), 50000, watermark});
        std::vector<TExpectedClash> found;
        for (const TFileClash& clash : FindFileClashes(settings, rows, kDate))
            found.push_back({clash.Kind, clash.Writer, clash.Other});
        return found;
    }

    // The out folder matters when sourceFolder is false; then d1/m.jpg and d2/m.jpg both become
    // out/m.jpg. Without a type the source's extension stays.
    TBatchSettings Settings(TNamingScheme scheme, std::optional<std::string> type = std::nullopt,
                            bool sourceFolder = true) const
    {
        TBatchSettings settings;
        settings.Naming = {scheme, sourceFolder, folder.File("out"), ""};
        settings.OutputType = std::move(type);
        return settings;
    }

    test::TTempDir folder;
};

TEST_F(FileClash, ATargetThatAnotherPictureReadsOrWritesStopsTheRun)
{
    // With Date, x.jpg as row 0 is written as 1.2026-12-18.jpg, the source of row 1. As row 1 it
    // becomes 2.2026-12-18.jpg, the source of row 0, which counts although that picture has been
    // read by then. Overwriting a picture's own source is no clash.
    const struct {
        const char* Name;
        TBatchSettings Settings;
        // For d1/m.jpg and alias/m.jpg the targets are m.tga files that do not exist yet, so there
        // is no inode to compare and the match has to come from the folders.
        std::vector<std::string> Files;
        // Findings come in writer order, and two equal targets are reported once, with the later
        // row as the writer. For x.jpg listed twice, row 0 hits the source of row 1, then row 1
        // hits the target and the source of row 0.
        std::vector<TExpectedClash> Expected;
    } cases[] = {
        {"own source", Settings(TNamingScheme::OriginalFileName), {"a.jpg", "x.jpg"}, {}},
        {"another's source, read later",
         Settings(TNamingScheme::OriginalFileName, "png"),
         {"a.jpg", "a.png"},
         {{TKind::OtherSource, 0, 1}, {TKind::OtherTarget, 1, 0}}},
        {"own source by the date", Settings(TNamingScheme::Date), {"1.2026-12-18.jpg", "x.jpg"}, {}},
        {"another's source by the date",
         Settings(TNamingScheme::Date),
         {"x.jpg", "1.2026-12-18.jpg"},
         {{TKind::OtherSource, 0, 1}}},
        {"an earlier picture's source, after it was read",
         Settings(TNamingScheme::Date),
         {"2.2026-12-18.jpg", "x.jpg"},
         {{TKind::OtherSource, 1, 0}}},
        {"two pictures, one name",
         Settings(TNamingScheme::OriginalFileName, std::nullopt, false),
         {"d1/m.jpg", "d2/m.jpg"},
         {{TKind::OtherTarget, 1, 0}}},
        {"one picture twice, one name",
         Settings(TNamingScheme::OriginalFileName),
         {"x.jpg", "x.jpg"},
         {{TKind::OtherSource, 0, 1}, {TKind::OtherTarget, 1, 0}, {TKind::OtherSource, 1, 0}}},
        {"one picture twice, numbered", Settings(TNamingScheme::Original), {"x.jpg", "x.jpg"}, {}},
        {"a new file through a linked folder",
         Settings(TNamingScheme::OriginalFileName, "tga"),
         {"d1/m.jpg", "alias/m.jpg"},
         {{TKind::OtherTarget, 1, 0}}},
        {"a hard link's other name",
         Settings(TNamingScheme::OriginalFileName, "png"),
         {"a.jpg", "h.png"},
         {{TKind::OtherSource, 0, 1}, {TKind::OtherTarget, 1, 0}}},
        // The file system tells names apart by case here; where it does not, an existing file meets by its inode.
        {"names that differ in case", Settings(TNamingScheme::OriginalFileName, "png"), {"m.jpg", "M.jpg"}, {}},
        {"no naming scheme: every picture fails alone", Settings(TNamingScheme::None), {"a.jpg", "x.jpg"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Clashes(c.Settings, c.Files), c.Expected) << c.Name;
}

TEST_F(FileClash, TheLogoCountsOnlyWhenAPictureIsStampedWithIt)
{
    TBatchSettings settings = Settings(TNamingScheme::OriginalFileName, "png");
    settings.Watermark.Kind = wkLogo;
    // The target is a.png and the logo is h.png, so the clash shows up through the shared inode
    // and not through the name. A Logo finding repeats the writer as Other.
    settings.Watermark.LogoFile = folder.File("h.png");
    EXPECT_EQ(Clashes(settings, {"a.jpg"}, true), (std::vector<TExpectedClash>{{TKind::Logo, 0, 0}}));
    EXPECT_EQ(Clashes(settings, {"a.jpg"}, false), std::vector<TExpectedClash>{});
    // LogoFile stays set here, which shows that the kind of watermark decides and not a leftover
    // path.
    settings.Watermark.Kind = wkText;
    EXPECT_EQ(Clashes(settings, {"a.jpg"}, true), std::vector<TExpectedClash>{});
}

TEST_F(FileClash, TheReportNamesThePicturesAndTheFile)
{
    const std::vector<TBatchRow> rows = {
        {folder.File("d1/m.jpg")}, {folder.File("d2/m.jpg")}, {folder.File("x.jpg")}, {folder.File("a\nb.jpg")}};
    const std::vector<TFileClash> clashes = {
        {TKind::OtherTarget, 1, 0, "/out/m.jpg"},
        {TKind::OtherSource, 2, 3, "/f/a\nb.jpg"},
        {TKind::Logo, 3, 3, "/f/logo.png"},
    };
    // The limit of 2 prints two of the three findings after the heading and counts the remaining
    // one in the last line. The line break in a\nb.jpg is escaped, so that each finding stays on
    // one line.
    EXPECT_EQ(ClashReport(clashes, rows, 2),
              (std::vector<std::string>{
                  "Konwersja nie rozpoczęła się: pliki wynikowe zastąpiłyby pliki, które ta konwersja czyta lub "
                  "zapisuje. Zmień nazewnictwo lub folder docelowy, albo usuń powtórzone obrazy z listy.",
                  "Obrazy 1 (m.jpg) i 2 (m.jpg) zostałyby zapisane do tego samego pliku: /out/m.jpg",
                  "Obraz 3 (x.jpg) zastąpiłby plik źródłowy obrazu 4 (a\\nb.jpg): /f/a\\nb.jpg",
                  "… i jeszcze 1.",
              }));
    // One finding is below the limit of 5, so no remainder line follows and the finding itself is
    // last.
    EXPECT_EQ(ClashReport({clashes[2]}, rows, 5).back(),
              "Obraz 4 (a\\nb.jpg) zastąpiłby plik logo znaku wodnego: /f/logo.png");
}

}  // namespace
}  // namespace licytex
