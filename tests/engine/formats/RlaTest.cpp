#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using test::PatchedBigEndian;
using test::ReadError;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected RLA image format.";
constexpr char kColorFormat[] = "Invalid color format in RLA file.";
constexpr char kTruncated[] = "Stream read error in RLA file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";
constexpr std::size_t kHeaderSize = 740;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("rla/" + name)); }

std::size_t FirstLineOffset(const TByteStream& file)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 4; ++i)
        offset = offset << 8 | file.at(kHeaderSize + i);
    return offset;
}

TEST(RlaReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadRla, "rla",
                                       {"rgb.rla", "rgba.rla", "old_revision.rla", "rgba16.rla", "deep16.rla",
                                        "mattes.rla", "rgb10.rla", "deep10.rla"},
                                       kTruncated);
}

TEST(RlaReader, RejectsBadHeadersAndScanLines)
{
    const TByteStream rgb = Fixture("rgb.rla");
    const TByteStream rgba = Fixture("rgba.rla");
    const std::size_t firstLine = FirstLineOffset(rgb);
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"right edge left of the left one", PatchedBigEndian(rgb, 8, 13, 2), kInvalid},
        {"top edge below the bottom one", PatchedBigEndian(rgb, 12, 5, 2), kInvalid},
        {"one colour channel", PatchedBigEndian(rgb, 20, 1, 2), kColorFormat},
        {"four colour channels", PatchedBigEndian(rgb, 20, 4, 2), kColorFormat},
        {"two mattes", PatchedBigEndian(rgba, 22, 2, 2), kColorFormat},
        {"a negative matte count", PatchedBigEndian(rgb, 22, 0xFFFF, 2), kColorFormat},
        {"32-bit colour", PatchedBigEndian(rgb, 658, 32, 2), kColorFormat},
        {"12-bit colour", PatchedBigEndian(rgb, 658, 12, 2), kColorFormat},
        {"32-bit matte", PatchedBigEndian(rgba, 662, 32, 2), kColorFormat},
        {"65536 x 65536", PatchedBigEndian(rgb, 8, 0x80007FFF80007FFF, 8), kTooLarge},
        {"4000 x 4000 in a small file", PatchedBigEndian(rgb, 8, 0x00000F9F00000F9F, 8), kTruncated},
        {"a line past the end", PatchedBigEndian(rgb, kHeaderSize, 0xFFFFFF00, 4), kTruncated},
        {"a channel longer than the file", PatchedBigEndian(rgb, firstLine, 0xFFFF, 2), kTruncated},
        {"a run past the line", PatchedBigEndian(rgb, firstLine + 2, 0x7F, 1), kInvalid},
        {"literal bytes past the line", PatchedBigEndian(rgb, firstLine + 2, 0x80, 1), kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadRla, c.File), c.Message) << c.Fault;
}

// Older files have no bit depths: whatever lies where newer ones keep them, the samples are 8 bits.
TEST(RlaReader, ReadsBitDepthsOnlyFromNewerFiles)
{
    const TByteStream old = PatchedBigEndian(Fixture("old_revision.rla"), 658, 32, 2);
    const TBitmap32 reference = test::ReadNetpbm(ReadWholeFile(test::DataFile("bmp/colors.ppm")));
    EXPECT_TRUE(test::SamePixels(test::BitmapRaster(ReadRla(old)), reference));
}

// Values a 10-bit channel cannot hold saturate rather than wrap.
TEST(RlaReader, SaturatesTenBitSamplesPastTheirRange)
{
    TByteStream file = Fixture("rgb10.rla");
    // The bottom line's red starts with a run of the top bytes of 6 samples.
    file.at(FirstLineOffset(file) + 3) = 0xFF;
    TBitmap32 expected = test::ReadNetpbm(ReadWholeFile(test::DataFile("bmp/colors.ppm")));
    TColor32* bottom = expected.ScanLine(expected.Height() - 1);
    for (int x = 0; x < 6; ++x)
        bottom[x] |= Color32(255, 0, 0, 0);
    EXPECT_TRUE(test::SamePixels(test::BitmapRaster(ReadRla(file)), expected));
}

TEST(RlaReader, EndsOnAnyCorruption)
{
    for (const char* fixture : {"rla/rgba.rla", "rla/aux_top_first.rpf", "rla/deep16.rla", "rla/deep10.rla"})
        test::ExpectEndsOnAnyCorruption(ReadRla, "RLA", fixture);
}

}  // namespace
}  // namespace licytex
