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

TEST(CliOptions, WatermarkOptionsStartFromTheFirstStartLook)
{
    const TWatermarkOptions plain = Parse({"x.jpg"}).Watermark;
    EXPECT_FALSE(plain.Enabled);
    EXPECT_EQ(plain.Kind, wkText);
    EXPECT_EQ(plain.Text, "licytex");
    EXPECT_EQ(plain.FontName, "Arial");
    EXPECT_EQ(plain.FontSize, 10);
    EXPECT_EQ(plain.TextColor, 0x0000FFu);
    EXPECT_EQ(plain.Location, wlTopLeft);
    EXPECT_FALSE(plain.BeforeResize);
    EXPECT_FALSE(plain.KeyColor);

    const TWatermarkOptions text = Parse({"--text", "Sprzedam", "--font", "DejaVu Serif", "--font-size", "24", "--color",
                                          "#00FF80", "--location", "bottom-right", "--before-resize", "x.jpg"})
                                       .Watermark;
    EXPECT_TRUE(text.Enabled);
    EXPECT_EQ(text.Text, "Sprzedam");
    EXPECT_EQ(text.FontName, "DejaVu Serif");
    EXPECT_EQ(text.FontSize, 24);
    EXPECT_EQ(text.TextColor, 0x80FF00u);  // TColor keeps blue in its high byte
    EXPECT_EQ(text.Location, wlBottomRight);
    EXPECT_TRUE(text.BeforeResize);

    const TWatermarkOptions logo =
        Parse({"--logo", "logo.png", "--logo-alpha", "200", "--key-color", "ffffff", "--location", "4", "x.jpg"})
            .Watermark;
    EXPECT_TRUE(logo.Enabled);
    EXPECT_EQ(logo.Kind, wkLogo);
    EXPECT_EQ(logo.LogoFile, "logo.png");
    EXPECT_EQ(logo.LogoAlpha, 200);
    EXPECT_EQ(logo.KeyColor, 0xFFFFFFu);
    EXPECT_EQ(logo.Location, wlBottomCenter);
    EXPECT_TRUE(Parse({"--watermark", "x.jpg"}).Watermark.Enabled);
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
        {{"--color", "red", "x.jpg"}, "--color: \"red\""},
        {{"--key-color", "FFFFFFF", "x.jpg"}, "--key-color"},
        {{"--logo-alpha", "256", "x.jpg"}, "--logo-alpha"},
        {{"--font-size", "5", "x.jpg"}, "--font-size"},
        {{"--location", "middle", "x.jpg"}, "--location: \"middle\""},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_THAT([&] { Parse(arguments); }, ThrowsMessage<EUsageError>(HasSubstr(message))) << message;
}

}  // namespace
}  // namespace licytex
