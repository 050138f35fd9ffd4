/*
 * Exercises TPrivateProfile, which reads and edits INI text, and SettingsFilePath, which picks
 * where the settings are kept. Most tests write a text to disk with FromText, load it, and then
 * check typed reads or compare the whole edited text. The rules under test are that lookups ignore
 * case, that unusable values give the caller's fallback, and that an edit leaves the rest of the
 * text alone. The last tests cover saving to disk and the environment variables behind the path.
 */
#include "batch/PrivateProfile.h"
#include "engine/core/ImageError.h"
#include "support/StrangeSettingsFiles.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Each call overwrites the same file in the folder. Binary mode passes line endings through
// unchanged, and the temporary stream closes at the end of its statement, so the text is complete
// on disk before Load opens it.
TPrivateProfile FromText(const std::string& text, const test::TTempDir& folder)
{
    const std::string path = folder.File("ustawienia.ini");
    std::ofstream(path, std::ios::binary) << text;
    return TPrivateProfile::Load(path);
}

TEST(PrivateProfile, ReadsSectionsAndKeysWithoutRegardToCase)
{
    test::TTempDir folder;
    const TPrivateProfile profile = FromText("[Output]\n"
                                             "  Custom FileName =  moja aukcja  \n"
                                             "Quoted=\"  z cudzysłowem \"\n"
                                             "[Plagiat]\n"
                                             "Text=Łódź\n",
                                             folder);
    // Spaces around the key and the value are dropped.
    EXPECT_EQ(profile.ReadString("OUTPUT", "custom filename", "-"), "moja aukcja");
    // Quotes are removed but protect the spaces inside them.
    EXPECT_EQ(profile.ReadString("Output", "Quoted", "-"), "  z cudzysłowem ");
    EXPECT_EQ(profile.ReadString("plagiat", "TEXT", "-"), "Łódź");
    EXPECT_EQ(profile.ReadString("Plagiat", "Missing", "domyślny"), "domyślny");
    EXPECT_EQ(profile.ReadString("Brak", "Text", "domyślny"), "domyślny");
    EXPECT_TRUE(profile.KeyExists("output", "CUSTOM FILENAME"));
    // Quoted exists in Output, so this shows that a key is looked up in the named section alone.
    EXPECT_FALSE(profile.KeyExists("Plagiat", "Quoted"));

    // A value of 3000 bytes reads back as its first 2047. The length is counted in bytes, as
    // size() does.
    const TPrivateProfile longValue = FromText("[S]\nK=" + std::string(3000, 'x') + "\n", folder);
    EXPECT_EQ(longValue.ReadString("S", "K", "").size(), 2047u);
}

TEST(PrivateProfile, IntegersAreDecimalOrHexadecimalAndAnythingElseIsTheFallback)
{
    // Hexadecimal covers the full 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is
    // one past the largest int and gives the fallback. A prefix without digits or a number with
    // trailing text is refused whole, so 12abc does not read as 12. No text here stands for 77, so
    // a 77 can come from nothing but the fallback.
    const std::pair<const char*, int> cases[] = {
        {"400", 400},
        {" -12 ", -12},
        {"0x1F", 31},
        {"0XfF", 255},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"0x", 77},
        {"$", 77},
        {"12abc", 77},
        {"", 77},
        {"2147483648", 77},
        {"1.5", 77},
        {"+", 77},
    };
    test::TTempDir folder;
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FromText(std::string("[S]\nK=") + text + "\n", folder).ReadInteger("S", "K", 77), expected) << text;
    // Two and Zero are read with the opposite value as fallback, so the result has to come from
    // the file: 2 counts as true and 0 as false.
    const TPrivateProfile profile = FromText("[S]\nTwo=2\nZero=0\nWord=tak\n", folder);
    EXPECT_TRUE(profile.ReadBool("S", "Two", false));
    EXPECT_FALSE(profile.ReadBool("S", "Zero", true));
    EXPECT_TRUE(profile.ReadBool("S", "Word", true));
    EXPECT_FALSE(profile.ReadBool("S", "Missing", false));
}

TEST(PrivateProfile, WritingReplacesInPlaceAppendsNewKeysAndKeepsEverythingElse)
{
    test::TTempDir folder;
    TPrivateProfile profile = FromText("; notatka użytkownika\n"
                                       "[Output]\n"
                                       "date=0\n"
                                       "Obcy=zostaje\n"
                                       "\n"
                                       "[Inna]\n"
                                       "x=1\n",
                                       folder);
    // The section is found as OUTPUT but its header keeps its spelling, while the replaced line
    // takes the caller's spelling of the key: date=0 becomes Date=1.
    profile.WriteBool("OUTPUT", "Date", true);
    // A new key goes after the section's last filled line, before the blank line that separates it
    // from the next section.
    profile.WriteString("Output", "CustomFileName", "rower");
    // A missing section is added at the end after a blank line; the second write finds it and adds
    // Y below X.
    profile.WriteInteger("Rescale", "X", 400);
    profile.WriteInteger("Rescale", "Y", 300);
    EXPECT_EQ(profile.Text(), "; notatka użytkownika\n"
                              "[Output]\n"
                              "Date=1\n"
                              "Obcy=zostaje\n"
                              "CustomFileName=rower\n"
                              "\n"
                              "[Inna]\n"
                              "x=1\n"
                              "\n"
                              "[Rescale]\n"
                              "X=400\n"
                              "Y=300\n");

    // Added lines take the line ending the file already uses, so a file with CRLF does not end up
    // mixed.
    TPrivateProfile windows = FromText("[Output]\r\nDate=0\r\n", folder);
    windows.WriteBool("Output", "Date", true);
    windows.WriteBool("Output", "Custom", false);
    EXPECT_EQ(windows.Text(), "[Output]\r\nDate=1\r\nCustom=0\r\n");

    // The first section of an empty profile gets no blank line in front.
    TPrivateProfile empty;
    empty.WriteString("Plagiat", "Text", "licytex");
    EXPECT_EQ(empty.Text(), "[Plagiat]\nText=licytex\n");
}

TEST(PrivateProfile, StrangeFilesReadAsDefaultsAndKeepTheirContentOnSave)
{
    test::TTempDir folder;
    const auto files = test::StrangeSettingsFiles();
    for (const auto& [name, content] : files) {
        const TPrivateProfile profile = FromText(content, folder);
        EXPECT_EQ(profile.ReadInteger("Rescale", "X", 400), 400) << name;
        // The edit is made on a copy, which leaves the loaded profile as it was read.
        TPrivateProfile saved = profile;
        saved.WriteInteger("Rescale", "X", 500);
        const std::string text = saved.Text();
        EXPECT_EQ(saved.ReadInteger("Rescale", "X", 400), 500) << name;
        // Every byte of the old content is still there, in front of the new key or section.
        const std::string normalised = content.ends_with('\n') ? content : content + '\n';
        // A last line without a line break gets one first, or the new text would run on from it.
        EXPECT_TRUE(text.starts_with(normalised)) << name;
    }
    // Depends on the order of the list: the second entry has to be the one that holds Sekcja9999.
    // Parse takes the text directly, without a file.
    EXPECT_EQ(TPrivateProfile::Parse(files[1].Content).ReadInteger("Sekcja9999", "klucz", -1), 9999);
}

TEST(PrivateProfile, SavingCreatesTheFolderOrSaysWhyItCannot)
{
    test::TTempDir folder;
    TPrivateProfile profile;
    profile.WriteBool("Output", "Date", true);
    // Neither a nor b exists yet, so Save has to create both levels before it can write.
    const std::string path = folder.File("a/b/LicytexResizer.ini");
    profile.Save(path);
    EXPECT_EQ(TPrivateProfile::Load(path).Text(), "[Output]\nDate=1\n");

    // A folder that already has the file's name makes writing fail, even for a user with full
    // rights.
    const std::string blocked = folder.File("folder.ini");
    std::filesystem::create_directory(blocked);
    EXPECT_THAT([&] { profile.Save(blocked); }, ThrowsMessage<EImageError>(StrEq("Unable to write to " + blocked)));
    // A missing file loads as an empty profile and is no error, which is what a first start needs.
    EXPECT_TRUE(TPrivateProfile::Load(folder.File("brak.ini")).Text().empty());
}

// Sets an environment variable for one scope and puts the old value back.
class TScopedEnvironment {
public:
    // Keeps the pointer to the name and not a copy, so the name has to outlive the object; the
    // string literals used here do.
    TScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    // Tells a variable that was unset from one that was empty: the first is removed again, the
    // second is set back to an empty string.
    ~TScopedEnvironment()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrivateProfile, TheSettingsFileLivesInTheUsersConfigurationFolder)
{
    {
        // The inner block ends this override before the next one starts, so the two do not nest.
        const TScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/konfiguracja");
        EXPECT_EQ(SettingsFilePath(), "/tmp/konfiguracja/LicytexResizer/LicytexResizer.ini");
    }
    // An empty XDG_CONFIG_HOME counts as unset, and the path then falls back to .config under
    // HOME.
    const TScopedEnvironment config("XDG_CONFIG_HOME", "");
    const TScopedEnvironment home("HOME", "/home/jan");
    EXPECT_EQ(SettingsFilePath(), "/home/jan/.config/LicytexResizer/LicytexResizer.ini");
}

}  // namespace
}  // namespace licytex
