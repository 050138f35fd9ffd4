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

// Where the table puts a line, counted from the bottom.
std::size_t FirstLineOffset(const TByteStream& file, std::size_t line = 0)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 4; ++i)
        offset = offset << 8 | file.at(kHeaderSize + 4 * line + i);
    return offset;
}

TEST(RlaReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadRla, "rla",
                                       {"rgb.rla", "rgba.rla", "old_revision.rla", "rgba16.rla", "deep16.rla",
                                        "mattes.rla", "rgb10.rla", "deep10.rla", "float_rgb.rla", "float_rgba.rla"},
                                       kTruncated);
}

TEST(RlaReader, RejectsBadHeadersAndScanLines)
{
    const TByteStream rgb = Fixture("rgb.rla");
    const TByteStream rgba = Fixture("rgba.rla");
    const TByteStream floatRgb = Fixture("float_rgb.rla");
    const TByteStream floatRgba = Fixture("float_rgba.rla");
    const std::size_t firstLine = FirstLineOffset(rgb);
    // Its blue channels: the bottom line ends the file, the top one starts the lines.
    const std::uint64_t floatChannelBytes = 5 * 4;
    const std::size_t lastFloatChannel = FirstLineOffset(floatRgb, 0) + 2 * (2 + floatChannelBytes);
    const std::size_t innerFloatChannel = FirstLineOffset(floatRgb, 2) + 2 * (2 + floatChannelBytes);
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
        {"8-bit float colour", PatchedBigEndian(rgb, 18, 4, 2), kColorFormat},
        {"32-bit integer colour", PatchedBigEndian(floatRgb, 18, 2, 2), kColorFormat},
        {"16-bit float matte", PatchedBigEndian(floatRgba, 662, 16, 2), kColorFormat},
        {"32-bit integer matte", PatchedBigEndian(floatRgba, 660, 0, 2), kColorFormat},
        {"a float channel a byte short", PatchedBigEndian(floatRgb, lastFloatChannel, floatChannelBytes - 1, 2),
         kInvalid},
        {"a float channel a byte long", PatchedBigEndian(floatRgb, innerFloatChannel, floatChannelBytes + 1, 2),
         kInvalid},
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

// Older files have no bit depths: whatever lies where newer ones keep them and the storage types, the samples are
// 8-bit integers.
TEST(RlaReader, ReadsBitDepthsOnlyFromNewerFiles)
{
    TByteStream old = PatchedBigEndian(Fixture("old_revision.rla"), 658, 32, 2);
    for (const std::size_t type : {18, 660})
        old = PatchedBigEndian(old, type, 4, 2);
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

// Every float is clamped to 0..1 and rounded as integer samples are; one that is not a number counts as 0.
TEST(RlaReader, ClampsFloatValues)
{
    const TByteStream file = Fixture("float_rgb.rla");
    // The table names the bottom line first; its red channel starts with the bottom left pixel's.
    const std::size_t bottomLeftRed = FirstLineOffset(file) + 2;
    const struct {
        const char* Value;
        std::uint32_t Bits;
        std::uint8_t Level;
    } cases[] = {
        {"not a number", 0x7FC00000, 0},
        {"a negative quiet NaN", 0xFFC00001, 0},
        {"infinity", 0x7F800000, 255},
        {"minus infinity", 0xFF800000, 0},
        {"2", 0x40000000, 255},
        {"-0.5", 0xBF000000, 0},
        {"-0", 0x80000000, 0},
        {"the largest subnormal", 0x007FFFFF, 0},
        {"0.25", 0x3E800000, 64},
        {"0.5, half-way between levels", 0x3F000000, 128},
        {"just under 1", 0x3F7FFFFF, 255},
    };
    const TBitmap32 reference = test::ReadNetpbm(ReadWholeFile(test::DataFile("rla/float_rgb.ppm")));
    for (const auto& c : cases) {
        TBitmap32 expected = reference;
        TColor32& pixel = expected.ScanLine(expected.Height() - 1)[0];
        pixel = (pixel & ~Color32(255, 0, 0, 0)) | Color32(c.Level, 0, 0, 0);
        const TByteStream patched = test::Patched(file, bottomLeftRed, c.Bits, 4);
        EXPECT_TRUE(test::SamePixels(test::BitmapRaster(ReadRla(patched)), expected)) << c.Value;
    }
}

// float_rgb.rla's 5-pixel bottom line (three channels of a length and 20 bytes) shared by every line of a taller
// picture.
TByteStream FloatLinesSharingOne(std::uint32_t height)
{
    const TByteStream source = Fixture("float_rgb.rla");
    const std::size_t line = FirstLineOffset(source);
    // The active window: bottom 0, top height - 1.
    TByteStream file = PatchedBigEndian(source, 12, height - 1, 4);
    file.resize(kHeaderSize + 4 * height);
    for (std::uint32_t i = 0; i < height; ++i)
        file = PatchedBigEndian(std::move(file), kHeaderSize + 4 * i, kHeaderSize + 4 * height, 4);
    file.insert(file.end(), source.begin() + std::ptrdiff_t(line), source.begin() + std::ptrdiff_t(line + 3 * 22));
    return file;
}

// A float sample unpacks to 4 bytes: 66 stored bytes, at the best run-length ratio of 64, make at most 70 lines of
// 60 bytes. Counted as 2 bytes a sample, twice as many would pass.
TEST(RlaReader, BoundsSharedFloatLinesByFourBytesASample)
{
    const TDecodedPicture tallest = ReadRla(FloatLinesSharingOne(70));
    EXPECT_EQ(tallest.Image.Height(), 70);
    EXPECT_EQ(ReadError(ReadRla, FloatLinesSharingOne(71)), kTooLarge);
}

TEST(RlaReader, EndsOnAnyCorruption)
{
    for (const char* fixture : {"rla/rgba.rla", "rla/aux_top_first.rpf", "rla/deep16.rla", "rla/deep10.rla",
                                "rla/float_rgb.rla", "rla/float_rgba.rla"})
        test::ExpectEndsOnAnyCorruption(ReadRla, "RLA", fixture);
}

}  // namespace
}  // namespace licytex
