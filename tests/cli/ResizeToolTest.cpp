#include "engine/FileIO.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace licytex {
namespace {

using ::testing::HasSubstr;

// Runs the built licytex-resize with the arguments (already quoted for the shell).
test::TToolRun RunResize(const std::string& arguments)
{
    return test::RunTool(std::string(LICYTEX_RESIZE_BINARY) + " " + arguments + " 2>&1");
}

std::string Text(const test::TToolRun& run) { return {run.Output.begin(), run.Output.end()}; }

std::string Quoted(const std::string& text) { return test::ShellQuoted(text); }

TEST(ResizeTool, ConvertsEveryFileAndLogsEachOutcome)
{
    test::TTempDir folder;
    const std::string photo = folder.File("Moja Nokia.bmp");
    test::WritePicture(test::PatternBitmap(300, 200), photo);
    const std::string missing = folder.File("brak.jpg");
    const std::string out = folder.File("wyniki");

    const test::TToolRun run = RunResize("--target-bytes 1000000 --type jpg --naming keep --fit 100x100 -o " +
                                         Quoted(out) + " " + Quoted(photo) + " " + Quoted(missing));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(Text(run), "Konwersja: Moja Nokia.bmp...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 100x67\n\n"
                         "Konwersja: brak.jpg...\n"
                         "Błąd:Plik źródłowy nie został znaleziony.\n" +
                             missing + "\n\n");
    EXPECT_TRUE(FileExists(out + "/Moja Nokia.jpg"));
    EXPECT_EQ(RunResize("--naming keep --no-fit -o " + Quoted(out) + " " + Quoted(photo)).ExitStatus, 0);
}

TEST(ResizeTool, WatermarkOptionsReachTheJob)
{
    test::TTempDir folder;
    const std::string photo = folder.File("rower.bmp");
    TBitmap32 black(60, 40);
    black.Clear(0xFF000000);
    test::WritePicture(black, photo);
    const std::string missingLogo = folder.File("brak-logo.png");
    const test::TToolRun logo = RunResize("--logo " + Quoted(missingLogo) + " " + Quoted(photo));
    EXPECT_EQ(logo.ExitStatus, 1);
    EXPECT_THAT(Text(logo), HasSubstr("Błąd:Plik znaku wodnego nie został znaleziony.\n" + missingLogo));

    const std::string out = folder.File("out");
    ASSERT_EQ(RunResize("--text X --font-size 30 --color FFFFFF --location bottom-right --naming keep --no-fit -o " +
                        Quoted(out) + " " + Quoted(photo))
                  .ExitStatus,
              0);
    TBitmap32 written;
    FileFormatList().LoadRaster(out + "/rower.bmp", written);
    bool markedTopLeft = false, markedBottomRight = false;
    for (int y = 0; y < written.Height(); ++y)
        for (int x = 0; x < written.Width(); ++x) {
            const bool marked = written.Pixel(x, y) != 0xFF000000u;
            markedTopLeft |= marked && x < 20 && y < 15;
            markedBottomRight |= marked && x >= 30 && y >= 20;
        }
    EXPECT_FALSE(markedTopLeft);
    EXPECT_TRUE(markedBottomRight);
}

TEST(ResizeTool, DefaultNamingNumbersTheFilesAndDatesThem)
{
    test::TTempDir folder;
    const std::string photo = folder.File("rower.png");
    test::WritePicture(test::PatternBitmap(20, 10), photo);
    ASSERT_EQ(RunResize(Quoted(photo)).ExitStatus, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("rower.png", ::testing::MatchesRegex(R"(1\.[0-9-]{10}\.png)")));
}

TEST(ResizeTool, HelpFormatsAndUsageErrors)
{
    const test::TToolRun help = RunResize("--help");
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_THAT(Text(help), HasSubstr("--target-bytes"));

    const test::TToolRun formats = RunResize("--list-formats");
    EXPECT_EQ(formats.ExitStatus, 0);
    EXPECT_THAT(Text(formats), ::testing::StartsWith("bmp\tWindows bitmaps\nico\tWindows icons\n"));

    const test::TToolRun usage = RunResize("--size 75 x.jpg");
    EXPECT_EQ(usage.ExitStatus, 2);
    EXPECT_THAT(Text(usage), HasSubstr("--size"));
}

}  // namespace
}  // namespace licytex
