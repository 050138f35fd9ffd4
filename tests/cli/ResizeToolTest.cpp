/*
 * Runs the built command-line converter as a process of its own and judges it by what a user sees:
 * exit status, text and files. Most tests draw pictures into a temporary folder, call RunResize
 * and compare its merged output word for word, so a changed message has to be changed here too.
 * Status 0 stands for a run without failures, 1 for a failed picture or a lost log, 2 for a run
 * refused before it starts. TOutcomeRun holds a mixed set of pictures for the tests that compare a
 * dry run with the real one after it, through DryRunLog.
 */
#include "batch/TargetName.h"
#include "cli/MemoryBudget.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace licytex {
namespace {

using ::testing::HasSubstr;

// Runs the built licytex-resize with the arguments (already quoted for the shell), after the
// environment's assignments if any.
test::TToolRun RunResize(const std::string& arguments, const std::string& environment = "")
{
    // The assignments stand before the command, so they hold for this one process and leave the
    // tests' own environment alone. Standard error joins standard output, which lets a test see
    // warnings, refusals and the log in one text.
    return test::RunTool(environment + " " + LICYTEX_RESIZE_BINARY + " " + arguments + " 2>&1");
}

std::string Text(const test::TToolRun& run) { return {run.Output.begin(), run.Output.end()}; }

std::string Quoted(const std::string& text) { return test::ShellQuoted(text); }

// A dry run's output: what the real run logs, then the line on standard error that nothing was written.
std::string DryRunLog(const test::TToolRun& run)
{
    // Since RunResize merges both streams, the closing line is the end of the text and can be cut
    // off there. A failed EXPECT_TRUE does not return, so the condition is asked again: with a
    // text shorter than the line, the subtraction would wrap around and erase would throw.
    std::string text = Text(run);
    const std::string said = "Próba: nic nie zapisano.\n";
    EXPECT_TRUE(text.ends_with(said)) << text;
    if (text.ends_with(said))
        text.erase(text.size() - said.size());
    return text;
}

// Every file of the folder by name, with its bytes.
std::map<std::string, TByteStream> FilesIn(const std::filesystem::path& folder)
{
    // The map sorts by name, so two folders compare equal whatever order the directory is read in.
    // Subfolders are not entered, and a folder that does not exist makes the iterator throw.
    std::map<std::string, TByteStream> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    return files;
}

// The names of the "Konwersja: NAME..." lines, in the order logged.
std::vector<std::string> LoggedNames(const std::string& log)
{
    // The dot does not match a line break, so a match stays within one line: "Konwersja: c.png..."
    // gives "c.png". The closing "Konwersja zakończona." lines have no colon after the first word
    // and are passed over.
    const std::regex started("Konwersja: (.*)\\.\\.\\.");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), started); match != std::sregex_iterator(); ++match)
        names.push_back((*match)[1]);
    return names;
}

TEST(ResizeTool, ConvertsEveryFileAndLogsEachOutcome)
{
    test::TTempDir folder;
    const std::string photo = folder.File("Moja Nokia.bmp");
    test::WritePicture(test::PatternBitmap(300, 200), photo);
    const std::string missing = folder.File("brak.jpg");
    const std::string out = folder.File("wyniki");

    // The limit of 1000000 bytes is far above what a 100x100 JPEG takes, so the size comes from
    // the fit alone: 300x200 scaled by a third is 100x66.7, rounded to 100x67. The missing second
    // file makes the status 1 but does not take the first one's result away.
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
    // On an opaque black picture, a pixel of another colour in the result must come from the mark.
    // The output stays a bitmap, without JPEG noise that would also change pixels.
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
            // The two boxes leave a band between them unjudged, so the exact extent of the letter
            // does not matter. On the 60x40 picture the mark has to reach x 30 to 59 and y 20 to
            // 39, and must stay out of x 0 to 19 and y 0 to 14.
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

TEST(ResizeTool, TypesThatAreOnlyReadAreWrittenAsJpegs)
{
    test::TTempDir folder;
    const std::pair<const char*, const char*> photos[] = {
        {"heic/turned.heic", "IMG_0001.HEIC"}, {"webp/alpha.webp", "z sieci.webp"}, {"avif/photo.avif", "obraz.avif"},
        {"gif/plain.gif", "animacja.GIF"},     {"ani/plain.ani", "kursor.ani"},
    };
    std::string files;
    for (const auto& [fixture, name] : photos) {
        std::filesystem::copy_file(test::DataFile(fixture), folder.File(name));
        files += " " + Quoted(folder.File(name));
    }
    const std::string out = folder.File("wyniki");
    const test::TToolRun run = RunResize("--naming keep --no-fit -o " + Quoted(out) + files);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(Text(run), "Konwersja: IMG_0001.HEIC...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 29x43\n\n"
                         "Konwersja: z sieci.webp...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 43x29\n\n"
                         "Konwersja: obraz.avif...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 43x29\n\n"
                         "Konwersja: animacja.GIF...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 7x11\n\n"
                         "Konwersja: kursor.ani...\n"
                         "Konwersja zakończona. Atrybuty nowego pliku to 3x1\n\n");
    std::vector<std::string> written;
    for (const auto& [name, bytes] : FilesIn(out)) {
        written.push_back(name);
        EXPECT_EQ(FileFormatList().FindFormatClass(name)->Name, "TJPEGImage");
        // The new name alone would not show that the content changed type, so the first two bytes
        // are compared with the JPEG start-of-image marker. The size is asked first, so a shorter
        // file fails instead of being read past its end.
        EXPECT_TRUE(bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) << name << " holds a JPEG";
    }
    EXPECT_EQ(written,
              (std::vector<std::string>{"IMG_0001.jpg", "animacja.jpg", "kursor.jpg", "obraz.jpg", "z sieci.jpg"}));
}

// When the file system last changed the file's inode: for a file renamed into place, when it was committed.
std::int64_t ChangedNanoseconds(const std::string& path)
{
    // Unlike the modification time, the change time cannot be set by a program to a value of its
    // choice. If stat fails, info is still zeroed and the result is 0, after the expectation has
    // reported the path.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

// However many pictures are worked out at a time, the files are written in list order, so that a picture done
// early waits for a slow one before it, and the files and the log are those of a run one picture at a time.
TEST(ResizeTool, ParallelRunsWriteTheFilesAndLogOfARunInListOrder)
{
    test::TTempDir folder;
    // The first picture has 4320000 pixels and the next 60000, so with several jobs the later ones
    // are likely to be ready long before the one they must be written after.
    const std::pair<std::string, TBitmap32> pictures[] = {
        {"wolne.bmp", test::PatternBitmap(2400, 1800, 1)}, {"c.png", test::PatternBitmap(300, 200, 2)},
        {"b.bmp", test::PatternBitmap(120, 90, 3)},        {"d.bmp", test::PatternBitmap(50, 40, 4)},
        {"e.png", test::PatternBitmap(200, 260, 5)},
    };
    std::string files;
    for (const auto& [name, picture] : pictures) {
        test::WritePicture(picture, folder.File(name));
        files += " " + Quoted(folder.File(name));
        if (name == "b.bmp")
            files += " " + Quoted(folder.File("brak.bmp"));
    }
    const auto runWithJobs = [&](int jobs) {
        const std::string out = folder.File("out" + std::to_string(jobs));
        const test::TToolRun run =
            RunResize("--jobs " + std::to_string(jobs) +
                      " --type jpg --naming keep --target-bytes 6000 --fit 150x150 -o " + Quoted(out) + files);
        EXPECT_EQ(run.ExitStatus, 1) << jobs;
        return std::make_pair(Text(run), FilesIn(out));
    };

    const auto [sequentialLog, sequentialFiles] = runWithJobs(1);
    EXPECT_THAT(LoggedNames(sequentialLog),
                ::testing::ElementsAre("wolne.bmp", "c.png", "b.bmp", "brak.bmp", "d.bmp", "e.png"));
    EXPECT_THAT(sequentialLog, HasSubstr("Konwersja: brak.bmp...\nBłąd:Plik źródłowy nie został znaleziony.\n" +
                                         folder.File("brak.bmp") + "\n\nKonwersja: d.bmp..."));
    EXPECT_EQ(sequentialFiles.size(), 5u);
    for (const int jobs : {2, 4}) {
        const auto [log, files] = runWithJobs(jobs);
        EXPECT_EQ(log, sequentialLog) << jobs;
        EXPECT_TRUE(files == sequentialFiles) << jobs;
        std::int64_t previous = 0;
        for (const char* name : {"wolne.jpg", "c.jpg", "b.jpg", "d.jpg", "e.jpg"}) {
            const std::int64_t committed = ChangedNanoseconds(folder.File("out" + std::to_string(jobs) + "/" + name));
            // Equal times are allowed, since two files can be committed within one tick of the
            // file system's clock. The names follow the command line, not the sorted order of
            // FilesIn.
            EXPECT_GE(committed, previous) << name << " was written before the picture above it, with " << jobs;
            previous = committed;
        }
    }
}

// A run where a file would be written over another picture's source, or two pictures into one file, would
// depend on its order: it is refused before any file is touched, in a dry run too.
TEST(ResizeTool, ARunWhoseFilesClashIsRefusedBeforeAnyFileIsTouched)
{
    test::TTempDir folder;
    // This is the name the default naming gives to picture 1 as a JPEG today. In the second case
    // x.jpg stands first, so its result would land on the second source, which has that very name.
    const std::string dated = "1." + TodayAsIsoDate() + ".jpg";
    for (const std::string& name : std::vector<std::string>{"a.jpg", "a.png", "x.jpg", dated, "d1/m.jpg", "d2/m.jpg"}) {
        std::filesystem::create_directories(std::filesystem::path(folder.File(name)).parent_path());
        test::WritePicture(test::PatternBitmap(200, 150), folder.File(name));
    }
    const std::string out = folder.File("out");
    const std::pair<std::string, std::string> cases[] = {
        {"--naming keep --type png " + Quoted(folder.File("a.jpg")) + " " + Quoted(folder.File("a.png")),
         "Obraz 1 (a.jpg) zastąpiłby plik źródłowy obrazu 2 (a.png): " + folder.File("a.png")},
        {Quoted(folder.File("x.jpg")) + " " + Quoted(folder.File(dated)),
         "Obraz 1 (x.jpg) zastąpiłby plik źródłowy obrazu 2 (" + dated + "): " + folder.File(dated)},
        {"--naming keep -o " + Quoted(out) + " " + Quoted(folder.File("d1/m.jpg")) + " " +
             Quoted(folder.File("d2/m.jpg")),
         "Obrazy 1 (m.jpg) i 2 (m.jpg) zostałyby zapisane do tego samego pliku: " + out + "/m.jpg"},
    };
    std::map<std::string, TByteStream> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file())
            before[entry.path().string()] = ReadWholeFile(entry.path().string());
    for (const auto& [arguments, clash] : cases)
        for (const std::string dryRun : {"", "--dry-run "}) {
            const test::TToolRun run = RunResize(dryRun + arguments);
            EXPECT_EQ(run.ExitStatus, 2) << dryRun << arguments;
            EXPECT_THAT(Text(run), ::testing::StartsWith("licytex-resize: Konwersja nie rozpoczęła się: pliki "
                                                         "wynikowe zastąpiłyby pliki, które ta konwersja czyta lub "
                                                         "zapisuje."));
            EXPECT_THAT(Text(run), HasSubstr("\nlicytex-resize: " + clash + "\n")) << dryRun << arguments;
        }
    // Only regular files went into before, while after also lists folders, with empty bytes: six
    // pictures against those six plus d1 and d2. An output folder left by a refused run would
    // therefore change the count.
    std::map<std::string, TByteStream> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        after[entry.path().string()] = entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : TByteStream{};
    // A picture that vanished comes back from after[path] as empty bytes and fails the comparison.
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(after[path], bytes) << path;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(after.size(), before.size() + 2) << "only the folders d1 and d2 besides the pictures";
}

// Under a budget that holds one large picture, the large ones convert one at a time and smaller ones
// side by side; under one smaller than every picture, each converts alone. Neither changes a file or
// the log.
TEST(ResizeTool, AMemoryBudgetChangesNeitherFilesNorLog)
{
    test::TTempDir folder;
    // The smallest raster, 500x520 at four bytes a pixel, takes 1040000 bytes, so each of these
    // exceeds a budget of 1 MB. Smaller pictures here might no longer run alone under --memory 1.
    const std::pair<std::string, TBitmap32> pictures[] = {
        {"duze.bmp", test::PatternBitmap(1500, 1000, 1)}, {"male.png", test::PatternBitmap(600, 450, 2)},
        {"duze.jpg", test::PatternBitmap(1200, 1100, 3)}, {"srednie.bmp", test::PatternBitmap(900, 700, 4)},
        {"male.jpg", test::PatternBitmap(500, 520, 5)},
    };
    std::string files = " " + Quoted(folder.File("brak.bmp"));
    for (const auto& [name, picture] : pictures) {
        test::WritePicture(picture, folder.File(name));
        files += " " + Quoted(folder.File(name));
    }
    const auto run = [&](const std::string& options) {
        const std::string out = folder.File("out " + options);
        // Numbered names are needed here: with --naming keep and --type jpg, duze.bmp and duze.jpg
        // would both become duze.jpg and the run would be refused. With the missing file first in
        // the list, they become 2.duze.jpg and 4.duze.jpg.
        const test::TToolRun run =
            RunResize(options + " --type jpg --naming original --target-bytes 20000 -o " + Quoted(out) + files);
        EXPECT_EQ(run.ExitStatus, 1) << options;
        return std::make_pair(Text(run), FilesIn(out));
    };

    const auto [sequentialLog, sequentialFiles] = run("-j 1");
    EXPECT_EQ(sequentialFiles.size(), 5u);
    // The integer division drops the rest, and the added 1 keeps the budget from falling below the
    // need of the largest picture: 12300000 bytes, say, would give 13.
    const std::string oneLargePicture = std::to_string(MemoryNeed(1500, 1000) / 1000000 + 1);
    // Every picture needs more than 1 MB: at least its own raster.
    for (const std::string& options : {"-j 4 --memory " + oneLargePicture, std::string("-j 4 --memory 1")}) {
        const auto [log, files] = run(options);
        EXPECT_EQ(log, sequentialLog) << options;
        EXPECT_TRUE(files == sequentialFiles) << options;
    }
}

TEST(ResizeTool, SettingsComeFromTheWizardsFileOrTheFirstStart)
{
    test::TTempDir folder;
    const std::string photo = folder.File("rower.bmp");
    test::WritePicture(test::PatternBitmap(300, 200), photo);
    const std::string out = folder.File("wyniki");
    std::filesystem::create_directories(folder.Path() / "config/LicytexResizer");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the tool starts. X and Y of 60 turn 300x200 into 60x40, and the output keys lead to
    // the unchanged name in the chosen folder.
    std::ofstream(folder.File("config/LicytexResizer/LicytexResizer.ini"))
        << "[Output]\nDate=0\nNoChange=1\nOriginLocation=0\nOutputFolder=" << out << "\n[Rescale]\nX=60\nY=60\n";

    const test::TToolRun stored = RunResize("--settings --target-bytes 1000000 " + Quoted(photo),
                                            "XDG_CONFIG_HOME=" + Quoted(folder.File("config")));
    EXPECT_EQ(stored.ExitStatus, 0);
    EXPECT_EQ(Text(stored), "Konwersja: rower.bmp...\nKonwersja zakończona. Atrybuty nowego pliku to 60x40\n\n");
    EXPECT_TRUE(FileExists(out + "/rower.bmp"));

    // The test does not create the folder brak, so there are no settings to read. That is a
    // warning rather than a failure: the picture is converted with the defaults and the status
    // stays 0.
    const std::string missing = folder.File("brak/LicytexResizer/LicytexResizer.ini");
    const test::TToolRun firstStart =
        RunResize("--settings --naming keep --no-fit -o " + Quoted(out) + " " + Quoted(photo),
                  "XDG_CONFIG_HOME=" + Quoted(folder.File("brak")));
    EXPECT_EQ(firstStart.ExitStatus, 0);
    EXPECT_THAT(Text(firstStart), ::testing::StartsWith("licytex-resize: nie można odczytać pliku ustawień \"" +
                                                        missing + "\"; użyto ustawień domyślnych\nKonwersja: "));
}

TEST(ResizeTool, HelpFormatsAndUsageErrors)
{
    const test::TToolRun help = RunResize("--help");
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_THAT(Text(help), HasSubstr("--target-bytes"));

    const test::TToolRun formats = RunResize("--list-formats");
    EXPECT_EQ(formats.ExitStatus, 0);
    const std::string list = Text(formats);
    EXPECT_THAT(list, ::testing::StartsWith("bmp\tWindows bitmaps\nico (tylko odczyt)\tWindows icons\n"
                                            "wmf (tylko odczyt)\tWindows metafiles\n"));
    EXPECT_THAT(list, HasSubstr("\ntif\tPC TIF images\nfax (tylko odczyt)\tGFI fax images\n"
                                "eps (tylko odczyt)\tEncapsulated Postscript images\npcx\t"));
    EXPECT_THAT(list, ::testing::EndsWith("\npsp (tylko odczyt)\tPaintshop Pro images\n"
                                          "png\tPortable network graphic images\n"));
    // The pattern starts at a line break, so it cannot count the first line; that is bmp, which is
    // writable. It ends at the tab and leaves the next line break unread, so neighbours such as
    // ico and wmf both count. A format added to the list changes the total of 39, and also the 14
    // if it is read only.
    const std::regex readOnlyLine("\n[a-z]+ \\(tylko odczyt\\)\t");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 39);
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), readOnlyLine), std::sregex_iterator()), 14);

    const test::TToolRun usage = RunResize("--size 75 x.jpg");
    EXPECT_EQ(usage.ExitStatus, 2);
    EXPECT_THAT(Text(usage), HasSubstr("--size"));
}

TEST(ResizeTool, CustomNamesThatWouldLeaveTheFolderOrBreakLinesAreRefusedBeforeAnyFileIsTouched)
{
    test::TTempDir folder;
    const std::string photo = folder.File("photos/rower.bmp");
    std::filesystem::create_directories(folder.Path() / "photos");
    test::WritePicture(test::PatternBitmap(300, 200), photo);
    std::filesystem::create_directories(folder.Path() / "config/LicytexResizer");
    std::ofstream(folder.File("config/LicytexResizer/LicytexResizer.ini"))
        << "[Output]\nDate=0\nCustom=1\nCustomFileName=/../../other/holiday\n";
    const std::map<std::string, TByteStream> before = FilesIn(folder.Path() / "photos");

    const std::string leaves =
        " nie może zawierać znaku \"/\" ani być \".\" lub \"..\": plik trafiłby poza swój folder.";
    // In the third case the name contains a real line break, and the message shows it as a
    // backslash and an n. Printed as it is, the rest of the name would start a line of its own
    // that looks like a logged error.
    const std::pair<std::string, std::string> cases[] = {
        {"--naming custom --custom-name /../src -o " + Quoted(folder.File("out")), "\"/../src\"" + leaves},
        {"--settings", "\"/../../other/holiday\"" + leaves},
        {"--naming custom --custom-name " + Quoted("aukcja\nBłąd:"),
         "\"aukcja\\nBłąd:\" nie może zawierać znaków sterujących, takich jak koniec wiersza."},
    };
    for (const auto& [options, refusal] : cases) {
        const test::TToolRun run =
            RunResize(options + " " + Quoted(photo), "XDG_CONFIG_HOME=" + Quoted(folder.File("config")));
        EXPECT_EQ(run.ExitStatus, 2) << options;
        EXPECT_EQ(Text(run),
                  "licytex-resize: Własna nazwa plików " + refusal + "\nWięcej informacji: licytex-resize --help\n");
    }
    EXPECT_EQ(FilesIn(folder.Path() / "photos"), before);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out")));
}

// The pictures matter more than their log: a reader that stops reading, or a full device, ends
// neither the run nor any picture, but the exit status says the log was lost.
TEST(ResizeTool, ALostLogStopsNoPictureAndFailsTheRun)
{
    test::TTempDir folder;
    std::string files;
    for (int i = 1; i <= 6; ++i) {
        const std::string photo = folder.File("p" + std::to_string(i) + ".bmp");
        test::WritePicture(test::PatternBitmap(200, 150, i), photo);
        files += " " + Quoted(photo);
    }
    const std::string status = folder.File("status");
    const std::string tool = std::string(LICYTEX_RESIZE_BINARY) + " --naming keep --type jpg -j 1 -o ";
    // The status goes to a file because a pipeline reports the status of its last command, here
    // head, not of the tool. head leaves after one byte, so later writes meet a closed pipe, and
    // /dev/full refuses writes for lack of space.
    const std::pair<std::string, std::string> cases[] = {
        {"closed", "(" + tool + Quoted(folder.File("closed")) + files + "; echo $? >" + Quoted(status) +
                       ") | head -c 1 >/dev/null"},
        {"full", tool + Quoted(folder.File("full")) + files + " >/dev/full; echo $? >" + Quoted(status)},
    };
    for (const auto& [name, command] : cases) {
        test::RunTool("sh -c " + Quoted(command) + " 2>&1");
        // A tool ended by the broken pipe's signal would leave 141 here, 128 plus 13; 1 means that
        // it ran to its end and reported the loss.
        EXPECT_EQ(ReadWholeFile(status), (TByteStream{'1', '\n'})) << name;
        EXPECT_EQ(FilesIn(folder.Path() / name).size(), 6u) << name;
    }
}

// Ctrl-C, kill and a closed terminal may come at any moment, also while a file is being written: the run
// ends by that signal and leaves only whole pictures, each with its log lines out.
TEST(ResizeTool, AnInterruptedRunLeavesWholeFilesEachWithItsLog)
{
    test::TTempDir folder;
    const std::string log = folder.File("log.txt");
    std::vector<std::string> arguments = {LICYTEX_RESIZE_BINARY, "--naming", "keep", "--type", "png",
                                          "--target-bytes",      "60000",    "-j",   "2",      "-o",
                                          folder.File("out")};
    for (int i = 1; i <= 6; ++i) {
        arguments.push_back(folder.File("p" + std::to_string(i) + ".bmp"));
        test::WritePicture(test::PatternBitmap(900, 700, i), arguments.back());
    }
    // argv points into the strings of arguments, so that vector must not change from here on. The
    // closing null pointer marks the end of the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The tool is started without a shell, so the process id belongs to the tool itself and the
    // signal reaches it directly. The same actions serve each start, and O_TRUNC empties the log
    // so that it holds the lines of the current run.
    posix_spawn_file_actions_t toLog;
    posix_spawn_file_actions_init(&toLog);
    posix_spawn_file_actions_addopen(&toLog, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const auto& [signal, delayMs] : {std::pair(SIGINT, 150), std::pair(SIGTERM, 400), std::pair(SIGHUP, 700),
                                          std::pair(SIGINT, 1000), std::pair(SIGTERM, 1300)}) {
        // Files of the previous round would have no lines in the emptied log, so the folder has to
        // go first.
        std::filesystem::remove_all(folder.File("out"));
        pid_t tool = 0;
        ASSERT_EQ(posix_spawn(&tool, argv[0], &toLog, nullptr, argv.data(), environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(tool, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        if (WIFEXITED(status))
            continue;  // done before the signal came
        // Without WUNTRACED, waitpid returns only for an exited or killed process, so WTERMSIG is
        // valid here. Dying by the signal itself, rather than with an exit code, is what tells a
        // calling shell of the interruption.
        EXPECT_EQ(WTERMSIG(status), signal);
        // A signal that comes before the first picture is written may leave no output folder,
        // which is as good as an empty one.
        if (!std::filesystem::exists(folder.File("out")))
            continue;
        const TByteStream logged = ReadWholeFile(log);
        const std::string loggedText(logged.begin(), logged.end());
        // Whatever is in the folder has to load and to have its log lines, so a half-written or
        // temporary file left behind fails here. p3.png, for instance, needs "Konwersja:
        // p3.bmp..." followed by the completed line.
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("out"))) {
            const std::string when = " after signal " + std::to_string(signal) + " at " + std::to_string(delayMs);
            TBitmap32 written;
            EXPECT_NO_THROW(FileFormatList().LoadRaster(entry.path().string(), written)) << entry.path() << when;
            EXPECT_THAT(loggedText,
                        HasSubstr("Konwersja: " + entry.path().stem().string() + ".bmp...\nKonwersja zakończona."))
                << entry.path() << when;
        }
    }
    posix_spawn_file_actions_destroy(&toLog);
}

TEST(ResizeTool, TypesThatCannotBeWrittenAreUsageErrors)
{
    // The option is given in lower case and the message names the format in upper case. HEIC and
    // WebP are refused here, although sources of these types are converted to JPEG when no type is
    // asked for.
    for (const auto& [type, name] :
         {std::pair("eps", "EPS"), std::pair("ico", "ICO"), std::pair("heic", "HEIC"), std::pair("webp", "WEBP")}) {
        const test::TToolRun run = RunResize(std::string("--type ") + type + " x.jpg");
        EXPECT_EQ(run.ExitStatus, 2) << type;
        EXPECT_EQ(Text(run), std::string("licytex-resize: Format ") + name +
                                 " jest obsługiwany tylko do odczytu. Wybierz inny typ pliku wyjściowego.\n"
                                 "Więcej informacji: licytex-resize --help\n");
    }
}

// The pictures of a run whose outcomes differ: a new folder, a file in the source's folder, a failure, and a
// name that is not UTF-8.
struct TOutcomeRun {
    // folder comes before out, because members are initialised in order of declaration and out is
    // built from it. Neither nowy nor wyniki exists at first, so a real run has to make both.
    test::TTempDir folder;
    std::string out = folder.File("nowy/wyniki");
    std::string arguments;

    TOutcomeRun()
    {
        test::WritePicture(test::PatternBitmap(300, 200, 1), folder.File("rower.bmp"));
        // The literal is split after the byte EA, since a hexadecimal escape would otherwise take
        // in the c that follows.
        test::WritePicture(test::PatternBitmap(90, 140, 2), folder.File("zdj\xEA"
                                                                        "cie.png"));
        // The order fixes the numbers in the new names: the missing second picture still uses up
        // 2, so the written ones are 1 and 3.
        for (const char* name : {"rower.bmp", "brak.jpg",
                                 "zdj\xEA"
                                 "cie.png"})
            arguments += " " + Quoted(folder.File(name));
    }
    test::TToolRun Run(const std::string& options) const
    {
        return RunResize(options + " --type jpg --target-bytes 8000 -o " + Quoted(out) + arguments);
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            names.push_back(entry.path().string());
        return names;
    }
};

TEST(ResizeTool, ADryRunLogsWhatARealRunLogsAndTouchesNoFile)
{
    const TOutcomeRun pictures;
    const std::vector<std::string> before = pictures.FolderNames();
    // The dry run has to come first: after the real one the folders and files exist, and it would
    // meet another state.
    const test::TToolRun dry = pictures.Run("--dry-run");
    EXPECT_EQ(pictures.FolderNames(), before);  // not even the output folder

    const test::TToolRun real = pictures.Run("");
    EXPECT_EQ(dry.ExitStatus, 1);
    EXPECT_EQ(real.ExitStatus, 1);
    EXPECT_EQ(DryRunLog(dry), Text(real));
    EXPECT_EQ(FilesIn(pictures.out).size(), 2u);
}

// Ways the output folder can refuse files, each made in the pictures' folder.
struct TRefusingFolderCase {
    const char* Name;
    // Make runs before either tool run and may change out and arguments. It is a plain function
    // pointer, so the lambdas below cannot capture anything and get the pictures as a parameter.
    void (*Make)(TOutcomeRun& pictures);
};
// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the bytes of the struct.
void PrintTo(const TRefusingFolderCase& refusal, std::ostream* stream) { *stream << refusal.Name; }

class ADryRunMeetsWhatWritingMeets : public ::testing::TestWithParam<TRefusingFolderCase> {};

TEST_P(ADryRunMeetsWhatWritingMeets, InTheSameWords)
{
    // Permission cases are recognised by the start of their name. A new one whose name does not
    // begin with "Unwritable" would not be skipped for the superuser, who can write to the folder
    // anyway, and would fail.
    if (::geteuid() == 0 && std::string(GetParam().Name).starts_with("Unwritable"))
        GTEST_SKIP() << "permissions do not bind the superuser";
    TOutcomeRun pictures;
    GetParam().Make(pictures);
    const std::vector<std::string> before = pictures.FolderNames();
    // This naming gives 1.rower.jpg, without a date, which lets a case block a target whose name
    // it knows beforehand.
    const test::TToolRun dry = pictures.Run("--naming original --dry-run");
    EXPECT_EQ(pictures.FolderNames(), before);
    const test::TToolRun real = pictures.Run("--naming original");
    EXPECT_EQ(DryRunLog(dry), Text(real));
    EXPECT_EQ(dry.ExitStatus, real.ExitStatus);
    // Two runs that both succeed would also agree, so this makes sure that the case really led to
    // a refusal.
    EXPECT_THAT(Text(real), ::testing::HasSubstr("Błąd:Cannot create file"));
}

INSTANTIATE_TEST_SUITE_P(
    ResizeTool, ADryRunMeetsWhatWritingMeets,
    ::testing::Values(TRefusingFolderCase{"AFolderInTheTargetsPlace",
                                          [](TOutcomeRun& pictures) {
                                              // A folder cannot be replaced by a file, so the
                                              // first picture is refused while the folder around
                                              // it can still take others.
                                              std::filesystem::create_directories(pictures.out + "/1.rower.jpg");
                                          }},
                      TRefusingFolderCase{"AFileInTheFoldersPlace",
                                          [](TOutcomeRun& pictures) {
                                              std::ofstream(pictures.folder.File("plik")) << "x";
                                              pictures.out = pictures.folder.File("plik/wyniki");
                                          }},
                      TRefusingFolderCase{"UnwritableFolder",
                                          [](TOutcomeRun& pictures) {
                                              std::filesystem::create_directories(pictures.out);
                                              // Read and execute stay granted, so FolderNames can
                                              // still list the folder, but creating a file in it
                                              // fails.
                                              std::filesystem::permissions(pictures.out,
                                                                           std::filesystem::perms::owner_read |
                                                                               std::filesystem::perms::owner_exec);
                                          }},
                      TRefusingFolderCase{"UnwritableFolderAboveAMissingOne",
                                          [](TOutcomeRun& pictures) {
                                              std::filesystem::create_directories(pictures.folder.File("zamkniety"));
                                              std::filesystem::permissions(pictures.folder.File("zamkniety"),
                                                                           std::filesystem::perms::owner_read |
                                                                               std::filesystem::perms::owner_exec);
                                              pictures.out = pictures.folder.File("zamkniety/wyniki");
                                          }},
                      TRefusingFolderCase{"ANameTooLongInAFolderStillToBeMade",
                                          [](TOutcomeRun& pictures) {
                                              // "4." and 254 bytes: one more than a name may have.
                                              const std::string name = std::string(250, 'n') + ".bmp";
                                              // As a source the name has 254 bytes and can be
                                              // created, but as the fourth picture it becomes "4."
                                              // plus 250 letters plus ".jpg", 256 bytes against a
                                              // limit of 255.
                                              test::WritePicture(test::PatternBitmap(30, 20),
                                                                 pictures.folder.File(name));
                                              pictures.arguments += " " + Quoted(pictures.folder.File(name));
                                          }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ResizeTool, JsonGivesAnObjectPerPictureThatMatchesItsWrittenFile)
{
    const TOutcomeRun pictures;
    const test::TToolRun dry = pictures.Run("--json --dry-run");
    const test::TToolRun real = pictures.Run("--json");
    EXPECT_EQ(real.ExitStatus, 1);
    EXPECT_EQ(DryRunLog(dry), Text(real));

    std::vector<nlohmann::json> objects;
    std::istringstream lines(Text(real));
    for (std::string line; std::getline(lines, line);)
        ASSERT_NO_THROW(objects.push_back(nlohmann::json::parse(line))) << line;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]["source"], pictures.folder.File("rower.bmp"));
    EXPECT_EQ(objects[1]["source"], pictures.folder.File("brak.jpg"));
    // These are the words of the plain log without its "Błąd:" in front and the blank line after.
    // The line break is escaped within the JSON string, so the object still takes up one line.
    EXPECT_EQ(objects[1]["error"], "Plik źródłowy nie został znaleziony.\n" + pictures.folder.File("brak.jpg"));
    EXPECT_FALSE(objects[1].contains("bytes"));
    EXPECT_EQ(objects[2]["source"], pictures.folder.File("zdj\xEF\xBF\xBD"
                                                         "cie.png"));  // U+FFFD for the non-UTF-8 byte
    // The figures are checked against the file read back from disk, not against the log. 8000 is
    // the limit set in Run, and quality is absent because --best was not given.
    for (const std::size_t written : {0u, 2u}) {
        const nlohmann::json& object = objects[written];
        const std::string target = object["target"];
        EXPECT_THAT(target, ::testing::MatchesRegex(pictures.out + "/[13]\\.[0-9-]{10}\\.jpg"));
        TBitmap32 picture;
        FileFormatList().LoadRaster(target, picture);
        EXPECT_EQ(object["width"], picture.Width());
        EXPECT_EQ(object["height"], picture.Height());
        EXPECT_EQ(object["bytes"], std::filesystem::file_size(target));
        EXPECT_LE(object["bytes"], 8000);
        EXPECT_FALSE(object.contains("quality"));
    }
}

TEST(ResizeTool, TheBestPictureGivesItsQualityInTheLogAndTheJson)
{
    const TOutcomeRun pictures;
    const test::TToolRun dry = pictures.Run("--best --json --dry-run");
    const test::TToolRun real = pictures.Run("--best --json");
    EXPECT_EQ(DryRunLog(dry), Text(real));
    std::istringstream lines(Text(real));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const nlohmann::json object = nlohmann::json::parse(line);
    ASSERT_TRUE(object.contains("quality")) << line;
    EXPECT_GE(object["quality"], 40);
    EXPECT_LE(object["bytes"], 8000);
    EXPECT_EQ(object["bytes"], std::filesystem::file_size(std::string(object["target"])));

    // This run differs from the one before only in leaving out --json, so it has to arrive at the
    // same quality. The conversion to int gives std::to_string a plain number to print.
    const std::string log = Text(pictures.Run("--best"));
    EXPECT_THAT(log, HasSubstr(", jakość JPEG " + std::to_string(int(object["quality"]))));
}

}  // namespace
}  // namespace licytex
