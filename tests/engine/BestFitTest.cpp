/*
 * Fits generated pictures into a byte budget with both fittings of the image processor and
 * compares the outcomes. In the parameterised test the picture goes to disk once, two jobs are set
 * up alike except for the fitting, and the JPEG written by the second is read back: its size,
 * dimensions and header segments must agree with what the job reports. The steps' result serves as
 * the lower bound for width and height. Two separate tests cover growth against the steps, the
 * rescale bound and PNG output.
 */
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "engine/job/ImageProcessor.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace licytex {
namespace {

// A photo's mix: smooth light across the frame, edges of shapes and fine grain.
TBitmap32 Detailed(int width, int height, bool grey = false)
{
    TBitmap32 picture(width, height);
    // The constant seed gives the same grain on each call, so a failure can be reproduced.
    std::mt19937 grain(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Light runs from 40 to 160, edges add 0, 25 or 50 and grain adds 0 to 23. With the
            // shifts of -30 and 20 the sums stay between 10 and 253, so the clamp below does not
            // flatten anything.
            const double light = 100 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0);
            // Integer division makes blocks of 37 by 29 pixels: along the top row x = 36 adds 0, x
            // = 37 adds 25, x = 74 adds 50 and x = 111 is back to 0.
            const double edges = ((x / 37 + y / 29) % 3) * 25.0;
            const auto value = [&](double shift) {
                return std::uint8_t(std::clamp(light + edges + shift + double(grain() % 24), 0.0, 255.0));
            };
            // Drawn once and reused, because each call of value takes a new grain number: three
            // calls for a grey pixel would give three different channels.
            const std::uint8_t red = value(0);
            picture.Pixel(x, y) = grey ? Color32(red, red, red) : Color32(red, value(-30), value(20));
        }
    return picture;
}

TBitmap32 Flat(int width, int height)
{
    TBitmap32 picture(width, height);
    picture.Clear(Color32(90, 140, 200));
    return picture;
}

// Half of it see-through, as a cut-out product photo is.
TBitmap32 WithAlpha(int width, int height)
{
    // The left half loses only its top byte, the alpha; the colours stay underneath. At width 1000
    // that is columns 0 to 499.
    TBitmap32 picture = Detailed(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            picture.Pixel(x, y) &= 0x00FFFFFF;
    return picture;
}

// libjpeg's luminance table before its scaling for a quality.
constexpr std::array<int, 64> kLuminanceTable = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The first quantisation table of a JPEG file, in any order, and whether its frame is progressive.
struct TCoding {
    // Sorted ascending; empty if no table came before the scan.
    std::vector<int> LuminanceTable;
    bool Progressive = false;
    // Set by an APP1 segment, whatever it holds.
    bool HasExif = false;
};

// Walks the header segments from marker to marker without decoding the picture, noting the table,
// the frame type and APP1 on the way.
TCoding CodingOf(const TByteStream& file)
{
    TCoding coding;
    // Starts after the two bytes of the start-of-image marker, and ends where too few bytes are
    // left for a marker and a length or where no marker follows.
    for (std::size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF;) {
        const std::uint8_t marker = file[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker, hence the
        // extra 2 when stepping on: a length of 67 moves the position by 69.
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        // Five bytes come before the values: two of marker, two of length and one of precision and
        // table number. The 64 one-byte values follow, up to offset 69. Later tables, such as the
        // one for chroma, are passed over because the first is already held.
        if (marker == 0xDB && coding.LuminanceTable.empty())
            coding.LuminanceTable.assign(file.begin() + std::ptrdiff_t(at + 5), file.begin() + std::ptrdiff_t(at + 69));
        coding.Progressive |= marker == 0xC2;
        coding.HasExif |= marker == 0xE1;
        // Compressed data follows the scan header, and it is not made of segments with lengths.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    // The file stores the table in zigzag order and kLuminanceTable is in rows; sorting both sides
    // lets them be compared without undoing the zigzag.
    std::sort(coding.LuminanceTable.begin(), coding.LuminanceTable.end());
    return coding;
}

// Repeats libjpeg's scaling, so the quality a job reports can be checked against the table in its
// file. The quality must not be 0, as it is a divisor.
std::vector<int> LuminanceTableAt(int quality)
{
    // Quality 40 gives a scale of 125, so the basic value 16 becomes (2000 + 50) / 100 = 20;
    // quality 95 gives 10, and 16 becomes 2.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table;
    for (const int basic : kLuminanceTable)
        table.push_back(std::clamp((basic * scale + 50) / 100, 1, 255));
    std::sort(table.begin(), table.end());
    return table;
}

struct TBestFitCase {
    const char* Name;
    // A function rather than a picture, so the pixels are made when the test runs and not while
    // the cases are being registered.
    std::function<TBitmap32()> Source;
    // In bytes of the finished file.
    std::int32_t Budget;
    // Does nothing by default, so that plain cases can leave it out.
    std::function<void(TImageProcessor&, const test::TTempDir&)> Options = [](TImageProcessor&, const test::TTempDir&) {
    };
};

void TextWatermark(TImageProcessor& job, const test::TTempDir&)
{
    job.SetWatermarkEnabled(true);
    job.SetWatermarkKind(wkText);
    job.SetWatermarkText("licytex");
    job.SetFontName("DejaVu Sans");
    job.SetFontSize(24);
    job.SetTextColor(0x0000FF);
}

// The logo is a file, which is why the options are given the test's folder: it has to be written
// there before the job is pointed at it.
void LogoWatermark(TImageProcessor& job, const test::TTempDir& folder)
{
    const std::string logo = folder.File("logo.png");
    test::WritePicture(Flat(120, 60), logo);
    job.SetWatermarkEnabled(true);
    job.SetWatermarkKind(wkLogo);
    job.SetLogoFile(logo);
    job.SetLogoAlpha(128);
    job.SetWatermarkLocation(wlBottomRight);
}

class BestFit : public ::testing::TestWithParam<TBestFitCase> {
protected:
    // The job for the case, writing source.png to out/result.jpg.
    void Configure(TImageProcessor& job, TFitting fitting) const
    {
        job.SetSourceFile(source_);
        job.SetTargetFile(folder_.File("out/result.jpg"));
        job.SetTargetExtension(".jpg");
        job.SetTargetSize(GetParam().Budget);
        job.SetFitting(fitting);
        // Last, so that a case can override the settings above.
        GetParam().Options(job, folder_);
    }

    // Must stay before source_, whose initialiser calls it: members are initialised in the order
    // they are declared.
    test::TTempDir folder_;
    std::string source_ = folder_.File("source.png");
};

// Every file fits its budget, is no smaller than the steps' file, and is what the search says it is:
// its size and quality, coded progressively, without Exif.
TEST_P(BestFit, WritesAFileWithinTheBudgetNoSmallerThanTheStepsAtTheQualityItReports)
{
    test::WritePicture(GetParam().Source(), source_);
    TImageProcessor steps;
    Configure(steps, TFitting::Steps);
    steps.Compute();
    EXPECT_EQ(steps.ResultQuality(), std::nullopt);

    TImageProcessor best;
    Configure(best, TFitting::BestPicture);
    best.Execute();
    // The checks below use the bytes on disk, not the job's own copy of them.
    const TByteStream written = ReadWholeFile(best.OutputPath());
    EXPECT_LE(written.size(), std::size_t(GetParam().Budget));
    EXPECT_GE(best.ResultWidth(), steps.ResultWidth());
    EXPECT_GE(best.ResultHeight(), steps.ResultHeight());
    const TBitmap32 decoded = ReadJpeg(written).Image;
    EXPECT_EQ(decoded.Width(), best.ResultWidth());
    EXPECT_EQ(decoded.Height(), best.ResultHeight());

    // An assertion that stops the test, since the next line dereferences the optional.
    ASSERT_TRUE(best.ResultQuality());
    const int quality = *best.ResultQuality();
    EXPECT_GE(quality, 40);
    EXPECT_LE(quality, 95);
    const TCoding coding = CodingOf(written);
    EXPECT_EQ(coding.LuminanceTable, LuminanceTableAt(quality));
    EXPECT_FALSE(coding.HasExif);
    // Only the steps' own file, kept where nothing looks better, is baseline.
    EXPECT_TRUE(coding.Progressive || written == steps.ResultFile());
}

// SmallerThanTheBudget has 200 · 150 pixels, 90000 bytes even at three raw bytes each, so its
// budget does not force any shrinking. The last argument turns Name into part of the test's name,
// so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BestFit,
    ::testing::Values(TBestFitCase{"Flat", [] { return Flat(1200, 800); }, 20000},
                      TBestFitCase{"Detailed", [] { return Detailed(1200, 800); }, 50000},
                      TBestFitCase{"TextWatermark", [] { return Detailed(1200, 800); }, 50000, TextWatermark},
                      TBestFitCase{"LogoWatermark", [] { return Detailed(900, 1200); }, 50000, LogoWatermark},
                      TBestFitCase{"RescaleBound", [] { return Detailed(1200, 800); }, 100000,
                                   [](TImageProcessor& job, const test::TTempDir&) {
                                       // Configure applies the options to both jobs, so the steps
                                       // are bound to the same 400 by 400.
                                       job.SetRescaleToFit(true);
                                       job.SetMaxSize(400, 400);
                                   }},
                      TBestFitCase{"SmallerThanTheBudget", [] { return Detailed(200, 150); }, 100000},
                      TBestFitCase{"Greyscale", [] { return Detailed(1000, 700, true); }, 50000},
                      TBestFitCase{"Alpha", [] { return WithAlpha(1000, 700); }, 50000}),
    [](const ::testing::TestParamInfo<TBestFitCase>& info) { return std::string(info.param.Name); });

TEST(BestFitChoice, GrowsAPictureTheStepsShrankAndStaysWithinTheRescaleBound)
{
    test::TTempDir folder;
    const std::string source = folder.File("source.png");
    test::WritePicture(Detailed(1600, 1200), source);
    // A new job for each run, so no setting or result carries over from one fitting to the next.
    const auto run = [&](TFitting fitting, bool bounded) {
        TImageProcessor job;
        job.SetSourceFile(source);
        job.SetTargetFile(folder.File("result.jpg"));
        job.SetTargetExtension(".jpg");
        job.SetTargetSize(50000);
        job.SetFitting(fitting);
        job.SetRescaleToFit(bounded);
        job.SetMaxSize(500, 500);
        job.Compute();
        return TSize{job.ResultWidth(), job.ResultHeight()};
    };
    const TSize steps = run(TFitting::Steps, false);
    const TSize best = run(TFitting::BestPicture, false);
    // More than a quarter wider: steps at 800 would need a best width of at least 1001.
    EXPECT_GT(best.Width, steps.Width * 5 / 4) << steps.Width << " → " << best.Width;
    const TSize bounded = run(TFitting::BestPicture, true);
    EXPECT_LE(bounded.Width, 500);
    EXPECT_LE(bounded.Height, 500);
}

// For PNG the choice of fitting must make no difference: both runs have to give the same bytes and
// report no quality.
TEST(BestFitChoice, OtherOutputTypesAreFittedBySteps)
{
    test::TTempDir folder;
    const std::string source = folder.File("source.png");
    test::WritePicture(Detailed(600, 400), source);
    const auto run = [&](TFitting fitting) {
        TImageProcessor job;
        job.SetSourceFile(source);
        job.SetTargetFile(folder.File("result.png"));
        job.SetTargetExtension(".png");
        job.SetTargetSize(200000);
        job.SetFitting(fitting);
        job.Compute();
        EXPECT_EQ(job.ResultQuality(), std::nullopt);
        return job.ResultFile();
    };
    EXPECT_EQ(run(TFitting::BestPicture), run(TFitting::Steps));
}

}  // namespace
}  // namespace licytex
