/*
 * Checks the PCX writer from both sides: ImageMagick must decode its files to the original
 * colours, and the bytes of the header and of the run-length data must match values worked out by
 * hand. EncodePcx produces the file in memory for the byte checks. The size limits are tested just
 * beyond and exactly at the largest picture that fits the header's 16-bit fields.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace licytex {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr std::size_t kHeaderSize = 128;

TByteStream EncodePcx(const TBitmap32& raster) { return test::EncodeWith(NewPcxWriter, raster); }

// Reads the low byte first: FD FF gives 0xFFFD, or 65533. Both bytes must lie within the file.
std::uint16_t U16LE(const TByteStream& bytes, std::size_t offset)
{
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(PcxWriter, ImageMagickReadsEveryPixel)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    test::TTempDir folder;
    const std::string path = folder.File("out.pcx");
    for (const auto& sample : test::WriterSampleRasters()) {
        SCOPED_TRACE(sample.Name);
        // The file has no alpha plane, so the sample is compared with its alpha set to opaque.
        EXPECT_TRUE(test::SamePixels(test::WrittenAndDecodedWithImageMagick(NewPcxWriter, sample.Raster, path),
                                     test::Opaque(sample.Raster)));
    }
}

TEST(PcxWriter, FillsTheHeader)
{
    const TByteStream pcx = EncodePcx(test::PatternBitmap(7, 3));
    ASSERT_GT(pcx.size(), kHeaderSize);
    EXPECT_EQ(TByteStream(pcx.begin(), pcx.begin() + 4), (TByteStream{0x0A, 5, 1, 8}));
    // Right and bottom are inclusive, so 7 × 3 pixels give 6 and 2. Lines are padded to an even
    // number of bytes, which turns 7 into 8 at offset 66.
    const struct {
        std::size_t Offset;
        std::uint16_t Value;
    } fields[] = {{4, 0}, {6, 0}, {8, 6}, {10, 2}, {12, 72}, {14, 72}, {66, 8}, {68, 1}};
    for (const auto& field : fields)
        EXPECT_EQ(U16LE(pcx, field.Offset), field.Value) << "offset " << field.Offset;
    EXPECT_EQ(pcx[65], 3);                                     // planes
    for (std::size_t offset : {16, 40, 63, 64, 70, 100, 127})  // EGA palette, reserved, filler
        EXPECT_EQ(pcx[offset], 0) << "offset " << offset;
}

// Each line is stored as a red, a green and a blue plane, and alpha is dropped. A byte from 0xC0
// up is a count in its low six bits, at most 63, for the byte after it. In "mixed" the red plane
// C5 C5 C5 00 becomes C3 C5 00; in the green one a lone C1 needs the count C1 before it, while BF
// in the blue one stands for itself.
TEST(PcxWriter, EncodesRunsAsTheFormatDescribes)
{
    TBitmap32 mixed(3, 1);
    mixed.Pixel(0, 0) = Color32(0xC5, 0x10, 0x20, 0);
    mixed.Pixel(1, 0) = Color32(0xC5, 0x10, 0x21, 0);
    mixed.Pixel(2, 0) = Color32(0xC5, 0xC1, 0xBF, 0);
    TBitmap32 wide(129, 1);
    wide.Clear(Color32(0x40, 0xC0, 0xFF));
    const struct {
        const char* Name;
        TBitmap32 Raster;
        TByteStream Data;
    } cases[] = {
        // Lines padded to four bytes; a single byte from 0xC0 up still needs its count.
        {"mixed", mixed, {0xC3, 0xC5, 0x00, 0xC2, 0x10, 0xC1, 0xC1, 0x00, 0x20, 0x21, 0xBF, 0x00}},
        // 129 equal bytes and one padding byte: runs of 63, 63 and 3.
        {"wide", wide, {0xFF, 0x40, 0xFF, 0x40, 0xC3, 0x40, 0x00,  //
                        0xFF, 0xC0, 0xFF, 0xC0, 0xC3, 0xC0, 0x00,  //
                        0xFF, 0xFF, 0xFF, 0xFF, 0xC3, 0xFF, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TByteStream pcx = EncodePcx(c.Raster);
        ASSERT_GT(pcx.size(), kHeaderSize);
        EXPECT_EQ(TByteStream(pcx.begin() + kHeaderSize, pcx.end()), c.Data);
    }
}

// The limits come from 16-bit fields. Width 65535 would be padded to 65536 bytes per line, one too
// many, while 65534 is even already and fits. Height is stored as the last row, so 65536 rows give
// 65535 and one more row overflows.
TEST(PcxWriter, RefusesWhatTheFileCannotHold)
{
    const struct {
        int Width, Height;
        const char* Message;
    } refused[] = {{0, 3, "zero width or height"},
                   {3, 0, "zero width or height"},
                   {65535, 1, "too large for a PCX file"},  // a padded line of 65536 bytes
                   {1, 65537, "too large for a PCX file"}};
    // The refusal comes when the raster is assigned, before anything is saved.
    for (const auto& c : refused)
        EXPECT_THAT([&] { NewPcxWriter()->AssignRaster(TBitmap32(c.Width, c.Height)); },
                    ThrowsMessage<EImageError>(HasSubstr(c.Message)))
            << c.Width << "x" << c.Height;

    const TByteStream widest = EncodePcx(TBitmap32(65534, 1));
    EXPECT_EQ(U16LE(widest, 8), 65533);
    EXPECT_EQ(U16LE(widest, 66), 65534);
    const TByteStream tallest = EncodePcx(TBitmap32(1, 65536));
    EXPECT_EQ(U16LE(tallest, 10), 65535);
}

}  // namespace
}  // namespace licytex
