// The writers that say how their files are made without the whole picture: row encoders, whose
// bytes so far never pass the finished file, and file size rules, which must give the size of the
// file the writer makes.

#include "engine/formats/RowEncoder.h"
#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace licytex {
namespace {

std::unique_ptr<TGraphic> WriterFor(const std::string& extension)
{
    return FileFormatList().NewEncoder("x." + extension);
}

constexpr const char* kRowEncodedTypes[] = {"png", "tif", "tga", "pcx", "sgi", "rgb", "rgba", "bw", "jpg"};
constexpr const char* kSizeRuleTypes[] = {"bmp", "dib", "ppm", "pgm", "psd"};

TEST(RowEncoder, TheFileGrowsBandByBandIntoTheWritersFile)
{
    const struct {
        const char* name;
        TBitmap32 picture;
    } pictures[] = {
        {"noise of odd sides", test::PatternBitmap(97, 61, 3)},
        {"gradient", test::GradientBitmap(123, 77)},
        {"one pixel", test::PatternBitmap(1, 1)},
        {"a strip three rows high", test::PatternBitmap(211, 3)},
    };
    for (const char* extension : kRowEncodedTypes) {
        for (const auto& [name, picture] : pictures) {
            for (const int band : {1, 3, 16, 1000}) {
                SCOPED_TRACE(std::string(extension) + ", " + name + ", bands of " + std::to_string(band));
                const TByteStream whole = test::Encode(*WriterFor(extension), picture);
                const TRowEncoderFactory rowEncoders = WriterFor(extension)->RowEncoders();
                ASSERT_NE(rowEncoders, nullptr);
                const std::unique_ptr<TRowEncoder> encoder = rowEncoders({picture.Width(), picture.Height()});
                std::vector<std::size_t> written{encoder->BytesWritten()};
                for (int y = 0; y < picture.Height(); y += band) {
                    encoder->WriteRows(picture.ScanLine(y), std::min(band, picture.Height() - y));
                    written.push_back(encoder->BytesWritten());
                }
                EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
                EXPECT_LE(written.back(), whole.size());
                EXPECT_EQ(encoder->Finish(), whole);
            }
        }
    }
}

// A row encoder fails for a size the writer refuses, with the writer's own message.
TEST(RowEncoder, RefusesTheSizesTheWriterRefuses)
{
    const struct {
        const char* extension;
        TSize size;
    } cases[] = {
        {"png", {0, 5}}, {"tif", {5, 0}},     {"tga", {65536, 1}}, {"pcx", {65535, 1}},
        {"pcx", {0, 1}}, {"sgi", {1, 65536}}, {"bw", {0, 0}},
    };
    for (const auto& [extension, size] : cases) {
        SCOPED_TRACE(std::string(extension) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
        std::string expected;
        try {
            TBitmap32 picture;
            picture.SetSizeForOverwrite(size.Width, size.Height);
            test::Encode(*WriterFor(extension), picture);
        } catch (const EImageError& error) {
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_THAT([&] { WriterFor(extension)->RowEncoders()(size); },
                    ::testing::ThrowsMessage<EImageError>(::testing::StrEq(expected)));
    }
}

// No JPEG file has a side over 65 500 pixels: the whole writer refuses such a picture, and for the
// shrinking rounds there is no row encoder, a file that fits no budget.
TEST(RowEncoder, NoneForAJpegTooLargeToStore)
{
    TBitmap32 wide;
    wide.SetSizeForOverwrite(70000, 1);
    EXPECT_THAT([&] { test::Encode(*WriterFor("jpg"), wide); },
                ::testing::ThrowsMessage<EImageError>(::testing::StrEq("JPEG error #41")));
    EXPECT_EQ(WriterFor("jpg")->RowEncoders()({70000, 1}), nullptr);
    EXPECT_EQ(WriterFor("jpg")->RowEncoders()({1, 65501}), nullptr);
    EXPECT_NE(WriterFor("jpg")->RowEncoders()({65500, 1}), nullptr);
}

TEST(FileSizeRule, GivesTheSizeOfTheWritersFile)
{
    const TSize sizes[] = {{1, 1}, {2, 1}, {1, 3}, {7, 5}, {97, 61}, {100, 100}, {999, 10}, {10, 1001}, {1024, 3}};
    for (const char* extension : kSizeRuleTypes) {
        const TFileSizeRule fileSize = WriterFor(extension)->FileSizeRule();
        ASSERT_NE(fileSize, nullptr) << extension;
        for (const TSize size : sizes) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
            EXPECT_EQ(fileSize(size),
                      test::Encode(*WriterFor(extension), test::PatternBitmap(size.Width, size.Height)).size());
        }
    }
}

// Each writer takes one way or none; refusing writers take none, so the job meets their refusal.
TEST(FileSizeRule, WritersHaveARowEncoderOrASizeRuleOrNeither)
{
    for (const char* extension : kRowEncodedTypes)
        EXPECT_EQ(WriterFor(extension)->FileSizeRule(), nullptr) << extension;
    for (const char* extension : kSizeRuleTypes)
        EXPECT_EQ(WriterFor(extension)->RowEncoders(), nullptr) << extension;
    for (const char* extension : {"ico", "wmf", "eps", "pbm"}) {
        EXPECT_EQ(WriterFor(extension)->RowEncoders(), nullptr) << extension;
        EXPECT_EQ(WriterFor(extension)->FileSizeRule(), nullptr) << extension;
    }
}

}  // namespace
}  // namespace licytex
