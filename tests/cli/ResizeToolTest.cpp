#include "engine/FileIO.h"
#include "engine/formats/FileFormatList.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace licytex {
namespace {

using ::testing::HasSubstr;

struct TToolRun {
    int exitCode;
    std::string output;
};

// Runs the built licytex-resize with the arguments (already quoted for the shell).
TToolRun RunTool(const std::string& arguments)
{
    const std::string command = std::string(LICYTEX_RESIZE_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void WritePicture(const TBitmap32& picture, const std::string& path)
{
    auto encoder = FileFormatList().NewEncoder(path);
    encoder->AssignRaster(picture);
    encoder->EncodeToFile(path);
}

TEST(ResizeTool, ConvertsEveryFileAndLogsEachOutcome)
{
    test::TTempDir folder;
    const std::string photo = folder.File("Moja Nokia.bmp");
    WritePicture(test::PatternBitmap(300, 200), photo);
    const std::string missing = folder.File("brak.jpg");
    const std::string out = folder.File("wyniki");

    const TToolRun run = RunTool("--target-bytes 1000000 --type jpg --naming keep --fit 100x100 -o " + Quoted(out) + " " +
                                 Quoted(photo) + " " + Quoted(missing));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Konwersja: Moja Nokia.bmp...\n"
                          "Konwersja zakończona. Atrybuty nowego pliku to 100x67\n\n"
                          "Konwersja: brak.jpg...\n"
                          "Błąd:Plik źródłowy nie został znaleziony.\n" + missing + "\n\n");
    EXPECT_TRUE(FileExists(out + "/Moja Nokia.jpg"));
    EXPECT_EQ(RunTool("--naming keep --no-fit -o " + Quoted(out) + " " + Quoted(photo)).exitCode, 0);
}

TEST(ResizeTool, DefaultNamingNumbersTheFilesAndDatesThem)
{
    test::TTempDir folder;
    const std::string photo = folder.File("rower.png");
    WritePicture(test::PatternBitmap(20, 10), photo);
    ASSERT_EQ(RunTool(Quoted(photo)).exitCode, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("rower.png", ::testing::MatchesRegex(R"(1\.[0-9-]{10}\.png)")));
}

TEST(ResizeTool, HelpFormatsAndUsageErrors)
{
    const TToolRun help = RunTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, HasSubstr("--target-bytes"));

    const TToolRun formats = RunTool("--list-formats");
    EXPECT_EQ(formats.exitCode, 0);
    EXPECT_THAT(formats.output, ::testing::StartsWith("bmp\tWindows bitmaps\nico\tWindows icons\n"));

    const TToolRun usage = RunTool("--size 75 x.jpg");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_THAT(usage.output, HasSubstr("--size"));
}

}  // namespace
}  // namespace licytex
