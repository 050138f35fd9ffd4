/*
 * Exercises reading, replacing and finding files in a temporary folder that is new for each test.
 * Besides the content, the tests count the folder's entries, which reveals a temporary file left
 * behind by a write that succeeded or failed. Error messages are compared whole, path and reason
 * included. The last test needs no files, as it only takes path strings apart.
 */
#include "engine/io/FileIO.h"
#include "engine/core/ImageError.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Counts files and folders alike, without going into subfolders; the empty braces are the end
// iterator.
std::size_t EntriesIn(const std::filesystem::path& folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(FileIO, ReplacingAFileKeepsItsPermissionsAndLeavesNoTemporaryFile)
{
    test::TTempDir folder;
    const std::string path = folder.File("zdjecie.jpg");
    const TByteStream first{1, 2, 3}, second{4, 5};
    WriteFileReplacing(path, first);
    ::chmod(path.c_str(), 0600);
    // The mode was narrowed to 0600 after the first write, so a replacement created with default
    // permissions would be noticed.
    WriteFileReplacing(path, second);
    EXPECT_EQ(ReadWholeFile(path), second);
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(FileIO, AnyNameTheFileSystemTakesCanBeWritten)
{
    test::TTempDir folder;
    std::string polish;
    while (polish.size() < 250)
        polish += "ż";  // two bytes each
    // The lengths are 255, 254 and 1 bytes. The first is right at the limit checked below, so a
    // temporary name made by adding to it would be too long.
    for (const std::string& name : {std::string(251, 'a') + ".jpg", polish + ".jpg", std::string("x")}) {
        ASSERT_LE(name.size(), 255u);
        const std::string path = folder.File(name);
        const TByteStream content{1, 2, 3};
        WriteFileReplacing(path, content);
        // Written twice on purpose: the first call creates the file, the second replaces an
        // existing one.
        WriteFileReplacing(path, content);
        EXPECT_EQ(ReadWholeFile(path), content) << name.size() << " bytes";
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 3u) << "no temporary file is left";
}

// Each failure says why, in the seller's language; a FIFO is refused rather than waited on.
TEST(FileIO, FailuresGiveTheSystemsReason)
{
    test::TTempDir folder;
    const std::string inner = folder.File("folder.jpg");
    std::filesystem::create_directory(inner);
    const std::string fifo = folder.File("fifo.jpg");
    // Nothing opens the other end, so a plain blocking open of this FIFO would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = folder.File("brak/x.jpg");
    // One byte over the 255 that a name may have.
    const std::string tooLong = folder.File(std::string(256, 'a'));
    const std::pair<std::string, std::string> reads[] = {
        {inner, "to folder, nie plik"},
        {fifo, "to potok (FIFO), nie plik"},
        {"/dev/null", "to urządzenie, nie plik"},
        {missing, "nie ma takiego pliku ani folderu"},
        {tooLong, "za długa nazwa"},
    };
    for (const auto& [path, reason] : reads)
        EXPECT_THAT([&] { ReadWholeFile(path); },
                    ThrowsMessage<EImageError>(StrEq("Cannot open file " + path + ": " + reason)));
    const std::pair<std::string, std::string> writes[] = {
        {inner, "to folder, nie plik"},
        {fifo, "to potok (FIFO), nie plik"},
        {missing, "nie ma takiego pliku ani folderu"},
        {tooLong, "za długa nazwa"},
        {folder.File("fifo.jpg/x.jpg"), "część ścieżki nie jest folderem"},
    };
    for (const auto& [path, reason] : writes)
        EXPECT_THAT([&] { WriteFileReplacing(path, TByteStream{1}); },
                    ThrowsMessage<EImageError>(StrEq("Cannot create file " + path + ": " + reason)));
    // The refused writes must leave the folder and the FIFO as they were, with nothing added
    // beside them.
    EXPECT_TRUE(std::filesystem::is_directory(inner));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(EntriesIn(folder.Path()), 2u);
    // A folder counts as an existing path but not as an existing file.
    EXPECT_FALSE(FileExists(inner));
    EXPECT_TRUE(PathExists(inner));
}

// Pictures and palettes from DOS come in either letter case.
TEST(FileIO, TheFileBesideIsFoundByNameInAnyLetterCase)
{
    test::TTempDir folder;
    // The single byte tells the files apart, so each result below shows which one was picked.
    const auto write = [&](const std::string& name, std::uint8_t byte) {
        WriteFileReplacing(folder.File(name), TByteStream{byte});
    };
    write("PIC.CUT", 0);
    write("pic.pal", 1);
    write("other.PAL", 2);
    write("two.Pal", 3);
    write("two.PAL", 4);
    // A folder with a matching name must be passed over, not read or reported as an error.
    std::filesystem::create_directory(folder.File("dir.pal"));
    EXPECT_EQ(ReadFileBeside(folder.File("PIC.CUT"), "pal"), TByteStream{1});
    EXPECT_EQ(ReadFileBeside(folder.File("other.cut"), "pal"), TByteStream{2});
    // Both two.Pal and two.PAL match; they differ first at 'a' (0x61) against 'A' (0x41), so the
    // capitals win.
    EXPECT_EQ(ReadFileBeside(folder.File("two.cut"), "pal"), TByteStream{4});  // first in byte order
    EXPECT_EQ(ReadFileBeside(folder.File("dir.cut"), "pal"), std::nullopt);
    // A folder that does not exist gives an empty result here, where ReadWholeFile throws.
    EXPECT_EQ(ReadFileBeside(folder.File("missing/x.cut"), "pal"), std::nullopt);
}

TEST(FileIO, TheExtensionStartsAtTheLastDotOfTheFileName)
{
    struct TCase {
        const char* Path;
        // Index of the dot in the whole path, folders included: 10 in "/a.b/photo.PNG". It
        // separates "photo.", which has a dot at 5, from "photo", which has none, though both
        // extensions are empty.
        std::optional<std::size_t> Dot;
        const char* Extension;
    };
    // A dot in a folder's name does not count, a leading dot does, and the extension keeps its
    // letter case.
    const TCase cases[] = {
        {"photo.jpg", 5, "jpg"},       {"photo", std::nullopt, ""},
        {"photo.tar.gz", 9, "gz"},     {"photo.", 5, ""},
        {".hidden", 0, "hidden"},      {"/a.b/photo", std::nullopt, ""},
        {"/a.b/photo.PNG", 10, "PNG"}, {"/a.b/", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ExtensionDot(c.Path), c.Dot) << c.Path;
        EXPECT_EQ(FileExtension(c.Path), c.Extension) << c.Path;
    }
}

}  // namespace
}  // namespace licytex
