// Files of at most 100 kB whose codings legitimately unpack them into gigabytes (tests/data/small-files, written by
// its make_fixtures.py): as the picture of a job and as its logo, each is refused as too large, and the job takes at
// most 300 MB on the way.
#include "engine/core/ImageError.h"
#include "engine/job/ImageProcessor.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace licytex {
namespace {

constexpr const char* kSmallFiles[] = {
    "black-lossless.webp",             // 16384 × 16384: prefix codes of one symbol, no bit a pixel
    "grid-15x15-one-tile.heic",        // 15360 × 15360: 225 references to one tile of 1024 × 1024
    "grid-15x15-one-tile.avif",        // the same
    "grid-40x40-tiny-tile.heic",       // 2560 × 2560: 1600 references to one tile of 64 × 64, each decoded anew
    "black-1bit.png",                  // 16384 × 16384: deflate of zeros
    "black-1bit-png.ico",              // that PNG as an icon's image
    "black-1bit-png.ani",              // that icon as an animated cursor's frame
    "black-1bit-deflate.tif",          // 16384 × 16384 as a TIFF strip
    "black-1bit-deflate-preview.eps",  // that TIFF as an EPS preview
    "black-lzw-zeros.gif",             // 16384 × 15000: LZW codes of 4091 zeros each
};

constexpr long kMostGrowthKiB = 300'000'000 / 1024;

struct TJobOutcome {
    std::string Error;
    long GrowthKiB = 0;
};

// In a child process of its own, whose peak memory then counts the job and nothing before it.
TJobOutcome RunInChild(const std::function<void()>& job)
{
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const long before = test::PeakResidentKiB();
        std::string error;
        try {
            job();
        } catch (const EImageError& failure) {
            error = failure.what();
        }
        const std::string report = std::to_string(test::PeakResidentKiB() - before) + "\n" + error;
        const bool sent = ::write(pipe[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[256];
    for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(count));
    ::close(pipe[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job ended abnormally";
    const std::size_t newline = report.find('\n');
    if (newline == std::string::npos)
        return {"no report", 0};
    return {report.substr(newline + 1), std::stol(report.substr(0, newline))};
}

class SmallFiles : public ::testing::TestWithParam<const char*> {
protected:
    std::string Fixture() const { return test::DataFile(std::string("small-files/") + GetParam()); }

    // A JPEG of 50 000 bytes at most within 400 × 400, as the terminal tool makes by default.
    void Configure(TImageProcessor& job, const std::string& source) const
    {
        job.SetSourceFile(source);
        job.SetTargetFile(folder_.File("out.jpg"));
        job.SetTargetExtension(".jpg");
        job.SetTargetSize(50000);
        job.SetMaxSize(400, 400);
        job.SetRescaleToFit(true);
    }

    static void ExpectRefusedWithinMemory(const TJobOutcome& outcome)
    {
        EXPECT_EQ(outcome.Error, "Can't allocate the DIB handle");
        EXPECT_LT(outcome.GrowthKiB, kMostGrowthKiB) << "memory taken";
    }

    test::TTempDir folder_;
};

TEST_P(SmallFiles, AsThePictureOfAJob)
{
    EXPECT_LE(std::filesystem::file_size(Fixture()), 100'000u);
    ExpectRefusedWithinMemory(RunInChild([&] {
        TImageProcessor job;
        Configure(job, Fixture());
        job.Compute();
    }));
}

TEST_P(SmallFiles, AsTheLogoOfAJob)
{
    ExpectRefusedWithinMemory(RunInChild([&] {
        TImageProcessor job;
        Configure(job, test::DataFile("jpeg/baseline-420.jpg"));
        job.SetWatermarkEnabled(true);
        job.SetWatermarkKind(wkLogo);
        job.SetLogoFile(Fixture());
        job.SetLogoAlpha(128);
        job.Compute();
    }));
}

std::string FileName(const testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SmallFiles, testing::ValuesIn(kSmallFiles), FileName);

}  // namespace
}  // namespace licytex
