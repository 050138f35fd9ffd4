/*
 * Runs whole conversion jobs in a temporary folder and checks the size they report, the bytes they
 * write and the messages they fail with. A test writes a source picture, sets the job's source,
 * target, extension and byte budget, calls Execute and then reads the output back from disk. Most
 * budgets are computed from a known file size, so a test can tell which shrinking round must be
 * the last. The fixture gives each test its own folder; the orientation test at the end keeps its
 * own and compares two jobs with each other.
 */
#include "engine/job/ImageProcessor.h"
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "engine/resample/Lanczos.h"
#include "support/CodecTesting.h"
#include "support/OrientedJpeg.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string_view>
#include <sys/resource.h>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// 54 header bytes and four bytes a pixel, so rows need no padding and the size follows from the
// sides alone: 36x27 gives 54 + 4 * 972 = 3942 bytes.
std::size_t BmpSize(int width, int height) { return 54 + 4 * std::size_t(width) * std::size_t(height); }

// Takes the extension without its dot, unlike Configure and Output: "jpg" picks the encoder for
// the name "x.jpg".
TByteStream Encoded(const TBitmap32& picture, const std::string& extension)
{
    return test::Encode(*FileFormatList().NewEncoder("x." + extension), picture);
}

TBitmap32 Gradient(int width, int height)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Pixel(x, y) =
                Color32(std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), std::uint8_t((x + y) % 256));
    return picture;
}

TBitmap32 Load(const std::string& path)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(path, picture);
    return picture;
}

class ImageProcessorTest : public ::testing::Test {
protected:
    // A job converting source.bmp into out/result.<extension>.
    void Configure(TImageProcessor& job, std::int32_t targetSize, const std::string& extension = ".bmp")
    {
        job.SetSourceFile(source_);
        // The name says .bmp whatever the output type; the job puts the target extension in its
        // place, which is why Output builds the path from the extension. Nothing here creates
        // "out".
        job.SetTargetFile(folder_.File("out/result.bmp"));
        job.SetTargetExtension(extension);
        job.SetTargetSize(targetSize);
    }
    std::string Output(const std::string& extension = ".bmp") const { return folder_.File("out/result" + extension); }

    test::TTempDir folder_;
    // Initialised from folder_, so it has to stay declared after it.
    std::string source_ = folder_.File("source.bmp");
};

TEST_F(ImageProcessorTest, APictureWithinBudgetIsWrittenAtItsSizeWithTheMeasuredBytes)
{
    const TBitmap32 picture = test::PatternBitmap(31, 17);
    test::WritePicture(picture, source_);
    // Encoded from the picture as loaded back from the source file, since that is what the job
    // itself starts from.
    const TByteStream expected = Encoded(Load(source_), "jpg");
    // The first budget equals the file size, so a file of exactly the budget must count as
    // fitting; the spare 1000 bytes of the second must change nothing.
    for (const std::int32_t budget : {std::int32_t(expected.size()), std::int32_t(expected.size()) + 1000}) {
        TImageProcessor job;
        Configure(job, budget, ".jpg");
        job.Execute();
        EXPECT_EQ(job.ResultWidth(), 31);
        EXPECT_EQ(job.ResultHeight(), 17);
        EXPECT_EQ(ReadWholeFile(Output(".jpg")), expected);
    }
}

TEST_F(ImageProcessorTest, ShrinksFromTheFullSourceUntilTheEncodingIsNoLargerThanTheBudget)
{
    const TBitmap32 picture = test::PatternBitmap(3000, 2000);
    test::WritePicture(picture, source_);
    TImageProcessor exact;
    // Each round divides the sides by 1.1 and rounds: 3000x2000, 2727x1818, 2479x1653, 2254x1503.
    // The budget is the exact size of the last of these.
    Configure(exact, std::int32_t(BmpSize(2254, 1503)));  // reached after three rounds
    exact.Execute();
    EXPECT_EQ(exact.ResultWidth(), 2254);
    EXPECT_EQ(exact.ResultHeight(), 1503);

    // A single resampling straight from the full source. Had the job shrunk each round from the
    // round before, the pixels would have been filtered three times and would differ.
    TBitmap32 expected(2254, 1503);
    ResampleLanczos(picture, expected);
    EXPECT_EQ(Load(Output()), expected);

    // One byte under the 2254x1503 file forces one more round: 2254 / 1.1 = 2049.09 and 1503 / 1.1
    // = 1366.36, so 2049x1366.
    TImageProcessor oneByteLess;
    Configure(oneByteLess, std::int32_t(BmpSize(2254, 1503)) - 1);
    oneByteLess.Execute();
    EXPECT_EQ(oneByteLess.ResultWidth(), 2049);
    EXPECT_EQ(oneByteLess.ResultHeight(), 1366);
}

TEST_F(ImageProcessorTest, TheOutputTypeDecidesWhatIsMeasured)
{
    test::WritePicture(Gradient(600, 400), source_);
    const std::int32_t budget = std::int32_t(Encoded(Load(source_), "jpg").size() / 3);
    TImageProcessor job;
    Configure(job, budget, ".jpg");
    job.Execute();
    EXPECT_LT(job.ResultWidth(), 600);
    EXPECT_LE(ReadWholeFile(Output(".jpg")).size(), std::size_t(budget));
    // The round before the last one was still too large.
    TBitmap32 larger(int(std::nearbyint(job.ResultWidth() * 1.1)), int(std::nearbyint(job.ResultHeight() * 1.1)));
    // Multiplying by 1.1 undoes a shrinking step to within a pixel: 545x364 leads back to 600x400.
    // That picture has to be over the budget, or the job went a round too far.
    ResampleLanczos(Load(source_), larger);
    EXPECT_GT(Encoded(larger, "jpg").size(), std::size_t(budget));
}

TEST_F(ImageProcessorTest, RescaleToFitResamplesTheSourceToTheBoundOfTheFittedSize)
{
    test::WritePicture(test::PatternBitmap(1863, 1242), source_);
    TImageProcessor job;
    // 1863x1242 becomes 1694x1129 in that round. Fitting it into 800x600 is bound by the width:
    // 1129 * 800 / 1694 = 533.2, so the height is 533.
    Configure(job, std::int32_t(BmpSize(1694, 1129)));  // one shrinking round
    job.SetRescaleToFit(true);
    job.SetMaxSize(800, 600);
    job.Execute();
    EXPECT_EQ(job.ResultWidth(), 800);
    EXPECT_EQ(job.ResultHeight(), 533);
    // Resampled from the source and not from the 1694x1129 picture, as the job must do for the
    // pixels to match.
    TBitmap32 expected(800, 533);
    ResampleLanczos(Load(source_), expected);
    EXPECT_EQ(Load(Output()), expected);
}

TEST_F(ImageProcessorTest, APictureWrittenOntoItsOwnSourceReplacesIt)
{
    test::WritePicture(test::PatternBitmap(40, 30), source_);
    TImageProcessor job;
    job.SetSourceFile(source_);
    job.SetTargetFile(source_);
    job.SetTargetExtension(".bmp");
    // 40x30 takes 4854 bytes and the budget is 3942, so one round is needed. The changed size
    // shows that the source was really replaced.
    job.SetTargetSize(std::int32_t(BmpSize(36, 27)));
    job.Execute();
    EXPECT_EQ(ReadWholeFile(source_).size(), BmpSize(36, 27));
    // The folder holds the one picture and no leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

TEST_F(ImageProcessorTest, MissingOutputFoldersAreCreated)
{
    test::WritePicture(test::PatternBitmap(4, 4), source_);
    TImageProcessor job;
    job.SetSourceFile(source_);
    job.SetTargetFile(folder_.File("a/b/c/wynik.bmp"));
    job.SetTargetExtension(".tga");
    job.SetTargetSize(100000);
    job.Execute();
    EXPECT_TRUE(FileExists(folder_.File("a/b/c/wynik.tga")));
}

TEST_F(ImageProcessorTest, FailuresCarryTheirMessagesAndWriteNothing)
{
    test::WritePicture(test::PatternBitmap(4, 4), source_);
    struct Case {
        std::string source, target, extension, message;
        int resultWidth;  // the size is known once the picture is fitted, before the folder is made
    };
    const std::string missing = folder_.File("brak.jpg");
    // A type that cannot be written is refused before the source is decoded, so before it could fail.
    const std::string broken = folder_.File("zepsuty.bmp");
    // Starts with the BMP signature but holds no picture, so decoding it would fail with a message
    // other than the ones expected below.
    std::ofstream(broken) << "BM to nie obraz";
    const Case cases[] = {
        {missing, folder_.File("out/x.jpg"), ".jpg", "Plik źródłowy nie został znaleziony.\r\n" + missing, 0},
        {folder_.Path().string(), folder_.File("out/x.jpg"), ".jpg",
         "Źródło nie jest plikiem obrazu.\r\n" + folder_.Path().string(), 0},
        {source_, "wynik.bmp", ".bmp", "Unable to create directory", 4},
        {source_, "", ".bmp", "Unable to create directory", 4},
        {source_, folder_.File("out/x.bmp"), ".xyz", "Nieznany typ pliku wyjściowego: \".xyz\".", 0},
        {source_, folder_.File("out/x.bmp"), ".ico", "Cannot assign a TBitmap to a TIcon", 0},
        {broken, folder_.File("out/x.bmp"), ".ico", "Cannot assign a TBitmap to a TIcon", 0},
        {broken, folder_.File("out/x.bmp"), ".xyz", "Nieznany typ pliku wyjściowego: \".xyz\".", 0},
    };
    for (const Case& c : cases) {
        TImageProcessor job;
        job.SetSourceFile(c.source);
        job.SetTargetFile(c.target);
        job.SetTargetExtension(c.extension);
        job.SetTargetSize(100000);
        EXPECT_THAT([&] { job.Execute(); }, ThrowsMessage<EImageError>(StrEq(c.message))) << c.message;
        EXPECT_EQ(job.ResultWidth(), c.resultWidth);
        // The good source is 4x4 and the refused jobs report 0 for both sides, so one number
        // serves for width and height.
        EXPECT_EQ(job.ResultHeight(), c.resultWidth);
    }
    // Checked after all the cases: none of the failed jobs may have created the output folder.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("out")));
}

// No JPEG file has a side over 65 500 pixels: a wider picture is shrunk on to sizes that one can have.
TEST_F(ImageProcessorTest, APictureTooWideForAJpegFileGoesOnToTheShrinkingRounds)
{
    test::WritePicture(test::PatternBitmap(65600, 3), source_);
    TImageProcessor job;
    Configure(job, 1000000, ".jpg");
    job.Execute();
    // 65600 / 1.1 gives 59636, under the limit, while 3 / 1.1 = 2.73 rounds back to 3. It is the
    // side limit that calls for this round, not the budget.
    const TSize shrunk = ShrinkStep({65600, 3});
    EXPECT_EQ(job.ResultWidth(), shrunk.Width);
    EXPECT_EQ(job.ResultHeight(), shrunk.Height);
    EXPECT_EQ(Load(Output(".jpg")).Width(), shrunk.Width);
}

TEST_F(ImageProcessorTest, ABudgetNoPictureCanMeetEndsWithAnErrorInsteadOfLooping)
{
    test::WritePicture(test::PatternBitmap(300, 200), source_);
    TImageProcessor job;
    // Less than the 54 header bytes, so no size can fit. The rounds stop at 5x5 because 5 / 1.1 =
    // 4.55 rounds to 5 again and the size no longer changes.
    Configure(job, 50);
    EXPECT_THAT([&] { job.Execute(); },
                ThrowsMessage<EImageError>(
                    StrEq("Obrazu nie da się zmniejszyć do 50 bajtów: nawet przy rozmiarze 5x5 plik jest większy.")));
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(ImageProcessorTest, AFailedWriteLeavesTheOldFileIntact)
{
    test::WritePicture(test::PatternBitmap(640, 600), source_);
    std::filesystem::create_directories(folder_.File("out"));
    test::WritePicture(test::PatternBitmap(3, 3, 7), Output());
    const TByteStream before = ReadWholeFile(Output());

    // Let files grow to 1000 bytes only, so that writing the 1.5 MB result fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
    // process. Only the soft limit is lowered, so the process may raise it again afterwards.
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    rlimit limited = original;
    limited.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limited);
    TImageProcessor job;
    Configure(job, 100000000);
    // An EXPECT and not an ASSERT, so that a failure here still reaches the line restoring the
    // limit; later tests in this process need to write larger files.
    EXPECT_THAT([&] { job.Execute(); },
                ThrowsMessage<EImageError>(StrEq("Cannot create file " + Output() + ": plik za duży")));
    setrlimit(RLIMIT_FSIZE, &original);

    EXPECT_EQ(ReadWholeFile(Output()), before);
    // Only the old file is there: the half-written one must not stay behind beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.File("out")), {}), 1);
}

// The file written from source into folder/name.jpg within budget.
TByteStream Converted(const std::string& source, const test::TTempDir& folder, const std::string& name,
                      std::int32_t budget)
{
    TImageProcessor job;
    job.SetSourceFile(source);
    job.SetTargetFile(folder.File(name + ".jpg"));
    job.SetTargetExtension(".jpg");
    job.SetTargetSize(budget);
    job.Execute();
    return ReadWholeFile(job.OutputPath());
}

bool Holds(const TByteStream& file, std::string_view text)
{
    // The cast matters where char is signed: '\xFF' would be -1 there and never equal the byte
    // 255.
    return std::search(file.begin(), file.end(), text.begin(), text.end(),
                       [](std::uint8_t a, char b) { return a == std::uint8_t(b); }) != file.end();
}

// A photo stored on its side is converted from its upright picture, exactly as a picture that was never
// turned, and none of its metadata (the Exif block with its camera and GPS position) goes into the output.
TEST(ImageProcessorOrientation, EveryStoredOrientationIsWrittenUprightAndWithoutExif)
{
    test::TTempDir folder;
    for (unsigned value = 1; value <= 8; ++value) {
        const std::string name = std::to_string(value);
        TBitmap32 upright;
        FileFormatList().LoadRaster(test::OrientedFixture(value), upright);
        const std::string plain = folder.File(name + ".bmp");
        test::WritePicture(upright, plain);
        // Enough for the whole picture, and a budget that takes a few rounds of shrinking.
        for (const std::int32_t budget : {100000, 745}) {
            // Both budgets write to the same path, so the bytes are read back before the next run.
            // The "-plain" suffix keeps the second job's file apart from this one.
            const TByteStream converted = Converted(test::OrientedFixture(value), folder, name, budget);
            EXPECT_EQ(converted, Converted(plain, folder, name + "-plain", budget)) << value << ", " << budget;
            EXPECT_FALSE(Holds(converted, "Exif")) << value;
            EXPECT_FALSE(Holds(converted, "Licytex")) << value;
            EXPECT_FALSE(Holds(converted, "\xFF\xE1")) << value;  // no APP1 segment at all
            // The comparison above cannot show a picture left on its side, because the plain
            // source was loaded by the same LoadRaster and would lie on its side too. The sides of
            // the written picture can.
            const TBitmap32 written = ReadJpeg(converted).Image;
            EXPECT_GT(written.Width(), written.Height()) << value << ", " << budget;  // landscape, as it is shown
        }
    }
}

}  // namespace
}  // namespace licytex
