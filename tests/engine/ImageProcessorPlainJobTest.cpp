// The job against the same job done the plain way: the source decoded whole, then every round
// resampling the whole source with the reference resampler and encoding the whole picture with the
// output format's writer. The fast job runs the rounds of formats written row by row band by band,
// side by side, gives them up early and decodes a JPEG source as they go; where the file's size
// follows from the picture's size it encodes only the round that fits. Its files must not differ by
// a byte.

#include "engine/core/Blend.h"
#include "engine/core/ImageError.h"
#include "engine/core/SystemColors.h"
#include "engine/formats/FileFormatList.h"
#include "engine/job/ImageProcessor.h"
#include "engine/job/SizeRules.h"
#include "engine/job/Watermark.h"
#include "engine/text/TextRenderer.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/ReferenceLanczos.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TByteStream EncodedAs(const TBitmap32& picture, const std::string& extension)
{
    return test::Encode(*FileFormatList().NewEncoder("x" + extension), picture);
}

TBitmap32 Load(const std::string& path)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(path, picture);
    return picture;
}

bool IsOpaque(const TBitmap32& picture) { return picture == test::Opaque(picture); }

// A file type of every writer: those written row by row and those whose size follows a rule.
constexpr const char* kOutputTypes[] = {".bmp",  ".tga", ".png", ".tif", ".pcx", ".sgi",
                                        ".rgba", ".bw",  ".psd", ".ppm", ".pgm", ".jpg"};

// What loading the file fails with.
std::string LoadError(const std::string& path)
{
    try {
        Load(path);
    } catch (const EImageError& error) {
        return error.what();
    }
    return "";
}

struct TPlainRound {
    TSize Size;
    TBitmap32 Picture;
    TByteStream File;
};

TPlainRound PlainRound(const TBitmap32& source, TSize size, const std::string& extension)
{
    TBitmap32 picture = test::ReferenceResample(source, size.Width, size.Height);
    TByteStream file = EncodedAs(picture, extension);
    return {size, std::move(picture), std::move(file)};
}

// Full size first; then each side divided by 1.1 and rounded, halves to even, while the file is
// larger than the budget and the size still changes.
std::vector<TPlainRound> PlainRounds(const TBitmap32& source, std::size_t budget, const std::string& extension)
{
    std::vector<TPlainRound> rounds;
    rounds.push_back(PlainRound(source, {source.Width(), source.Height()}, extension));
    while (rounds.back().File.size() > budget) {
        const TSize last = rounds.back().Size;
        const TSize next{int(std::nearbyint(last.Width / 1.1)), int(std::nearbyint(last.Height / 1.1))};
        if (next == last)
            break;
        rounds.push_back(PlainRound(source, next, extension));
    }
    return rounds;
}

// Every round down to the smallest size.
std::vector<TPlainRound> AllPlainRounds(const TBitmap32& source, const std::string& extension)
{
    return PlainRounds(source, 0, extension);
}

class ImageProcessorPlainJobTest : public ::testing::Test {
protected:
    // Writes the picture as the job's source and returns what the job loads from it.
    TBitmap32 UseSource(const TBitmap32& picture)
    {
        source_ = folder_.File("source.bmp");
        test::WritePicture(picture, source_);
        return Load(source_);
    }

    void SetJpegSource(const TByteStream& file)
    {
        source_ = folder_.File("source.jpg");
        WriteFileReplacing(source_, file);
    }

    // Makes the JPEG file the job's source and returns what the job loads from it.
    TBitmap32 UseJpegSource(const TByteStream& file)
    {
        SetJpegSource(file);
        return Load(source_);
    }

    void Configure(TImageProcessor& job, std::size_t budget, const std::string& extension) const
    {
        job.SetSourceFile(source_);
        job.SetTargetFile(folder_.File("out/result.bmp"));
        job.SetTargetExtension(extension);
        job.SetTargetSize(std::int32_t(budget));
    }

    TByteStream Written(const std::string& extension) const
    {
        return ReadWholeFile(folder_.File("out/result" + extension));
    }

    void ExpectSameAsPlainJob(const TBitmap32& source, std::size_t budget, const std::string& extension,
                              std::optional<TSize> fit = {}) const
    {
        const std::vector<TPlainRound> rounds = PlainRounds(source, budget, extension);
        TImageProcessor job;
        Configure(job, budget, extension);
        if (fit) {
            job.SetRescaleToFit(true);
            job.SetMaxSize(fit->Width, fit->Height);
        }
        const TPlainRound& last = rounds.back();
        if (last.File.size() > budget) {
            const std::string message = "Obrazu nie da się zmniejszyć do " + std::to_string(budget) +
                                        " bajtów: nawet przy rozmiarze " + std::to_string(last.Size.Width) + "x" +
                                        std::to_string(last.Size.Height) + " plik jest większy.";
            EXPECT_THAT([&] { job.Execute(); }, ThrowsMessage<EImageError>(StrEq(message)));
            return;
        }
        job.Execute();
        const TSize fitted = fit ? FitWithin(last.Size, *fit) : last.Size;
        const TPlainRound expected = fitted == last.Size ? last : PlainRound(source, fitted, extension);
        EXPECT_EQ(job.ResultWidth(), expected.Size.Width);
        EXPECT_EQ(job.ResultHeight(), expected.Size.Height);
        EXPECT_EQ(Written(extension), expected.File) << rounds.size() << " rounds";
    }

    test::TTempDir folder_;
    std::string source_;
};

TEST_F(ImageProcessorPlainJobTest, WritesTheFileOfThePlainJob)
{
    const TBitmap32 photo = test::ReferenceResample(Load(test::DataFile("jpeg/baseline-420.jpg")), 301, 203);
    struct Case {
        const char* name;
        TBitmap32 picture;
        const char* extension;
        double budgetShare;  // of the file at full size
        std::optional<TSize> fit;
    };
    // The resampler leaves the alpha of an opaque source out of the filtering: sources with and
    // without transparent pixels go through both the streamed JPEG rounds and the whole rounds.
    const Case cases[] = {
        {"photo, a third", photo, ".jpg", 0.33, {}},
        {"photo, a tenth, fitted into 64x64", photo, ".jpg", 0.1, TSize{64, 64}},
        {"noise", test::PatternBitmap(250, 170, 5), ".jpg", 0.2, {}},
        {"opaque noise", test::Opaque(test::PatternBitmap(250, 170, 5)), ".jpg", 0.2, {}},
        {"noise of odd sides", test::PatternBitmap(97, 61), ".jpg", 0.5, {}},
        {"a strip three rows high", test::PatternBitmap(211, 3), ".jpg", 0.4, {}},
        {"a column three pixels wide", test::PatternBitmap(3, 157), ".jpg", 0.4, {}},
        {"fits at full size", test::PatternBitmap(100, 40), ".jpg", 1.0, {}},
        {"no size small enough", test::PatternBitmap(60, 40), ".jpg", 0.0, {}},
        {"gradient to BMP", test::GradientBitmap(123, 77), ".bmp", 0.5, {}},
        {"opaque noise to BMP", test::Opaque(test::PatternBitmap(97, 61, 7)), ".bmp", 0.5, {}},
        {"photo to PNG, fitted into 80x50", photo, ".png", 0.4, TSize{80, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap32 source = UseSource(c.picture);
        ASSERT_EQ(IsOpaque(source), IsOpaque(c.picture)) << "the source file keeps its alpha";
        const auto budget = std::size_t(double(EncodedAs(source, c.extension).size()) * c.budgetShare);
        ExpectSameAsPlainJob(source, budget, c.extension, c.fit);
    }
}

TEST_F(ImageProcessorPlainJobTest, EveryOutputTypeWritesTheFileOfThePlainJob)
{
    const TBitmap32 photo = test::ReferenceResample(Load(test::DataFile("jpeg/baseline-420.jpg")), 157, 103);
    const struct {
        const char* name;
        TBitmap32 picture;
        double budgetShare;  // of the file at full size
    } cases[] = {
        {"photo, a third", photo, 0.33},
        {"opaque noise", test::Opaque(test::PatternBitmap(120, 90, 5)), 0.2},
        {"noise of odd sides", test::PatternBitmap(97, 61), 0.5},
        {"a strip three rows high", test::PatternBitmap(211, 3), 0.4},
        {"a column three pixels wide", test::PatternBitmap(3, 157), 0.4},
        {"fits at full size", test::PatternBitmap(100, 40), 1.0},
        {"no size small enough", test::PatternBitmap(60, 40), 0.0},
    };
    for (const char* extension : kOutputTypes) {
        for (const auto& [name, picture, budgetShare] : cases) {
            SCOPED_TRACE(std::string(name) + " to " + extension);
            const TBitmap32 source = UseSource(picture);
            const auto budget = std::size_t(double(EncodedAs(source, extension).size()) * budgetShare);
            ExpectSameAsPlainJob(source, budget, extension);
        }
    }
}

// A JPEG source is decoded while the rounds run where the output is written row by row, each band
// as soon as the source rows it needs are there, and whole first for the other outputs; truncated
// files decode as the reader decodes them, and the other kinds of file (progressive, grey, CMYK) go
// the same way.
TEST_F(ImageProcessorPlainJobTest, AJpegSourceGivesEveryOutputTypeTheFileOfThePlainJob)
{
    const TBitmap32 photo = test::ReferenceResample(Load(test::DataFile("jpeg/baseline-420.jpg")), 201, 133);
    const TByteStream photoFile = EncodedAs(photo, ".jpg");
    const TByteStream cutPhotoFile(photoFile.begin(), photoFile.begin() + photoFile.size() * 6 / 10);
    const struct {
        const char* name;
        TByteStream file;
    } sources[] = {
        {"photo", photoFile},
        {"photo cut off at 60%", cutPhotoFile},
        {"progressive", ReadWholeFile(test::DataFile("jpeg/progressive.jpg"))},
        {"grey", ReadWholeFile(test::DataFile("jpeg/grey.jpg"))},
        {"CMYK", ReadWholeFile(test::DataFile("jpeg/cmyk.jpg"))},
    };
    for (const char* extension : kOutputTypes) {
        for (const auto& [name, file] : sources) {
            for (const double budgetShare : {0.3, 0.0}) {
                SCOPED_TRACE(std::string(name) + " to " + extension + ", budget share " + std::to_string(budgetShare));
                const TBitmap32 source = UseJpegSource(file);
                const auto budget = std::size_t(double(EncodedAs(source, extension).size()) * budgetShare);
                ExpectSameAsPlainJob(source, budget, extension);
            }
        }
    }
    // Fitted afterwards from the whole source.
    const TBitmap32 source = UseJpegSource(photoFile);
    ExpectSameAsPlainJob(source, EncodedAs(source, ".jpg").size() / 5, ".jpg", TSize{90, 90});
}

// Decoding the whole source first, the plain job meets a decoding error before any round. Here the
// error comes at the very end of the file, after rounds that fit; it is still the job's error.
TEST_F(ImageProcessorPlainJobTest, AJpegSourcesErrorAfterItsLastRowIsTheJobsError)
{
    const TBitmap32 photo = test::ReferenceResample(Load(test::DataFile("jpeg/baseline-420.jpg")), 301, 203);
    TByteStream file = EncodedAs(photo, ".jpg");
    // A second start-of-image marker where the end-of-image marker was: libjpeg reads it once
    // every row is decoded.
    file.back() = 0xD8;
    file.insert(file.end(), {0xFF, 0xD9});
    SetJpegSource(file);
    const std::string message = LoadError(source_);
    ASSERT_THAT(message, ::testing::StartsWith("JPEG error #"));
    TImageProcessor job;
    Configure(job, EncodedAs(photo, ".jpg").size() / 3, ".jpg");
    EXPECT_THAT([&] { job.Execute(); }, ThrowsMessage<EImageError>(StrEq(message)));
}

TEST_F(ImageProcessorPlainJobTest, ABudgetMetExactlyEndsTheRoundsThere)
{
    const TBitmap32 source = UseSource(test::PatternBitmap(150, 110, 2));
    for (const char* extension : kOutputTypes) {
        SCOPED_TRACE(extension);
        const std::vector<TPlainRound> rounds = AllPlainRounds(source, extension);
        const std::size_t budget = rounds[3].File.size();
        for (std::size_t i = 0; i < 3; ++i)
            ASSERT_GT(rounds[i].File.size(), budget);
        ExpectSameAsPlainJob(source, budget, extension);
        EXPECT_EQ(Written(extension).size(), budget);
        ExpectSameAsPlainJob(source, budget - 1, extension);
    }
}

// A later, smaller round may give a larger file. With the budget just under the file before the
// rise, the job has to go through the rise and on.
TEST_F(ImageProcessorPlainJobTest, FileSizesThatRiseBetweenRoundsAreMeasuredRoundByRound)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const TBitmap32 source = UseSource(test::PatternBitmap(40, 30, seed));
        const std::vector<TPlainRound> rounds = AllPlainRounds(source, ".jpg");
        for (std::size_t k = 0; k + 1 < rounds.size(); ++k) {
            if (rounds[k + 1].File.size() <= rounds[k].File.size())
                continue;
            const std::size_t budget = rounds[k].File.size() - 1;
            ASSERT_GT(PlainRounds(source, budget, ".jpg").size(), k + 2) << "the rise is not gone through";
            ExpectSameAsPlainJob(source, budget, ".jpg");
            return;
        }
    }
    FAIL() << "no candidate's file grows from one round to the next";
}

// The plain job with a final rescale and a late watermark: from the round that fits on, each round's
// picture is rescaled (resampled from the source) and stamped, and the first whose file fits is written.
// Returns the written size and file, or the last size tried when none fits.
struct TPlainFinishedJob {
    std::optional<TByteStream> File;
    TSize Size;
    int LaterRounds = 0;  // after the round that fitted before the rescale and the watermark
};

TPlainFinishedJob PlainFinishedJob(const TBitmap32& source, std::size_t budget, const std::string& extension,
                                   std::optional<TSize> fit, const std::function<void(TBitmap32&)>& stamp)
{
    TSize size = PlainRounds(source, budget, extension).back().Size;
    for (int later = 0;; ++later) {
        const TSize finished = fit ? FitWithin(size, *fit) : size;
        TBitmap32 picture = test::ReferenceResample(source, finished.Width, finished.Height);
        stamp(picture);
        TByteStream file = EncodedAs(picture, extension);
        if (file.size() <= budget)
            return {std::move(file), finished, later};
        const TSize next = ShrinkStep(size);
        if (next == size)
            return {std::nullopt, finished, later};
        size = next;
    }
}

// A late watermark and the final rescale come after the rounds measured the file; the written file
// still never passes the budget, and a file that fitted before is the same to the byte.
TEST_F(ImageProcessorPlainJobTest, TheFileStaysWithinTheBudgetAfterTheRescaleAndALateWatermark)
{
    const std::string logoFile = folder_.File("logo.bmp");
    test::WritePicture(test::PatternBitmap(17, 11, 9), logoFile);
    const TBitmap32 logo = Load(logoFile);
    const TFontSpec font{"Arial", 14};
    constexpr TColor kRed = 0x0000FF;
    const auto stampLogo = [&](TBitmap32& picture) {
        if (const auto origin = WatermarkOrigin(wlTopLeft, {picture.Width(), picture.Height()}, {17, 11}))
            BlendDraw(logo, 255, picture, origin->X, origin->Y);
    };
    const auto stampText = [&](TBitmap32& picture) {
        const TSize extent = TextExtent(font, "licytex");
        if (const auto origin = WatermarkOrigin(wlBottomRight, {picture.Width(), picture.Height()}, extent))
            DrawAntialiasedText(picture, origin->X, origin->Y, "licytex", font, ToColor32(kRed));
    };
    const TBitmap32 photo = test::ReferenceResample(Load(test::DataFile("jpeg/baseline-420.jpg")), 301, 203);
    struct Case {
        const char* name;
        TBitmap32 picture;
        const char* extension;
        std::optional<TSize> fit;
        bool text;
        // The budget: the plain file of this round of the shrinking, so that the stamped picture of the
        // round that fits is larger; with a fit, one byte less than that round finished, so that the
        // rounds that finish at the same size are passed over. None: three times the full-size file.
        std::optional<std::size_t> round;
    };
    const Case cases[] = {
        {"noise, a logo", test::PatternBitmap(120, 90, 4), ".jpg", {}, false, 2},
        {"noise, a logo, fitted into 90x90", test::PatternBitmap(120, 90, 4), ".jpg", TSize{90, 90}, false, 1},
        {"photo, text", photo, ".jpg", {}, true, 6},
        {"photo, text, fitted into 120x120", photo, ".jpg", TSize{120, 120}, true, 8},
        {"photo, text, fits as it is", photo, ".jpg", {}, true, {}},
        {"photo to PNG, a logo", photo, ".png", {}, false, 10},
        {"gradient to BMP, text, fits as it is", test::GradientBitmap(123, 77), ".bmp", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap32 source = UseSource(c.picture);
        const auto stamp = c.text ? std::function(stampText) : stampLogo;
        std::size_t budget = EncodedAs(source, c.extension).size() * 3;
        if (c.round) {
            const std::vector<TPlainRound> rounds = AllPlainRounds(source, c.extension);
            const TPlainRound& round = rounds.at(*c.round);
            budget = round.File.size();
            if (c.fit) {
                const TSize finished = FitWithin(round.Size, *c.fit);
                TBitmap32 picture = test::ReferenceResample(source, finished.Width, finished.Height);
                stamp(picture);
                budget = EncodedAs(picture, c.extension).size() - 1;
            }
        }
        const TPlainFinishedJob expected = PlainFinishedJob(source, budget, c.extension, c.fit, stamp);
        ASSERT_TRUE(expected.File) << "a case where some size fits";
        EXPECT_EQ(expected.LaterRounds > 0, c.round.has_value()) << "the case goes on after the rounds, or not";

        TImageProcessor job;
        Configure(job, budget, c.extension);
        job.SetWatermarkEnabled(true);
        if (c.text) {
            job.SetWatermarkKind(wkText);
            job.SetWatermarkText("licytex");
            job.SetFontName(font.Family);
            job.SetFontSize(font.SizePoints);
            job.SetTextColor(kRed);
            job.SetWatermarkLocation(wlBottomRight);
        } else {
            job.SetWatermarkKind(wkLogo);
            job.SetLogoFile(logoFile);
            job.SetLogoAlpha(255);
            job.SetWatermarkLocation(wlTopLeft);
        }
        if (c.fit) {
            job.SetRescaleToFit(true);
            job.SetMaxSize(c.fit->Width, c.fit->Height);
        }
        job.Execute();
        EXPECT_EQ(job.ResultWidth(), expected.Size.Width);
        EXPECT_EQ(job.ResultHeight(), expected.Size.Height);
        EXPECT_EQ(Written(c.extension), *expected.File);
        EXPECT_LE(Written(c.extension).size(), budget);
    }
}

}  // namespace
}  // namespace licytex
