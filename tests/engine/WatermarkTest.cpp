/*
 * Checks how a watermark is placed, keyed and blended, first through the bare functions and then
 * through whole conversion jobs. The fixture writes a black source and a small white logo to a
 * temporary folder, Configure turns them into a logo job, Execute writes out.bmp, and Written
 * decodes that file for comparison. Expected pictures are built from the engine's own blending,
 * resampling and text calls, so those tests compare the order and the arguments of the steps. The
 * jobs of a test share one output path, so a result has to be read before the next Execute
 * replaces it.
 */
#include "engine/job/Watermark.h"
#include "engine/core/Blend.h"
#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "engine/job/ImageProcessor.h"
#include "engine/resample/Lanczos.h"
#include "engine/text/TextRenderer.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(Watermark, TheKeyColourClearsTheAlphaOfExactlyItsPixels)
{
    // The key is a TColor, with red in the lowest byte, while a pixel holds alpha, red, green and
    // blue from the top, so 0x000000FF matches 0xFFFF0000. Alpha takes no part in the match: the
    // half transparent red is cleared too, and its colour bits stay. The last three pixels are one
    // level off in red, green or blue and must not change.
    TBitmap32 logo(6, 1);
    const TColor32 pixels[] = {0xFFFF0000, 0x80FF0000, 0xFF0000FF, 0xFFFE0000, 0xFFFF0100, 0xFFFF0001};
    std::copy(std::begin(pixels), std::end(pixels), logo.Bits());
    ApplyTransparentColor(logo, 0x000000FF);  // TColor pure red
    const TColor32 expected[] = {0x00FF0000, 0x00FF0000, 0xFF0000FF, 0xFFFE0000, 0xFFFF0100, 0xFFFF0001};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), logo.Bits()));
    TBitmap32 empty;
    ApplyTransparentColor(empty, 0);
}

TEST(Watermark, SixPlacesFiveMarginPixelsInAndClippedWhenTooWide)
{
    // Centred places take half of the free width, the others a margin of 5: (100 - 20) / 2 = 40,
    // 100 - 20 - 5 = 75 and 50 - 10 - 5 = 35.
    const std::pair<TWatermarkLocation, TPoint> places[] = {
        {wlTopLeft, {5, 5}},     {wlTopCenter, {40, 5}},     {wlTopRight, {75, 5}},
        {wlBottomLeft, {5, 35}}, {wlBottomCenter, {40, 35}}, {wlBottomRight, {75, 35}},
    };
    for (const auto& [location, origin] : places)
        EXPECT_EQ(WatermarkOrigin(location, {100, 50}, {20, 10}), origin) << int(location);
    // A watermark 5 pixels wider than the picture: W − w = −5 halves to −2.
    EXPECT_EQ(WatermarkOrigin(wlTopCenter, {100, 50}, {105, 10}), (TPoint{-2, 5}));
    // The right margin still counts when the watermark does not fit: 100 - 105 - 5 = -10. The
    // origin is not clamped to 0.
    EXPECT_EQ(WatermarkOrigin(wlBottomRight, {100, 50}, {105, 10}), (TPoint{-10, 35}));
    // A value past the six places, as a cast can produce, gives no origin at all.
    EXPECT_FALSE(WatermarkOrigin(TWatermarkLocation(6), {100, 50}, {20, 10}));
}

// White over black makes the blended level equal to the alpha in use, and the one blue corner
// shows whether a key colour was applied and which logo was stamped.
class WatermarkJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TBitmap32 black(100, 100);
        black.Clear(0xFF000000);
        test::WritePicture(black, source_);
        TBitmap32 logo(10, 10);
        logo.Clear(0xFFFFFFFF);
        logo.Pixel(0, 0) = 0xFF0000FF;  // pure blue in one corner
        test::WritePicture(logo, logo_);
    }

    // A logo job converting the black source to out.bmp with a BMP budget.
    void Configure(TImageProcessor& job, std::size_t budget)
    {
        // Tests call single setters again afterwards, and the later value counts. The key colour
        // and SetWatermarkBeforeResize are left at their defaults, which the tests take to be no
        // key and a watermark drawn after the resize.
        job.SetSourceFile(source_);
        job.SetTargetFile(Output());
        job.SetTargetExtension(".bmp");
        job.SetTargetSize(std::int32_t(budget));
        job.SetWatermarkEnabled(true);
        job.SetWatermarkKind(wkLogo);
        job.SetLogoFile(logo_);
        job.SetLogoAlpha(255);
        job.SetWatermarkLocation(wlTopLeft);
    }
    std::string Output() const { return folder_.File("out.bmp"); }
    TBitmap32 Written() const
    {
        TBitmap32 picture;
        FileFormatList().LoadRaster(Output(), picture);
        return picture;
    }

    // Declared before the two paths, because their initialisers call folder_.File and members are
    // initialised in the order of their declaration.
    test::TTempDir folder_;
    std::string source_ = folder_.File("source.bmp");
    std::string logo_ = folder_.File("logo.bmp");
    // Far above the 54 + 4 * 100 * 100 = 40054 bytes of the source as a 32-bit bitmap, so its size
    // stays, yet small enough for the std::int32_t in Configure.
    static constexpr std::size_t kNoShrinking = 100000000;
    // The exact size of a 91 x 91 bitmap of 32 bits: 54 bytes of headers and 4 * 8281 of pixels,
    // 33178 in all. The source needs 40054, so it has to shrink.
    static constexpr std::size_t kOneRound = 54 + 4 * 91 * 91;
};

TEST_F(WatermarkJobTest, ALogoIsBlendedAtItsAlphaWithTheKeyColourLeftOut)
{
    TImageProcessor job;
    Configure(job, kNoShrinking);
    job.SetLogoAlpha(50);
    job.SetTransparentColor(0x00FF0000);  // TColor pure blue
    job.Execute();
    const TBitmap32 written = Written();
    EXPECT_EQ(written.Pixel(5, 5), 0xFF000000u);  // the blue key pixel left no trace
    // 255 * 50 / 255 = 50, which is 0x32 in each channel.
    EXPECT_EQ(written.Pixel(6, 5), 0xFF323232u);  // white at alpha 50 over black
    EXPECT_EQ(written.Pixel(14, 14), 0xFF323232u);
    // The logo covers 5 to 14 in both directions, so this pixel lies just right of it and the next
    // one just left.
    EXPECT_EQ(written.Pixel(15, 14), 0xFF000000u);
    EXPECT_EQ(written.Pixel(4, 6), 0xFF000000u);
}

TEST_F(WatermarkJobTest, LogoAlphaZeroLeavesNoTraceAndWithoutAKeyEveryPixelCounts)
{
    TImageProcessor invisible;
    Configure(invisible, kNoShrinking);
    invisible.SetLogoAlpha(0);
    invisible.Execute();
    const TBitmap32 written = Written();
    EXPECT_TRUE(std::all_of(written.Bits(), written.Bits() + written.PixelCount(),
                            [](TColor32 pixel) { return pixel == 0xFF000000u; }));

    TImageProcessor opaque;
    Configure(opaque, kNoShrinking);
    opaque.Execute();
    EXPECT_EQ(Written().Pixel(5, 5), 0xFF0000FFu);
}

// The jobs of a run share the logo decoded for the first of them; a file changed since, in its size or its time, is
// decoded anew.
TEST_F(WatermarkJobTest, ALogoIsDecodedOnceWhileItsFileKeepsItsSizeAndTime)
{
    // Builds a new job for each call, so a logo remembered from one call to the next is not held
    // by the job itself.
    const auto stampedCorner = [&] {
        TImageProcessor job;
        Configure(job, kNoShrinking);
        job.Execute();
        return Written().Pixel(5, 5);
    };
    constexpr TColor32 kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
    ASSERT_EQ(stampedCorner(), kBlue);
    // Read before the logo is rewritten, so it is the time the first decode saw. The rows below
    // add their seconds to it.
    const std::filesystem::file_time_type decodedTime = std::filesystem::last_write_time(logo_);
    // The rows build on each other. The first expects the old blue although the file already holds
    // red, which shows that the pixels were not read again. The third keeps the time of the second
    // and differs in size alone.
    const struct {
        const char* Change;
        int Side;
        TColor32 Corner;
        std::chrono::seconds Later;
        TColor32 Stamped;
    } changes[] = {
        {"other pixels at the same size and time", 10, kRed, std::chrono::seconds(0), kBlue},
        {"a new time", 10, kRed, std::chrono::seconds(1), kRed},
        {"a new size at the same time", 11, kGreen, std::chrono::seconds(1), kGreen},
    };
    for (const auto& change : changes) {
        TBitmap32 logo(change.Side, change.Side);
        logo.Clear(0xFFFFFFFF);
        logo.Pixel(0, 0) = change.Corner;
        test::WritePicture(logo, logo_);
        // Writing the logo renews its time, so the wanted one has to be set afterwards.
        std::filesystem::last_write_time(logo_, decodedTime + change.Later);
        EXPECT_EQ(stampedCorner(), change.Stamped) << change.Change;
    }
}

TEST_F(WatermarkJobTest, TheLogoIsCheckedFirstAndOnlyForMarkedPictures)
{
    const std::string missingLogo = folder_.File("brak-logo.png");
    TImageProcessor marked;
    Configure(marked, kNoShrinking);
    marked.SetLogoFile(missingLogo);
    // Now the source is missing as well. The message names the logo, so the logo is checked before
    // the source is opened.
    marked.SetSourceFile(folder_.File("brak.jpg"));
    EXPECT_THAT([&] { marked.Execute(); },
                ThrowsMessage<EImageError>(StrEq("Plik znaku wodnego nie został znaleziony.\r\n" + missingLogo)));

    TImageProcessor unmarked;
    Configure(unmarked, kNoShrinking);
    unmarked.SetLogoFile(missingLogo);
    unmarked.SetWatermarkEnabled(false);
    // Reaching the next statement is the check: an exception from Execute would fail the test.
    unmarked.Execute();

    TImageProcessor text;
    Configure(text, kNoShrinking);
    text.SetLogoFile(missingLogo);
    text.SetWatermarkKind(wkText);
    text.SetWatermarkText("");
    text.SetFontName("Arial");
    text.SetFontSize(10);
    text.Execute();
    EXPECT_EQ(Written().Pixel(7, 7), 0xFF000000u);  // an empty text leaves the picture as it was
}

TEST_F(WatermarkJobTest, AnEarlyWatermarkShrinksWithThePictureAndALateOneKeepsItsSize)
{
    TBitmap32 source;
    FileFormatList().LoadRaster(source_, source);
    TBitmap32 logo;
    FileFormatList().LoadRaster(logo_, logo);

    TImageProcessor early;
    Configure(early, kOneRound);
    early.SetWatermarkBeforeResize(true);
    early.Execute();
    TBitmap32 stamped = source;
    // Stamped before resampling, so the 10 x 10 logo and its margin shrink by 91 / 100 along with
    // the picture.
    BlendDraw(logo, 255, stamped, 5, 5);
    TBitmap32 expectedEarly(91, 91);
    ResampleLanczos(stamped, expectedEarly);
    EXPECT_TRUE(test::SamePixels(Written(), expectedEarly));

    TImageProcessor late;
    Configure(late, kOneRound);
    late.Execute();
    TBitmap32 expectedLate(91, 91);
    ResampleLanczos(source, expectedLate);
    // Stamped after resampling, so the logo stays 10 x 10 and exactly 5 pixels from the edges.
    BlendDraw(logo, 255, expectedLate, 5, 5);
    EXPECT_TRUE(test::SamePixels(Written(), expectedLate));
}

TEST_F(WatermarkJobTest, ALogoFromAPhoneOrWebPictureKeepsItsAlpha)
{
    // The fixtures' alpha falls from opaque at the top row to transparent at the bottom one.
    TBitmap32 source;
    FileFormatList().LoadRaster(source_, source);
    for (const char* fixture : {"heic/alpha.heic", "avif/alpha.avif", "webp/alpha.webp"}) {
        SCOPED_TRACE(fixture);
        const std::string logo = folder_.File(std::filesystem::path(fixture).filename().string());
        std::filesystem::copy_file(test::DataFile(fixture), logo);
        TBitmap32 logoPicture;
        FileFormatList().LoadRaster(logo, logoPicture);

        TImageProcessor job;
        Configure(job, kNoShrinking);
        job.SetLogoFile(logo);
        job.Execute();
        TBitmap32 expected = source;
        BlendDraw(logoPicture, 255, expected, 5, 5);
        const TBitmap32 written = Written();
        EXPECT_TRUE(test::SamePixels(written, expected));
        // The comparison above would also hold if decoding lost the alpha, since both sides load
        // the logo alike. These two pixels, in column 20 of the logo's top and bottom rows, settle
        // that.
        EXPECT_GT(RedOf(written.Pixel(25, 5)), 100);                           // the red rose, opaque
        EXPECT_LT(RedOf(written.Pixel(25, 5 + logoPicture.Height() - 1)), 8);  // all but transparent over black
    }
}

TEST_F(WatermarkJobTest, ALateTextKeepsItsPointSizeOnTheFinalPicture)
{
    TImageProcessor job;
    Configure(job, kOneRound);
    job.SetWatermarkKind(wkText);
    job.SetWatermarkText("licytex");
    job.SetFontName("Arial");
    job.SetFontSize(10);
    job.SetTextColor(0x00FFFFFF);
    job.SetWatermarkLocation(wlBottomRight);
    job.Execute();

    TBitmap32 expected(91, 91);
    TBitmap32 source;
    FileFormatList().LoadRaster(source_, source);
    ResampleLanczos(source, expected);
    const TFontSpec font{"Arial", 10};
    // Measured at the full 10 points against the 91 x 91 picture. A size scaled with the picture
    // would change both the glyphs and the origin.
    const TSize extent = TextExtent(font, "licytex");
    DrawAntialiasedText(expected, 91 - extent.Width - 5, 91 - extent.Height - 5, "licytex", font, 0xFFFFFFFF);
    const TBitmap32 written = Written();
    EXPECT_TRUE(test::SamePixels(written, expected));
    // Without this, two pictures with no text drawn on them would count as equal.
    EXPECT_TRUE(std::any_of(written.Bits(), written.Bits() + written.PixelCount(),
                            [](TColor32 pixel) { return pixel != 0xFF000000u; }));
}

}  // namespace
}  // namespace licytex
