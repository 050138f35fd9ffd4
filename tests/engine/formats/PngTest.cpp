/*
 * Checks the PNG reader and writer. The reader must answer damaged files with a single message and
 * refuse oversized headers without using much memory. The writer's output is checked in its header
 * bytes, then read back both by ReadPng and by the separate pngtopam program, so that an error
 * shared by the project's own reader and writer would still show. The header tests patch the IHDR
 * chunk in place at fixed offsets.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/Netpbm.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kInvalidPng[] = "Cannot load image. Invalid or unexpected PNG image format.";
constexpr char kPngtopam[] = "/usr/bin/pngtopam";

// Where the IHDR chunk of every PNG sits: after the 8-byte signature, its length and its type.
constexpr std::size_t kIhdrType = 12, kIhdrWidth = 16, kIhdrHeight = 20, kIhdrBitDepth = 24, kIhdrColourType = 25,
                      kIhdrInterlace = 28, kIhdrCrc = 29;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("png/" + name)); }

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 65000 becomes 00 00 FD
// E8. The bytes must exist already, since nothing is appended.
void PutU32BigEndian(TByteStream& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

TEST(PngReader, MalformedOrTruncatedFileFails)
{
    const TByteStream whole = Fixture("rgb8.png");
    const auto head = [&](std::size_t size) { return TByteStream(whole.begin(), whole.begin() + size); };
    TByteStream badCrc = whole;
    // Flips one bit and leaves the chunk's stored CRC alone, so the two no longer agree.
    badCrc[whole.size() / 2] ^= 0x10;  // inside the IDAT data
    const std::string garbage = "GIF89a, not a PNG";
    const struct {
        const char* Name;
        // An IEND chunk has no data and takes 12 bytes (length, type and CRC), so leaving off the
        // last 12 removes just that chunk. The cut at 20 falls between the width and the height.
        TByteStream File;
    } cases[] = {
        {"empty", {}},
        {"garbage", TByteStream(garbage.begin(), garbage.end())},
        {"signature only", head(8)},
        {"cut inside IHDR", head(20)},
        {"cut inside IDAT", head(whole.size() / 2)},
        {"no IEND", head(whole.size() - 12)},
        {"damaged IDAT", badCrc},
    };
    for (const auto& [name, file] : cases)
        EXPECT_THAT([&] { ReadPng(file); }, ThrowsMessage<EImageError>(StrEq(kInvalidPng))) << name;
}

TEST(PngReader, RefusesAHugeHeaderBeforeAllocating)
{
    TByteStream png = Fixture("rgb8.png");
    PutU32BigEndian(png, kIhdrWidth, 65000);
    PutU32BigEndian(png, kIhdrHeight, 65000);
    // The CRC covers the chunk's type and its 13 data bytes, 17 in all. Without a new one the file
    // would be refused as damaged, and the size check would not be what is tested.
    PutU32BigEndian(png, kIhdrCrc, std::uint32_t(crc32(0, &png[kIhdrType], kIhdrCrc - kIhdrType)));
    EXPECT_THAT([&] { ReadPng(png); }, ThrowsMessage<EImageError>(StrEq("Can't allocate the DIB handle")));

    // Within the size limit, but far more pixels than the file's data could inflate to.
    PutU32BigEndian(png, kIhdrWidth, 16384);
    PutU32BigEndian(png, kIhdrHeight, 16384);
    PutU32BigEndian(png, kIhdrCrc, std::uint32_t(crc32(0, &png[kIhdrType], kIhdrCrc - kIhdrType)));
    const long peakBefore = test::PeakResidentKiB();
    EXPECT_THAT([&] { ReadPng(png); }, ThrowsMessage<EImageError>(StrEq("Can't allocate the DIB handle")));
    // The peak is in KiB, so the bound is 64 MiB. At four bytes a pixel, 16384 × 16384 pixels
    // would take 1 GiB, and filling such a bitmap before the refusal would exceed the bound.
    EXPECT_LT(test::PeakResidentKiB() - peakBefore, 64 * 1024);
}

TEST(PngWriter, WritesOpaqueRgbThatReadsBack)
{
    // The pattern's random alpha bytes are dropped, not composited: the colours come back as they were, opaque.
    ASSERT_TRUE(test::ToolInstalled(kPngtopam, "netpbm"));
    const test::TTempDir folder;
    for (const auto& [width, height] : {std::pair{1, 1}, {17, 9}, {3, 50}, {64, 1}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const TBitmap32 picture = test::PatternBitmap(width, height, std::uint32_t(width * height));
        const TByteStream png = test::EncodeWith(NewPngWriter, picture);
        // Makes sure the whole header is there before its bytes are indexed.
        ASSERT_GT(png.size(), kIhdrCrc);
        EXPECT_EQ(png[kIhdrBitDepth], 8);
        // Colour type 2 is RGB without alpha; with 8 bits per channel a pixel takes three bytes.
        EXPECT_EQ(png[kIhdrColourType], 2);
        EXPECT_EQ(png[kIhdrInterlace], 0);

        TDecodedPicture decoded = ReadPng(png);
        // Has to be read before the picture is moved from in the next check.
        EXPECT_FALSE(decoded.HasAlphaByte);
        EXPECT_TRUE(test::SamePixels(test::BitmapRaster(std::move(decoded)), test::Opaque(picture)));

        // An independent decoder agrees.
        const std::string path = folder.File("written.png");
        WriteFileReplacing(path, png);
        const test::TToolRun pngtopam = test::RunTool(std::string(kPngtopam) + " " + test::ShellQuoted(path));
        ASSERT_EQ(pngtopam.ExitStatus, 0);
        EXPECT_TRUE(test::SamePixels(test::ReadNetpbm(pngtopam.Output), test::Opaque(picture)));
    }
}

TEST(PngWriter, EncodesRepeatably) { test::ExpectRepeatableEncoding(NewPngWriter, test::PatternBitmap(17, 9)); }

TEST(PngWriter, RefusesAnEmptyPicture)
{
    // The writer is made outside the lambda, so only the assignment can supply the expected
    // exception. A zero width is enough for it, whatever the height.
    const std::unique_ptr<TGraphic> writer = NewPngWriter();
    EXPECT_THAT([&] { writer->AssignRaster(TBitmap32(0, 4)); },
                ThrowsMessage<EImageError>(StrEq("Cannot save a picture of zero width or height as a PNG image.")));
}

}  // namespace
}  // namespace licytex
