#include "cli/CliOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace licytex {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TCliOptions Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "licytex-resize");
    return ParseCliOptions(arguments);
}

TEST(CliOptions, DefaultsAreThoseOfTheWizardsFirstStart)
{
    const TCliOptions options = Parse({"a.jpg", "b.png"});
    EXPECT_EQ(options.TargetBytes, 50000);
    EXPECT_FALSE(options.OutputType);
    EXPECT_EQ(options.FitWithin, (TSize{400, 400}));
    EXPECT_EQ(options.Naming.Scheme, TNamingScheme::Date);
    EXPECT_TRUE(options.Naming.SaveToSourceFolder);
    EXPECT_EQ(options.Files, (std::vector<std::string>{"a.jpg", "b.png"}));
}

TEST(CliOptions, EveryOptionInLongAndShortForms)
{
    const TCliOptions options = Parse({"--target-bytes=12345", "--type", ".JPG", "--fit", "800x600", "-o", "wyniki",
                                       "--naming", "custom", "--custom-name=rower", "--", "-dziwna nazwa.bmp"});
    EXPECT_EQ(options.TargetBytes, 12345);
    EXPECT_EQ(options.OutputType, "jpg");
    EXPECT_EQ(options.FitWithin, (TSize{800, 600}));
    EXPECT_FALSE(options.Naming.SaveToSourceFolder);
    EXPECT_EQ(options.Naming.Folder, "wyniki");
    EXPECT_EQ(options.Naming.Scheme, TNamingScheme::Custom);
    EXPECT_EQ(options.Naming.CustomName, "rower");
    EXPECT_EQ(options.Files, (std::vector<std::string>{"-dziwna nazwa.bmp"}));

    EXPECT_EQ(Parse({"-s", "200", "x.jpg"}).TargetBytes, 200000);
    EXPECT_EQ(Parse({"--size=50", "-t", "7", "x.jpg"}).TargetBytes, 7);  // the last one wins
    EXPECT_FALSE(Parse({"--no-fit", "x.jpg"}).FitWithin);
    EXPECT_EQ(Parse({"--naming", "keep", "x.jpg"}).Naming.Scheme, TNamingScheme::OriginalFileName);
    EXPECT_EQ(Parse({"--naming", "original", "x.jpg"}).Naming.Scheme, TNamingScheme::Original);
    EXPECT_TRUE(Parse({"--list-formats"}).ListFormats);
    EXPECT_TRUE(Parse({"-h"}).ShowHelp);
    EXPECT_TRUE(Parse({"--version"}).ShowVersion);
}

TEST(CliOptions, UnusableCommandLinesSayWhatIsWrong)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "nie podano żadnego pliku"},
        {{"--size", "75", "x.jpg"}, "--size: \"75\""},
        {{"--target-bytes", "0", "x.jpg"}, "--target-bytes: \"0\""},
        {{"--target-bytes", "12kB", "x.jpg"}, "--target-bytes: \"12kB\""},
        {{"--target-bytes", "99999999999", "x.jpg"}, "--target-bytes"},
        {{"--fit", "800", "x.jpg"}, "--fit: \"800\""},
        {{"--fit", "0x600", "x.jpg"}, "--fit"},
        {{"--type", "gif", "x.jpg"}, "nieznany typ pliku wyjściowego: \"gif\""},
        {{"--naming", "random", "x.jpg"}, "--naming: \"random\""},
        {{"--output-dir="}, "--output-dir"},
        {{"--bogus", "x.jpg"}, "nieznana opcja: --bogus"},
        {{"-x", "x.jpg"}, "nieznana opcja: -x"},
        {{"x.jpg", "--type"}, "opcja --type wymaga wartości"},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_THAT([&] { Parse(arguments); }, ThrowsMessage<EUsageError>(HasSubstr(message))) << message;
}

}  // namespace
}  // namespace licytex
