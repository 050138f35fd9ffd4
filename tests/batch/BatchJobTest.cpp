/*
 * Checks the way from batch settings and a row to a written file and its log lines. The tests that
 * run a job work in a temporary folder of their own and call ConfigureProcessor before ExecuteJob,
 * because the first sets the paths and options that the second uses. Results are judged by output
 * path, file bytes, log text or error message. The date is passed in as text, so the expected
 * names do not depend on the day of the run.
 */
#include "batch/BatchJob.h"

#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace licytex {
namespace {

TEST(BatchJob, LogoLevelIsAPercentageOfOpacity)
{
    // The level is taken as a percentage of 255 and rounded to the nearest value: 1 gives 2.55 and
    // so 3, 10 gives 25.5 and so 26, 50 gives 127.5 and so 128. Cutting off the fraction would
    // give 2, 25 and 127.
    EXPECT_EQ(LogoAlphaOfLevel(1), 3);
    EXPECT_EQ(LogoAlphaOfLevel(10), 26);
    EXPECT_EQ(LogoAlphaOfLevel(50), 128);
    EXPECT_EQ(LogoAlphaOfLevel(100), 255);
}

TEST(BatchJob, LogLines)
{
    EXPECT_EQ(StartedLine("/foto/Moja Nokia.jpg"), "Konwersja: Moja Nokia.jpg...");
    // A file name may contain line breaks. Written out as escapes, they cannot make one name look
    // like two log lines.
    EXPECT_EQ(StartedLine("/foto/a\nKonwersja zakończona.\r\t\x1b\x7f.jpg"),
              "Konwersja: a\\nKonwersja zakończona.\\r\\t\\x1B\\x7F.jpg...");
    EXPECT_EQ(FailedLine("Plik źródłowy nie został znaleziony.\r\n/foto/a.jpg"),
              "Błąd:Plik źródłowy nie został znaleziony.\r\n/foto/a.jpg");
    // Bytes that are not UTF-8 are written out like control characters; a message keeps its line break.
    EXPECT_EQ(StartedLine("/foto/zdj\xEA"
                          "cie \xC3\xA9\xC3.jpg"),
              "Konwersja: zdj\\xEAcie é\\xC3.jpg...");
    // 0xFF never occurs in UTF-8 and C0 AF is an overlong form, so each of the three bytes is
    // escaped by itself.
    EXPECT_EQ(FailedLine("Plik źródłowy nie został znaleziony.\r\n/foto/\xFF\xC0\xAF.jpg"),
              "Błąd:Plik źródłowy nie został znaleziony.\r\n/foto/\\xFF\\xC0\\xAF.jpg");
    EXPECT_EQ(std::string(kPictureSeparatorLine), "\r");
}

// The settings reach the job exactly as a job set up by hand with the same values.
TEST(BatchJob, SetUpGivesTheSameFileAsAJobSetUpByHand)
{
    test::TTempDir folder;
    const std::string source = folder.File("photo.bmp");
    test::WritePicture(test::Opaque(test::PatternBitmap(300, 200)), source);
    const std::string logo = folder.File("logo.bmp");
    TBitmap32 logoPicture(40, 20);
    logoPicture.Clear(0xFF00FF00);
    logoPicture.Pixel(3, 3) = 0xFFFF0000;
    test::WritePicture(logoPicture, logo);

    // Text and logo values are both filled in on each pass, so only the kind decides which of them
    // is drawn.
    for (const TWatermarkKind kind : {wkText, wkLogo}) {
        TBatchSettings settings;
        settings.Naming = {TNamingScheme::Custom, false, folder.File("out"), "aukcja"};
        settings.OutputType = "png";
        settings.MaxWidth = 120;
        settings.MaxHeight = 500;
        settings.Watermark = {true,       kind, "Licytex ąę", "DejaVu Sans", 14,
                              0x00FF8000, logo, 77,           0x000000FF,    wlBottomRight};
        const TBatchRow row{source, 100000, true};
        TImageProcessor configured;
        ConfigureProcessor(configured, settings, row, 3, "2026-12-15");
        EXPECT_EQ(configured.OutputPath(), folder.File("out/3.aukcja.png"));
        ExecuteJob(configured, settings);
        const TByteStream written = ReadWholeFile(configured.OutputPath());
        // The width is the tighter limit: 120/300 is 0.4, and 200 times 0.4 gives 80, far below
        // the 500 allowed.
        EXPECT_EQ(FinishedLine(configured), "Konwersja zakończona. Atrybuty nowego pliku to 120x80");

        TImageProcessor byHand;
        byHand.SetSourceFile(source);
        // The .bmp ending does not last: the target extension set further down turns the output
        // into byhand.png, the file read at the end.
        byHand.SetTargetFile(folder.File("byhand.bmp"));
        byHand.SetWatermarkEnabled(true);
        byHand.SetLogoFile(logo);
        byHand.SetTargetSize(100000);
        byHand.SetMaxSize(120, 500);
        byHand.SetLogoAlpha(77);
        byHand.SetTransparentColor(0x000000FF);
        byHand.SetWatermarkKind(kind);
        byHand.SetWatermarkText("Licytex ąę");
        byHand.SetTextColor(0x00FF8000);
        byHand.SetFontName("DejaVu Sans");
        byHand.SetFontSize(14);
        byHand.SetWatermarkLocation(wlBottomRight);
        byHand.SetTargetExtension(".png");
        byHand.SetRescaleToFit(true);
        byHand.SetWatermarkBeforeResize(true);
        byHand.Execute();
        EXPECT_EQ(ReadWholeFile(folder.File("byhand.png")), written) << int(kind);
    }
}

TEST(BatchJob, APhotoOfAPhoneOrOfTheWebIsWrittenAsAJpegBesideItsSource)
{
    test::TTempDir folder;
    const std::string source = folder.File("IMG_0001.HEIC");
    std::filesystem::copy_file(test::DataFile("heic/photo.heic"), source);
    // Kept to show after all three conversions that the source still has the same bytes.
    const TByteStream sourceBytes = ReadWholeFile(source);
    const struct {
        TNamingScheme Scheme;
        const char* Name;
    } cases[] = {
        {TNamingScheme::OriginalFileName, "IMG_0001.jpg"},
        {TNamingScheme::Original, "1.IMG_0001.jpg"},
        {TNamingScheme::Date, "1.2026-12-15.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBatchSettings settings;
        // Everything but the scheme stays at its default, so this also covers the default folder
        // and output type for a HEIC source.
        settings.Naming.Scheme = c.Scheme;
        const TBatchRow row{source, 50000, false};
        TImageProcessor job;
        ConfigureProcessor(job, settings, row, 1, "2026-12-15");
        EXPECT_EQ(job.OutputPath(), folder.File(c.Name));
        EXPECT_FALSE(ReplacesSource(job, row));
        ExecuteJob(job, settings);
        // Decoding the result as a JPEG shows that the content was converted and not merely the
        // extension.
        EXPECT_EQ(ReadJpeg(ReadWholeFile(folder.File(c.Name))).Image.Width(), 43);
    }
    EXPECT_EQ(ReadWholeFile(source), sourceBytes);
}

// Name becomes the suffix of the test's name, so it must be unique and hold only characters
// googletest allows there. Error is compared as the whole message.
struct TDestinationCase {
    const char* Name;
    TNamingOptions Naming;
    const char* Error;
};
// Googletest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const TDestinationCase& destination, std::ostream* stream) { *stream << destination.Name; }

class DestinationWithoutAFolder : public ::testing::TestWithParam<TDestinationCase> {};

// Such a job fails before any work: the picture itself is never read.
TEST_P(DestinationWithoutAFolder, FailsBeforeWriting)
{
    test::TTempDir folder;
    const std::string source = folder.File("photo.bmp");
    // Text in place of a bitmap: if the job got as far as decoding it, a different error would
    // arrive and the comparison below would fail.
    std::ofstream(source) << "not a picture";
    TBatchSettings settings;
    settings.Naming = GetParam().Naming;
    TImageProcessor job;
    ConfigureProcessor(job, settings, {source, 50000, false}, 1, "2026-12-15");
    try {
        ExecuteJob(job, settings);
        // FAIL returns from the test without throwing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const EImageError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Error);
    }
    // The one entry is the source itself, so no output and no temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // An empty folder joined to the file name by a slash would point to the root of the file
    // system.
    EXPECT_FALSE(std::filesystem::exists("/photo.bmp"));
}

INSTANTIATE_TEST_SUITE_P(BatchJob, DestinationWithoutAFolder,
                         ::testing::Values(
                             TDestinationCase{
                                 "NoNamingScheme", {TNamingScheme::None, true, "", ""}, "Unable to create directory"},
                             TDestinationCase{"FolderLeftEmpty",
                                              {TNamingScheme::OriginalFileName, false, "", ""},
                                              "Nie podano folderu docelowego. Wpisz go w polu \"Zapisuj obrazy w "
                                              "folderze:\" albo zapisuj obrazy w folderze źródłowym."}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace licytex
