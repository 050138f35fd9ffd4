/*
 * Tests the PSD writer from three sides. ImageMagick decodes its files and must see the same
 * pixels, a two-pixel picture is compared byte by byte, and the size limits are probed on both
 * sides of 30000.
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

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TByteStream EncodePsd(const TBitmap32& raster) { return test::EncodeWith(NewPsdWriter, raster); }

TEST(PsdWriter, ImageMagickReadsEveryPixel)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    test::TTempDir folder;
    const std::string path = folder.File("out.psd");
    // The samples share one path, so each file replaces the one before it. The comparison is with
    // the opaque raster because the writer stores three channels and no alpha.
    for (const auto& sample : test::WriterSampleRasters()) {
        SCOPED_TRACE(sample.Name);
        EXPECT_TRUE(test::SamePixels(test::WrittenAndDecodedWithImageMagick(NewPsdWriter, sample.Raster, path),
                                     test::Opaque(sample.Raster)));
    }
}

TEST(PsdWriter, WritesOnlyTheRawFlattenedPlanes)
{
    // All eight channel bytes differ, so a swapped plane or a stray alpha value, 0x44 or 0x88,
    // would show in the output.
    TBitmap32 raster(2, 1);
    raster.Pixel(0, 0) = Color32(0x11, 0x22, 0x33, 0x44);
    raster.Pixel(1, 0) = Color32(0x55, 0x66, 0x77, 0x88);
    // Samples are stored plane by plane, both reds, then both greens, then both blues. The whole
    // file is 26 + 12 + 2 + 6 = 46 bytes, and comparing the streams also catches extra bytes at
    // the end.
    const TByteStream expected = {
        '8',  'B',  'P',  'S',  0,    1,  // version 1
        0,    0,    0,    0,    0,    0,  // reserved
        0,    3,                          // channels
        0,    0,    0,    1,              // height
        0,    0,    0,    2,              // width
        0,    8,                          // bits a channel
        0,    3,                          // RGB
        0,    0,    0,    0,              // colour mode data
        0,    0,    0,    0,              // image resources
        0,    0,    0,    0,              // layers and masks
        0,    0,                          // raw samples
        0x11, 0x55, 0x22, 0x66, 0x33, 0x77,
    };
    EXPECT_EQ(EncodePsd(raster), expected);
}

TEST(PsdWriter, RefusesWhatTheFileCannotHold)
{
    const struct {
        int Width, Height;
        const char* Message;
    } refused[] = {{0, 3, "zero width or height"},
                   {3, 0, "zero width or height"},
                   {30001, 1, "too large for a Photoshop file"},
                   {1, 30001, "too large for a Photoshop file"}};
    // AssignRaster has to refuse these, before any encoding starts.
    for (const auto& c : refused)
        EXPECT_THAT([&] { NewPsdWriter()->AssignRaster(TBitmap32(c.Width, c.Height)); },
                    ThrowsMessage<EImageError>(HasSubstr(c.Message)))
            << c.Width << "x" << c.Height;
    // The limit itself is allowed in either direction, and here the picture is encoded too, not
    // just assigned.
    EXPECT_NO_THROW(EncodePsd(TBitmap32(30000, 1)));
    EXPECT_NO_THROW(EncodePsd(TBitmap32(1, 30000)));
}

}  // namespace
}  // namespace licytex
