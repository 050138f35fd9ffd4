/*
 * Checks how ParseCliOptions turns a command line into TCliOptions, or throws EUsageError with a
 * message that says what is wrong. Parse supplies the program name, so each test lists just the
 * arguments a user would type. The tests go from defaults through single options to the way
 * options combine with a stored settings file. Some write such a file to a temporary folder, and
 * one starts child processes to try out memory limits.
 */
#include "cli/CliOptions.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace licytex {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// ParseCliOptions expects the layout of argv, with the program's name first. The arguments are
// taken by value, so the insertion does not alter the tables that the tests loop over.
TCliOptions Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "licytex-resize");
    return ParseCliOptions(arguments);
}

TEST(CliOptions, DefaultsAreThoseOfTheWizardsFirstStart)
{
    const TCliOptions options = Parse({"a.jpg", "b.png"});
    EXPECT_EQ(options.TargetBytes, 50000);
    EXPECT_FALSE(options.Settings.OutputType);
    EXPECT_EQ(options.Settings.MaxWidth, 400);
    EXPECT_EQ(options.Settings.MaxHeight, 400);
    EXPECT_TRUE(options.Settings.RescaleToFit);
    EXPECT_EQ(options.Settings.Naming.Scheme, TNamingScheme::Date);
    EXPECT_TRUE(options.Settings.Naming.SaveToSourceFolder);
    // Compared with the function and not with a number, because the count may differ between
    // machines.
    EXPECT_EQ(options.Jobs, DefaultJobCount());
    EXPECT_TRUE(options.Warnings.empty());
    EXPECT_EQ(options.Files, (std::vector<std::string>{"a.jpg", "b.png"}));
}

TEST(CliOptions, EveryOptionInLongAndShortForms)
{
    // Covers both ways to give a value, after = or as the next argument. The type loses its dot
    // and its capitals, so .JPG becomes jpg. After -- a name that starts with a dash is a file and
    // not an option.
    const TCliOptions options = Parse({"--target-bytes=12345", "--type", ".JPG", "--fit", "800x600", "-o", "wyniki",
                                       "--naming", "custom", "--custom-name=rower", "--", "-dziwna nazwa.bmp"});
    EXPECT_EQ(options.TargetBytes, 12345);
    EXPECT_EQ(options.Settings.OutputType, "jpg");
    EXPECT_EQ(options.Settings.MaxWidth, 800);
    EXPECT_EQ(options.Settings.MaxHeight, 600);
    // Giving a folder with -o also switches off saving next to the source.
    EXPECT_FALSE(options.Settings.Naming.SaveToSourceFolder);
    EXPECT_EQ(options.Settings.Naming.Folder, "wyniki");
    EXPECT_EQ(options.Settings.Naming.Scheme, TNamingScheme::Custom);
    EXPECT_EQ(options.Settings.Naming.CustomName, "rower");
    EXPECT_EQ(options.Files, (std::vector<std::string>{"-dziwna nazwa.bmp"}));
    // Options may stand between files, and the files keep their order. After -- even --d.jpg is
    // taken as a file.
    const TCliOptions mixed = Parse({"a.jpg", "-o", "wyniki", "b.jpg", "--no-fit", "c.jpg", "--", "--d.jpg"});
    EXPECT_EQ(mixed.Files, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "--d.jpg"}));
    EXPECT_EQ(mixed.Settings.Naming.Folder, "wyniki");

    // --size counts in thousands of bytes, so 200 gives 200000, while -t gives the bytes
    // themselves. Both set the same field, so the later one decides.
    EXPECT_EQ(Parse({"-s", "200", "x.jpg"}).TargetBytes, 200000);
    EXPECT_EQ(Parse({"--size=50", "-t", "7", "x.jpg"}).TargetBytes, 7);  // the last one wins
    EXPECT_FALSE(Parse({"--no-fit", "x.jpg"}).Settings.RescaleToFit);
    // --fit switches rescaling on again after --no-fit.
    EXPECT_TRUE(Parse({"--no-fit", "--fit", "10x20", "x.jpg"}).Settings.RescaleToFit);
    EXPECT_EQ(Parse({"--naming", "keep", "x.jpg"}).Settings.Naming.Scheme, TNamingScheme::OriginalFileName);
    EXPECT_EQ(Parse({"--naming", "original", "x.jpg"}).Settings.Naming.Scheme, TNamingScheme::Original);
    // These three need no file, whereas an empty command line is refused for lacking one.
    EXPECT_TRUE(Parse({"--list-formats"}).ListFormats);
    EXPECT_TRUE(Parse({"-h"}).ShowHelp);
    EXPECT_TRUE(Parse({"--version"}).ShowVersion);
}

TEST(CliOptions, WatermarkOptionsStartFromTheFirstStartLook)
{
    // The look has values from the start, but without a watermark option no picture is stamped:
    // WatermarkEveryFile is separate from the look.
    const TCliOptions plainOptions = Parse({"x.jpg"});
    EXPECT_FALSE(plainOptions.WatermarkEveryFile);
    const TWatermarkSettings& plain = plainOptions.Settings.Watermark;
    EXPECT_EQ(plain.Kind, wkText);
    EXPECT_EQ(plain.Text, "licytex");
    EXPECT_EQ(plain.FontName, "Arial");
    EXPECT_EQ(plain.FontSize, 10);
    EXPECT_EQ(plain.TextColor, 0x0000FFu);
    EXPECT_EQ(plain.Location, wlTopLeft);
    EXPECT_FALSE(plain.BeforeResize);
    EXPECT_FALSE(plain.KeyColor);

    const TCliOptions textOptions =
        Parse({"--text", "Sprzedam", "--font", "DejaVu Serif", "--font-size", "24", "--color", "#00FF80", "--location",
               "bottom-right", "--before-resize", "x.jpg"});
    // No --watermark was given, so the options that describe the text switch stamping on by
    // themselves.
    EXPECT_TRUE(textOptions.WatermarkEveryFile);
    const TWatermarkSettings& text = textOptions.Settings.Watermark;
    EXPECT_EQ(text.Text, "Sprzedam");
    EXPECT_EQ(text.FontName, "DejaVu Serif");
    EXPECT_EQ(text.FontSize, 24);
    // #00FF80 has red 00, green FF and blue 80. Stored in reverse order, this is 80, FF, 00.
    EXPECT_EQ(text.TextColor, 0x80FF00u);  // TColor keeps blue in its high byte
    EXPECT_EQ(text.Location, wlBottomRight);
    EXPECT_TRUE(text.BeforeResize);

    // --logo-alpha takes the alpha itself, up to 255, unlike Jasnosc in the settings file, which
    // is a level from 1 to 100. The key colour works without #, and a location may be a number as
    // well as a name.
    const TCliOptions logoOptions =
        Parse({"--logo", "logo.png", "--logo-alpha", "200", "--key-color", "ffffff", "--location", "4", "x.jpg"});
    EXPECT_TRUE(logoOptions.WatermarkEveryFile);
    const TWatermarkSettings& logo = logoOptions.Settings.Watermark;
    EXPECT_EQ(logo.Kind, wkLogo);
    EXPECT_EQ(logo.LogoFile, "logo.png");
    EXPECT_EQ(logo.LogoAlpha, 200);
    EXPECT_EQ(logo.KeyColor, 0xFFFFFFu);
    EXPECT_EQ(logo.Location, wlBottomCenter);
    EXPECT_TRUE(Parse({"--watermark", "x.jpg"}).WatermarkEveryFile);
}

TEST(CliOptions, UnusableCommandLinesSayWhatIsWrong)
{
    // Each text is a part of the message, matched with HasSubstr, so the wording around it may
    // change. --size refuses 75 although 50 and 200 pass, so it takes set values and not a range.
    // Formats that can only be read get a message of their own, apart from unknown types such as
    // gif. A bad value for -j is reported under --jobs, but a missing value under the spelling the
    // user typed. --best and --type clash in either order, so they have to be compared after all
    // arguments are read.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "nie podano żadnego pliku"},
        {{"--size", "75", "x.jpg"}, "--size: \"75\""},
        {{"--target-bytes", "0", "x.jpg"}, "--target-bytes: \"0\""},
        {{"--target-bytes", "12kB", "x.jpg"}, "--target-bytes: \"12kB\""},
        {{"--target-bytes", "99999999999", "x.jpg"}, "--target-bytes"},
        {{"--fit", "800", "x.jpg"}, "--fit: \"800\""},
        {{"--fit", "0x600", "x.jpg"}, "--fit"},
        {{"--type", "gif", "x.jpg"}, "nieznany typ pliku wyjściowego: \"gif\""},
        {{"--type", "eps", "x.jpg"},
         "Format EPS jest obsługiwany tylko do odczytu. Wybierz inny typ pliku wyjściowego."},
        {{"--type", ".ICO", "x.jpg"}, "Format ICO jest obsługiwany tylko do odczytu."},
        {{"--type=emf", "x.jpg"}, "Format EMF jest obsługiwany tylko do odczytu."},
        {{"--type", "heic", "x.heic"},
         "Format HEIC jest obsługiwany tylko do odczytu. Wybierz inny typ pliku wyjściowego."},
        {{"--type", ".WebP", "x.jpg"}, "Format WEBP jest obsługiwany tylko do odczytu."},
        {{"--type=heif", "x.jpg"}, "Format HEIF jest obsługiwany tylko do odczytu."},
        {{"--type=avif", "x.jpg"}, "Format AVIF jest obsługiwany tylko do odczytu."},
        {{"--naming", "random", "x.jpg"}, "--naming: \"random\""},
        {{"--output-dir="}, "--output-dir"},
        {{"--bogus", "x.jpg"}, "nieznana opcja: --bogus"},
        {{"-x", "x.jpg"}, "nieznana opcja: -x"},
        {{"x.jpg", "--type"}, "opcja --type wymaga wartości"},
        {{"--color", "red", "x.jpg"}, "--color: \"red\""},
        {{"--key-color", "FFFFFFF", "x.jpg"}, "--key-color"},
        {{"--logo-alpha", "256", "x.jpg"}, "--logo-alpha"},
        {{"--font-size", "5", "x.jpg"}, "--font-size"},
        {{"--location", "middle", "x.jpg"}, "--location: \"middle\""},
        {{"--jobs", "0", "x.jpg"}, "--jobs: \"0\""},
        {{"-j", "-1", "x.jpg"}, "--jobs: \"-1\""},
        {{"--jobs=dwa", "x.jpg"}, "--jobs: \"dwa\""},
        {{"-j2x", "x.jpg"}, "--jobs: \"2x\""},
        {{"--jobs", "257", "x.jpg"}, "--jobs: \"257\""},
        {{"x.jpg", "-j"}, "opcja -j wymaga wartości"},
        {{"--memory", "0", "x.jpg"}, "--memory: \"0\""},
        {{"--memory", "-300", "x.jpg"}, "--memory: \"-300\""},
        {{"--memory=dużo", "x.jpg"}, "--memory: \"dużo\""},
        {{"--memory", "1.5", "x.jpg"}, "--memory: \"1.5\""},
        {{"--memory", "2147483648", "x.jpg"}, "--memory: \"2147483648\""},
        {{"x.jpg", "--memory"}, "opcja --memory wymaga wartości"},
        {{"--settings=", "x.jpg"}, "--settings="},
        {{"--naming", "custom", "x.jpg"}, "--naming custom wymaga niepustej nazwy"},
        {{"--naming", "custom", "--custom-name", "/../src", "x.jpg"},
         "Własna nazwa plików \"/../src\" nie może zawierać znaku \"/\""},
        {{"--naming=custom", "--custom-name=..", "x.jpg"}, "Własna nazwa plików \"..\""},
        {{"--best", "--type", "png", "x.jpg"},
         "opcja --best działa tylko z plikami JPEG, a --type każe zapisywać pliki \"png\""},
        {{"--type=bmp", "x.jpg", "--best"}, "--best"},
        {{"--view-size", "99", "x.jpg"}, "--view-size: \"99\""},
    };
    // The expected text is also the label that tells the cases apart when one fails.
    for (const auto& [arguments, message] : cases)
        EXPECT_THAT([&] { Parse(arguments); }, ThrowsMessage<EUsageError>(HasSubstr(message))) << message;
}

// The best picture is asked for on the command line or kept in the wizard's file, which with another
// type leaves it to the steps, as the wizard shows it.
TEST(CliOptions, TheBestPictureIsForJpegFiles)
{
    EXPECT_EQ(Parse({"x.png"}).Settings.Fitting, TFitting::Steps);
    // JPEG counts as a JPEG type just as jpg does, so it goes together with --best.
    const TCliOptions best = Parse({"--best", "--view-size", "1200", "--type", "JPEG", "x.png"});
    EXPECT_EQ(best.Settings.Fitting, TFitting::BestPicture);
    EXPECT_EQ(best.Settings.ViewSize, 1200);
    // Without --type there is no conflict, although the source here is a PNG: the check concerns a
    // chosen type and not the names of the files.
    EXPECT_EQ(Parse({"--best", "x.png"}).Settings.Fitting, TFitting::BestPicture);

    test::TTempDir folder;
    const std::string file = folder.File("ustawienia.ini");
    // The file asks for the best picture but also for type 38, which is png.
    std::ofstream(file) << "[Output]\nChangeExt=1\nExtenstion=38\n[Fitting]\nBestPicture=1\nViewSize=450\n";
    // The same mix on the command line is an error, but from a file it falls back to Steps without
    // an exception. ViewSize is kept.
    const TCliOptions stored = Parse({"--settings=" + file, "x.jpg"});
    EXPECT_EQ(stored.Settings.Fitting, TFitting::Steps);
    EXPECT_EQ(stored.Settings.ViewSize, 450);
    // With jpg given on top, the stored wish applies again. The fallback to Steps therefore has to
    // be decided after the options are applied; decided while reading the file, it would lose the
    // wish.
    EXPECT_EQ(Parse({"--settings=" + file, "--type", "jpg", "x.jpg"}).Settings.Fitting, TFitting::BestPicture);
}

TEST(CliOptions, JobsCountWorkers)
{
    EXPECT_GE(DefaultJobCount(), 1);
    // The number may be attached to -j. 256 is the largest count taken, as 257 is among the
    // refused command lines, and a repeated option replaces the earlier value.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"-j", "3", "x.jpg"}, 3},
        {{"-j1", "x.jpg"}, 1},
        {{"--jobs=256", "x.jpg"}, 256},
        {{"--jobs", "4", "--jobs", "2", "x.jpg"}, 2},
    };
    for (const auto& [arguments, jobs] : cases)
        EXPECT_EQ(Parse(arguments).Jobs, jobs) << arguments.front();
}

TEST(CliOptions, MemoryIsGivenInMegabytes)
{
    EXPECT_GE(DefaultMemoryBytes(), 1000000u);
    // A megabyte is 1000000 bytes here, so 300 gives 300000000. The largest number taken,
    // 2147483647, gives 2147483647000000 bytes, which needs 64-bit arithmetic.
    const std::pair<std::vector<std::string>, std::uint64_t> cases[] = {
        {{"x.jpg"}, DefaultMemoryBytes()},
        {{"--memory", "300", "x.jpg"}, 300000000},
        {{"--memory=1", "x.jpg"}, 1000000},
        {{"--memory", "2147483647", "x.jpg"}, 2147483647000000},
        {{"--memory", "8000", "--memory", "500", "x.jpg"}, 500000000},
    };
    for (const auto& [arguments, bytes] : cases)
        EXPECT_EQ(Parse(arguments).MemoryBytes, bytes) << arguments.front();
}

// Under ulimit -v or -d, more pictures at a time must not fail where fewer would succeed.
TEST(CliOptions, TheDefaultMemoryIsHalfOfAProcessLimitBelowThePhysicalMemory)
{
    // Address space and data size are separate limits, and each is tried in a child of its own.
    for (const int limit : {RLIMIT_AS, RLIMIT_DATA}) {
        // Lowering a limit affects the whole process, so it is done in a child and the other tests
        // keep theirs. The child inherits this process's memory, so a default remembered from an
        // earlier call would carry over and fail the check; the limit has to be read anew.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child takes no new memory once its limit is lowered.
            rlimit lowered{};
            ::getrlimit(limit, &lowered);
            // Lowers the soft limit and leaves the hard one, which needs no special rights. Half
            // of 1000000000 is the 500000000 expected below. The child reports the result through
            // its exit status and leaves with _exit, so that it does not run the rest of the tests
            // or flush output buffers copied from the parent.
            lowered.rlim_cur = 1000000000;
            ::setrlimit(limit, &lowered);
            ::_exit(DefaultMemoryBytes() == 500000000 ? 0 : 1);
        }
        int status = 0;
        // Stops the test if the child was not collected, since status would then say nothing.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit status has a meaning only if the child ended
        // normally; one killed by a signal counts as a failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
    }
}

TEST(CliOptions, SavedSettingsComeFirstAndOptionsApplyOnTopWhereverTheyStand)
{
    test::TTempDir folder;
    const std::string file = folder.File("ustawienia.ini");
    // The values differ from the defaults, so a field that was not read shows up. Type 38 stands
    // for png, and Napis=0 selects the logo even without a Logo key.
    std::ofstream(file) << "[Output]\nDate=0\nCustom=1\nCustomFileName=aukcja\nOriginLocation=0\n"
                           "OutputFolder=/wyniki\nChangeExt=1\nExtenstion=38\n"
                           "[Rescale]\nX=800\nY=600\n"
                           "[Plagiat]\nNapis=0\nLogoPath=/logo.png\nText=Sprzedam\n";
    const std::string settings = "--settings=" + file;

    const TCliOptions stored = Parse({settings, "x.jpg"});
    EXPECT_EQ(stored.Settings.Naming.Scheme, TNamingScheme::Custom);
    EXPECT_EQ(stored.Settings.Naming.CustomName, "aukcja");
    EXPECT_EQ(stored.Settings.Naming.Folder, "/wyniki");
    EXPECT_EQ(stored.Settings.OutputType, "png");
    EXPECT_EQ(stored.Settings.MaxWidth, 800);
    EXPECT_EQ(stored.Settings.Watermark.Kind, wkLogo);
    EXPECT_FALSE(stored.WatermarkEveryFile);  // the file sets the look; stamping stays a choice per run
    EXPECT_TRUE(stored.Warnings.empty());

    // The same options stand once before --settings and once after it, with the same expectations.
    // The file therefore has to be read before any option is applied, or a --settings at the end
    // would undo the options in front of it.
    for (const auto& arguments : {std::vector<std::string>{"--fit", "100x50", "--naming", "date", "--type", "jpg",
                                                           "--text", "Nowy", settings, "x.jpg"},
                                  std::vector<std::string>{settings, "--fit", "100x50", "--naming", "date", "--type",
                                                           "jpg", "--text", "Nowy", "x.jpg"}}) {
        const TCliOptions options = Parse(arguments);
        EXPECT_EQ(options.Settings.MaxWidth, 100);
        EXPECT_EQ(options.Settings.MaxHeight, 50);
        EXPECT_EQ(options.Settings.Naming.Scheme, TNamingScheme::Date);
        // No option names a folder, so the stored one stays.
        EXPECT_EQ(options.Settings.Naming.Folder, "/wyniki");
        EXPECT_EQ(options.Settings.OutputType, "jpg");
        // --text changes the kind from the stored logo to text, while the stored path of the logo
        // stays in place.
        EXPECT_EQ(options.Settings.Watermark.Kind, wkText);
        EXPECT_EQ(options.Settings.Watermark.Text, "Nowy");
        EXPECT_EQ(options.Settings.Watermark.LogoFile, "/logo.png");
        EXPECT_TRUE(options.WatermarkEveryFile);
    }

    // A missing file is a warning that names the path and not an error: the defaults hold, and
    // --no-fit still applies to them.
    const TCliOptions missing = Parse({"--no-fit", "--settings=" + folder.File("brak.ini"), "x.jpg"});
    EXPECT_EQ(missing.Settings.Naming.Scheme, TNamingScheme::Date);
    EXPECT_FALSE(missing.Settings.RescaleToFit);
    EXPECT_THAT(missing.Warnings, ::testing::ElementsAre(HasSubstr(folder.File("brak.ini"))));
    // A folder in place of the file is treated the same way, with one warning and no exception.
    EXPECT_THAT(Parse({"--settings=" + folder.Path().string(), "x.jpg"}).Warnings, ::testing::SizeIs(1));
}

}  // namespace
}  // namespace licytex
