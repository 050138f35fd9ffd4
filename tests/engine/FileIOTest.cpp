#include "engine/FileIO.h"
#include "engine/ImageError.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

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
    WriteFileReplacing(path, second);
    EXPECT_EQ(ReadWholeFile(path), second);
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(FileIO, AnyNameTheFileSystemTakesCanBeWritten)
{
    test::TTempDir folder;
    std::string polish;
    while (polish.size() < 250)
        polish += "ż";  // two bytes each
    for (const std::string& name : {std::string(251, 'a') + ".jpg", polish + ".jpg", std::string("x")}) {
        ASSERT_LE(name.size(), 255u);
        const std::string path = folder.File(name);
        const TByteStream content{1, 2, 3};
        WriteFileReplacing(path, content);
        WriteFileReplacing(path, content);
        EXPECT_EQ(ReadWholeFile(path), content) << name.size() << " bytes";
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 3u) << "no temporary file is left";
}

TEST(FileIO, FoldersAreNeitherReadNorReplaced)
{
    test::TTempDir folder;
    const std::string inner = folder.File("folder.jpg");
    std::filesystem::create_directory(inner);
    EXPECT_THAT([&] { WriteFileReplacing(inner, TByteStream{1}); },
                ThrowsMessage<EImageError>(StrEq("Cannot create file " + inner)));
    EXPECT_THAT([&] { ReadWholeFile(inner); }, ThrowsMessage<EImageError>(StrEq("Cannot open file " + inner)));
    EXPECT_TRUE(std::filesystem::is_directory(inner));
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
    EXPECT_FALSE(FileExists(inner));
}

// Pictures and palettes from DOS come in either letter case.
TEST(FileIO, TheFileBesideIsFoundByNameInAnyLetterCase)
{
    test::TTempDir folder;
    const auto write = [&](const std::string& name, std::uint8_t byte) {
        WriteFileReplacing(folder.File(name), TByteStream{byte});
    };
    write("PIC.CUT", 0);
    write("pic.pal", 1);
    write("other.PAL", 2);
    write("two.Pal", 3);
    write("two.PAL", 4);
    std::filesystem::create_directory(folder.File("dir.pal"));
    EXPECT_EQ(ReadFileBeside(folder.File("PIC.CUT"), "pal"), TByteStream{1});
    EXPECT_EQ(ReadFileBeside(folder.File("other.cut"), "pal"), TByteStream{2});
    EXPECT_EQ(ReadFileBeside(folder.File("two.cut"), "pal"), TByteStream{4});  // first in byte order
    EXPECT_EQ(ReadFileBeside(folder.File("dir.cut"), "pal"), std::nullopt);
    EXPECT_EQ(ReadFileBeside(folder.File("missing/x.cut"), "pal"), std::nullopt);
}

}  // namespace
}  // namespace licytex
