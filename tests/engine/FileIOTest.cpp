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

}  // namespace
}  // namespace licytex
