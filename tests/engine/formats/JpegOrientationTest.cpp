#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"
#include "support/CodecTesting.h"
#include "support/OrientedJpeg.h"
#include "support/PixelsWithin.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

using test::OrientedFixture;

// Each file holds upright.jpg's coefficients moved; decoded and brought upright, it differs from upright.jpg's
// decoding only where the inverse transform rounds differently.
constexpr int kTransformTolerance = 2;

TBitmap32 Upright() { return ReadJpeg(ReadWholeFile(test::OrientationFixture("upright.jpg"))).Image; }

// Each quadrant's colour at its centre, as a reduced decoding keeps it.
void ExpectQuadrants(const TBitmap32& shown, const TBitmap32& upright, const std::string& what)
{
    for (const auto& [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const TColor32 actual = shown.Pixel(x * shown.Width() / 4, y * shown.Height() / 4);
        const TColor32 expected = upright.Pixel(x * upright.Width() / 4, y * upright.Height() / 4);
        for (const auto channel : {RedOf, GreenOf, BlueOf})
            EXPECT_NEAR(channel(actual), channel(expected), 8) << what << ", quadrant " << x << "," << y;
    }
}

TEST(JpegOrientation, EveryValueDecodesToTheUprightPicture)
{
    const TBitmap32 upright = Upright();
    for (unsigned value = 1; value <= 8; ++value) {
        TBitmap32 loaded;
        FileFormatList().LoadRaster(OrientedFixture(value), loaded);
        EXPECT_TRUE(test::PixelsWithin(loaded, upright, kTransformTolerance)) << value;
    }
}

TEST(JpegOrientation, TheScreenDecodingIsUprightWithTheWholeUprightSize)
{
    struct Case {
        TSize Cover;
        TSize Decoded;
    };
    // A cover narrow for the upright picture but not for the stored one: the scale is chosen upright.
    const Case cases[] = {{{48, 32}, {48, 32}}, {{12, 8}, {12, 8}}, {{12, 32}, {12, 8}}, {{24, 100}, {24, 16}}};
    const TBitmap32 upright = Upright();
    for (unsigned value = 1; value <= 8; ++value)
        for (const Case& c : cases) {
            TBitmap32 shown;
            const TSize full = FileFormatList().LoadDisplayRaster(OrientedFixture(value), c.Cover, shown);
            EXPECT_EQ(full, (TSize{48, 32})) << value;
            EXPECT_EQ(shown.Width(), c.Decoded.Width) << value << " in " << c.Cover.Width << "x" << c.Cover.Height;
            EXPECT_EQ(shown.Height(), c.Decoded.Height) << value << " in " << c.Cover.Width << "x" << c.Cover.Height;
            ExpectQuadrants(shown, upright, std::to_string(value));
        }
}

TEST(JpegOrientation, TheRowDecoderKeepsTheStoredOrder)
{
    const TByteStream file = ReadWholeFile(OrientedFixture(6));
    TJpegDecoder decoder(file);
    EXPECT_EQ(decoder.StoredSize(), (TSize{32, 48}));
    TBitmap32 rows;
    rows.SetSizeForOverwrite(decoder.Width(), decoder.Height());
    decoder.DecodeRows(rows, decoder.Height());
    EXPECT_TRUE(test::SamePixels(rows, test::DecodedThroughJpegtran(OrientedFixture(6), "")));
}

}  // namespace
}  // namespace licytex
