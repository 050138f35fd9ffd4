#include "imagelist/PreviewCaption.h"

#include "engine/core/ImageError.h"
#include "engine/core/QuarterTurn.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/OrientedJpeg.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>

namespace licytex {
namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF;

TBitmap32 White(int width, int height)
{
    TBitmap32 picture(width, height);
    picture.Clear(kWhite);
    return picture;
}

int LargestChannelDifference(const TBitmap32& a, const TBitmap32& b)
{
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (const auto channel : {RedOf, GreenOf, BlueOf})
                largest = std::max(largest, std::abs(int(channel(a.Pixel(x, y))) - int(channel(b.Pixel(x, y)))));
    return largest;
}

TEST(PreviewCaption, TextGivesPixelsAndWholeKiB)
{
    EXPECT_EQ(PreviewCaptionText(1200, 900, 200000), "1200x900 , 195 kB");
    EXPECT_EQ(PreviewCaptionText(1, 2, 1023), "1x2 , 0 kB");
    EXPECT_EQ(PreviewCaptionText(6000, 4000, 1024), "6000x4000 , 1 kB");
    EXPECT_EQ(PreviewCaptionText(10, 10, 5'000'000'000), "10x10 , 4882812 kB");
}

TEST(PreviewCaption, FontAndPlace)
{
    const TFontSpec font = PreviewCaptionFont(1200);
    EXPECT_EQ(font.Family, "Tahoma");
    EXPECT_EQ(font.SizePoints, 40);
    EXPECT_TRUE(font.Bold);
    EXPECT_EQ(PreviewCaptionFont(59).SizePoints, 1);

    EXPECT_EQ(PreviewCaptionOrigin(1200, 900, 400), (TPoint{400, 818}));
    EXPECT_EQ(PreviewCaptionOrigin(1200, 900, 401), (TPoint{399, 818}));
    // A caption wider than the picture starts left of it, the halving rounding toward zero.
    EXPECT_EQ(PreviewCaptionOrigin(100, 1, 157), (TPoint{-28, 1}));
    EXPECT_EQ(PreviewCaptionOrigin(100, 12, 0).Y, 11);
}

TEST(PreviewCaption, DrawnInHalfTransparentRedBelowTheTopEdgeAndCentred)
{
    TBitmap32 picture = White(1200, 900);
    DrawPreviewCaption(picture, {1200, 900}, 200000);

    const int textWidth = TextExtent(PreviewCaptionFont(1200), "1200x900 , 195 kB").Width;
    int left = picture.Width(), right = -1, top = picture.Height();
    int strongest = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 pixel = picture.Pixel(x, y);
            if (pixel == kWhite)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            EXPECT_EQ(RedOf(pixel), 255);
            EXPECT_EQ(GreenOf(pixel), BlueOf(pixel));
            strongest = std::max(strongest, 255 - GreenOf(pixel));
        }
    EXPECT_GE(top, 818);
    EXPECT_GE(left, (1200 - textWidth) / 2);
    EXPECT_LE(right, (1200 - textWidth) / 2 + textWidth);  // the last glyph may overhang a pixel
    // Ink is centred: the margins left and right of it differ by little.
    EXPECT_NEAR(left, picture.Width() - 1 - right, 12);
    // Full coverage at alpha 127 halves green and blue.
    EXPECT_NEAR(strongest, 127, 2);
}

TEST(PreviewCaption, LoadsAndCaptionsAPictureOrGivesTheReason)
{
    test::TTempDir folder;
    const std::string path = folder.File("photo.bmp");
    const TBitmap32 picture = White(120, 90);
    test::WritePicture(picture, path);

    const TBitmap32 preview = LoadPreview(path, {40, 30});
    TBitmap32 expected = picture;
    DrawPreviewCaption(expected, {120, 90}, std::filesystem::file_size(path));
    EXPECT_TRUE(test::SamePixels(preview, expected));

    std::ofstream(folder.File("broken.jpg")) << "not a picture";
    EXPECT_THROW(LoadPreview(folder.File("broken.jpg"), {40, 30}), EImageError);
    const std::string missing = folder.File("missing.png");
    try {
        LoadPreview(missing, {40, 30});
        ADD_FAILURE() << "a missing file was previewed";
    } catch (const EImageError& error) {
        EXPECT_EQ(error.what(), "Cannot open file " + missing + ": nie ma takiego pliku ani folderu");
    }
}

TEST(PreviewCaption, LargeJpegDecodesReducedWithTheStoredPicturesCaption)
{
    test::TTempDir folder;
    const std::string path = folder.File("photo.jpg");
    test::WritePicture(White(1600, 1200), path);

    // An eighth fills a 200 x 150 view and any view it fits into with its proportions; a quarter is
    // needed for 201 x 151.
    const TBitmap32 reduced = LoadPreview(path, {200, 150});
    EXPECT_EQ(reduced.Width(), 200);
    EXPECT_EQ(reduced.Height(), 150);
    EXPECT_EQ(LoadPreview(path, {1000, 150}).Width(), 200);
    EXPECT_EQ(LoadPreview(path, {201, 151}).Width(), 400);
    EXPECT_EQ(LoadPreview(path, {1600, 1600}).Width(), 1600);

    TBitmap32 expected = White(200, 150);
    DrawPreviewCaption(expected, {1600, 1200}, std::filesystem::file_size(path));
    EXPECT_LE(LargestChannelDifference(reduced, expected), 8);
    // The caption names the stored picture in a font scaled down by eight (53 points become 7).
    TBitmap32 ownCaption = White(200, 150);
    DrawPreviewCaption(ownCaption, {200, 150}, std::filesystem::file_size(path));
    EXPECT_FALSE(test::SamePixels(ownCaption, expected));
}

TEST(PreviewCaption, APhotoStoredOnItsSideIsShownUprightAndCaptionedWithItsUprightSize)
{
    test::TTempDir folder;
    const std::string path = folder.File("phone.jpg");
    // Stored turned left and tagged to be turned right, as a phone held upright stores its photo.
    TBitmap32 upright = White(480, 320);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            upright.Pixel(x, y) = 0xFF000000;  // a black top-left quarter
    WriteFileReplacing(path, test::WithOrientation(test::EncodeWith(NewJpegWriter, TurnedLeft(upright)), 6));
    const std::uintmax_t bytes = std::filesystem::file_size(path);

    for (const auto& [cover, shown] : {std::pair{TSize{480, 320}, TSize{480, 320}}, {{120, 80}, {120, 80}}}) {
        const TBitmap32 preview = LoadPreview(path, cover);
        ASSERT_EQ(preview.Width(), shown.Width);
        ASSERT_EQ(preview.Height(), shown.Height);
        EXPECT_LT(GreenOf(preview.Pixel(shown.Width / 4, shown.Height / 4)), 16);
        EXPECT_GT(GreenOf(preview.Pixel(shown.Width * 3 / 4, shown.Height / 4)), 240);

        TBitmap32 expected;
        FileFormatList().LoadDisplayRaster(path, cover, expected);
        TBitmap32 sideways = expected;
        DrawPreviewCaption(expected, {480, 320}, bytes);
        DrawPreviewCaption(sideways, {320, 480}, bytes);
        EXPECT_TRUE(test::SamePixels(preview, expected));
        EXPECT_FALSE(test::SamePixels(preview, sideways));
    }
}

}  // namespace
}  // namespace licytex
