/*
 * Checks the three SGI writers (RGB, RGBA and grey) through one table of factories and channel
 * counts. Their files are read back with ImageMagick, their header and line tables are checked
 * field by field, and one small grey file is compared byte for byte. Sizes that do not fit are
 * expected to fail as soon as the raster is assigned, before anything is encoded.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr std::size_t kHeaderSize = 512;

// Neither reader checks bounds, so a test must first assert that the file is long enough.
std::uint16_t U16BE(const TByteStream& bytes, std::size_t offset)
{
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

std::uint32_t U32BE(const TByteStream& bytes, std::size_t offset)
{
    // The high half is widened before the shift; as a 16-bit value it would be promoted to int,
    // and a set top bit would be shifted into the sign.
    return std::uint32_t(U16BE(bytes, offset)) << 16 | U16BE(bytes, offset + 2);
}

TColor32 Grey(std::uint8_t level) { return Color32(level, level, level); }

TBitmap32 ToLuma(TBitmap32 bitmap)
{
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
        const TColor32 c = bitmap.Bits()[i];
        // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, and pure red
        // gives (76245 + 500) / 1000 = 76.
        bitmap.Bits()[i] = Grey(std::uint8_t((299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c) + 500) / 1000));
    }
    return bitmap;
}

// Channels drives the expectations: it gives the header's channel count and the number of stored
// lines, and 1 selects the grey comparison.
const struct {
    const char* Name;
    TWriterFactory NewWriter;
    int Channels;
} kWriters[] = {{"rgb", NewSgiRgbWriter, 3}, {"rgba", NewSgiRgbaWriter, 4}, {"bw", NewSgiGreyWriter, 1}};

TEST(SgiWriters, ImageMagickReadsEveryPixelOpaque)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    test::TTempDir folder;
    const std::string path = folder.File("out.sgi");
    for (const auto& writerCase : kWriters) {
        for (const auto& sample : test::WriterSampleRasters()) {
            SCOPED_TRACE(std::string(writerCase.Name) + " " + sample.Name);
            // The RGBA writer is also compared with an opaque copy, so the alpha of a sample must
            // not come back as transparency.
            const TBitmap32 expected = writerCase.Channels == 1 ? ToLuma(sample.Raster) : test::Opaque(sample.Raster);
            EXPECT_TRUE(test::SamePixels(
                test::WrittenAndDecodedWithImageMagick(writerCase.NewWriter, sample.Raster, path), expected));
        }
    }
}

TEST(SgiWriters, FillTheHeader)
{
    for (const auto& writerCase : kWriters) {
        SCOPED_TRACE(writerCase.Name);
        const TByteStream sgi = test::EncodeWith(writerCase.NewWriter, test::PatternBitmap(7, 3));
        // Each channel of each row is a line of its own: 3, 9 or 12 lines here. Every line costs 8
        // table bytes, a start and a length, so the grey file's first line begins at 512 + 24 =
        // 536.
        const std::size_t lines = 3 * std::size_t(writerCase.Channels);
        ASSERT_GT(sgi.size(), kHeaderSize + 8 * lines);
        EXPECT_EQ(U16BE(sgi, 0), 474);
        EXPECT_EQ(sgi[2], 1);  // run-length storage
        EXPECT_EQ(sgi[3], 1);  // one byte a channel
        EXPECT_EQ(U16BE(sgi, 4), writerCase.Channels == 1 ? 2 : 3);
        EXPECT_EQ(U16BE(sgi, 6), 7);
        EXPECT_EQ(U16BE(sgi, 8), 3);
        EXPECT_EQ(U16BE(sgi, 10), writerCase.Channels);
        EXPECT_EQ(U32BE(sgi, 12), 0u);
        EXPECT_EQ(U32BE(sgi, 16), 255u);
        EXPECT_EQ(U32BE(sgi, 104), 0u);  // colormap: plain pixels
        EXPECT_THAT(std::vector(sgi.begin() + 20, sgi.begin() + 104), Each(0));
        EXPECT_THAT(std::vector(sgi.begin() + 108, sgi.begin() + kHeaderSize), Each(0));
        // The first line follows both tables; the last one ends the file.
        EXPECT_EQ(U32BE(sgi, kHeaderSize), kHeaderSize + 8 * lines);
        // The length of a line lies 4 * lines bytes after its start. In the grey file the last
        // start is at 520 and its length at 532.
        const std::size_t lastLine = kHeaderSize + 4 * (lines - 1);
        EXPECT_EQ(U32BE(sgi, lastLine) + U32BE(sgi, lastLine + 4 * lines), sgi.size());
    }
}

TEST(SgiWriters, StoreRunLengthLinesBottomUp)
{
    TBitmap32 raster(5, 2);
    // The rows are chosen to need both packet kinds. A control byte with the high bit set copies
    // that many literal bytes, one without it repeats the next byte, and zero ends the line. The
    // bottom line takes 6 bytes from 528, so the top one starts at 534 and takes 5.
    const std::uint8_t top[] = {9, 9, 9, 9, 7};
    const std::uint8_t bottom[] = {1, 2, 3, 3, 3};
    for (int x = 0; x < 5; ++x) {
        raster.Pixel(x, 0) = Grey(top[x]);
        raster.Pixel(x, 1) = Grey(bottom[x]);
    }
    const TByteStream sgi = test::EncodeWith(NewSgiGreyWriter, raster);
    const TByteStream expected = {
        0,    0, 0x02, 0x10, 0, 0, 0x02, 0x16,  // starts: 528, 534
        0,    0, 0,    6,    0, 0, 0,    5,     // lengths
        0x82, 1, 2,    0x03, 3, 0,              // bottom: two literal bytes, a run of three, the end
        0x04, 9, 0x81, 7,    0,                 // top
    };
    ASSERT_GT(sgi.size(), kHeaderSize);
    EXPECT_EQ(TByteStream(sgi.begin() + kHeaderSize, sgi.end()), expected);
}

TEST(SgiWriters, RefuseWhatTheFileCannotHold)
{
    for (const auto& writerCase : kWriters) {
        SCOPED_TRACE(writerCase.Name);
        const struct {
            int Width, Height;
            const char* Message;
        } refused[] = {{0, 3, "zero width or height"},
                       {3, 0, "zero width or height"},
                       {65536, 1, "too large for an SGI file"},
                       {1, 65536, "too large for an SGI file"}};
        for (const auto& c : refused)
            EXPECT_THAT([&] { writerCase.NewWriter()->AssignRaster(TBitmap32(c.Width, c.Height)); },
                        ThrowsMessage<EImageError>(HasSubstr(c.Message)))
                << c.Width << "x" << c.Height;
        // The header keeps each side in 16 bits, so 65535 is the largest that fits; the field is
        // read back to show it was not cut.
        EXPECT_EQ(U16BE(test::EncodeWith(writerCase.NewWriter, TBitmap32(65535, 1)), 6), 65535);
    }
}

}  // namespace
}  // namespace licytex
