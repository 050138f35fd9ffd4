#include "engine/core/RasterGate.h"
#include "engine/job/ImageProcessor.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace licytex {
namespace {

class TRecordingGate final : public TRasterGate {
public:
    void BeforeRaster(std::int64_t width, std::int64_t height) override { Shown.push_back({int(width), int(height)}); }
    std::vector<TSize> Shown;
};

std::int64_t Area(TSize size) { return std::int64_t(size.Width) * size.Height; }

// A gate holds a job back in time only when it is shown the logo or the source before anything else,
// and nothing larger than the source.
TEST(RasterGate, AJobShowsItsLogoAndSourceFirstAndNothingLargerThanTheSource)
{
    test::TTempDir folder;
    const TSize source{420, 300};
    const TSize logo{30, 20};
    const struct {
        const char* Source;
        const char* Output;
        bool Logo;
    } cases[] = {
        {"a.jpg", ".jpg", false},  // decoded while the rounds run
        {"b.bmp", ".png", false},
        {"c.jpg", ".bmp", true},
        {"d.jpg", ".jpg", true},
    };
    for (const auto& testCase : cases) {
        test::WritePicture(test::PatternBitmap(source.Width, source.Height), folder.File(testCase.Source));
        // A logo of its own: one decoded already is kept for the jobs after it and shown to no gate again.
        const std::string logoFile = folder.File(std::string("logo-") + testCase.Source + ".png");
        test::WritePicture(test::PatternBitmap(logo.Width, logo.Height), logoFile);
        TImageProcessor job;
        job.SetSourceFile(folder.File(testCase.Source));
        job.SetTargetFile(folder.File("out/result"));
        job.SetTargetExtension(testCase.Output);
        job.SetTargetSize(3000);
        job.SetWatermarkEnabled(testCase.Logo);
        job.SetWatermarkKind(wkLogo);
        job.SetLogoFile(logoFile);
        TRecordingGate gate;
        {
            const TRasterGateScope scope(gate);
            job.Execute();
        }
        ASSERT_FALSE(gate.Shown.empty()) << testCase.Source;
        EXPECT_EQ(gate.Shown.front(), testCase.Logo ? logo : source) << testCase.Source;
        EXPECT_EQ(
            *std::max_element(gate.Shown.begin(), gate.Shown.end(), [](TSize a, TSize b) { return Area(a) < Area(b); }),
            source)
            << testCase.Source;
    }
}

TEST(RasterGate, OnlyTheThreadThatInstalledItIsShownRasters)
{
    TRecordingGate gate;
    const TRasterGateScope scope(gate);
    std::jthread([] { TBitmap32 other(50, 40); }).join();
    TBitmap32 own(7, 5);
    EXPECT_EQ(gate.Shown, (std::vector<TSize>{{7, 5}}));
}

}  // namespace
}  // namespace licytex
