/*
 * Checks how ReadBatchSettings maps the keys of a settings file to TBatchSettings. Each row of the
 * table pairs a text with the change it should make to default settings; the text is loaded
 * through a real file, and both results are written out by Described and compared as strings. A
 * key that disturbs an unrelated field therefore fails as well. The table shows agreement with a
 * default TBatchSettings, and the second test pins the default values themselves.
 */
#include "batch/StoredSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace licytex {
namespace {

// Every field on a line of its own, so that a failure shows which ones differ.
std::string Described(const TBatchSettings& settings)
{
    // A field that is not written out here is not compared by the table test, so a new setting
    // needs a line of its own below. Optional fields print (none) when unset, which keeps an unset
    // OutputType apart from an empty one.
    const TNamingOptions& naming = settings.Naming;
    const TWatermarkSettings& watermark = settings.Watermark;
    std::ostringstream text;
    text << "Scheme " << int(naming.Scheme) << "\nSaveToSourceFolder " << naming.SaveToSourceFolder << "\nFolder "
         << naming.Folder << "\nCustomName " << naming.CustomName << "\nOutputType "
         << settings.OutputType.value_or("(none)") << "\nMax " << settings.MaxWidth << "x" << settings.MaxHeight
         << "\nRescaleToFit " << settings.RescaleToFit << "\nBeforeResize " << watermark.BeforeResize << "\nKind "
         << int(watermark.Kind) << "\nText " << watermark.Text << "\nFontName " << watermark.FontName << "\nFontSize "
         << watermark.FontSize << "\nTextColor " << watermark.TextColor << "\nLogoFile " << watermark.LogoFile
         << "\nLogoAlpha " << watermark.LogoAlpha << "\nKeyColor "
         << (watermark.KeyColor ? std::to_string(*watermark.KeyColor) : "(none)") << "\nLocation "
         << int(watermark.Location) << "\nFitting " << int(settings.Fitting) << "\nViewSize " << settings.ViewSize
         << "\n";
    return text.str();
}

// Each call replaces the file's content, so no key of an earlier case remains. The temporary
// stream is closed before the file is loaded.
TBatchSettings ReadText(const std::string& text, const test::TTempDir& folder)
{
    const std::string path = folder.File("LicytexResizer.ini");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return ReadBatchSettings(TPrivateProfile::Load(path));
}

TEST(StoredSettings, EachKeyGivesItsFieldWithTheWizardsDefaultsAndRanges)
{
    struct Case {
        const char* text;
        // Applied to default settings to build the expected result; an empty body means the text
        // must change nothing.
        std::function<void(TBatchSettings&)> expectedChange;
    };
    // Date counts as on unless the file says 0, which is why the cases for Custom, NoChange and no
    // scheme switch it off. Original wins over Date, and Custom wins over NoChange.
    const Case cases[] = {
        {"", [](TBatchSettings&) {}},
        {"[Output]\nOriginal=1\nDate=1\n", [](TBatchSettings& s) { s.Naming.Scheme = TNamingScheme::Original; }},
        {"[Output]\nDate=0\nCustom=1\nNoChange=1\n",
         [](TBatchSettings& s) { s.Naming.Scheme = TNamingScheme::Custom; }},
        {"[Output]\nDate=0\nNoChange=1\n",
         [](TBatchSettings& s) { s.Naming.Scheme = TNamingScheme::OriginalFileName; }},
        {"[Output]\nDate=0\n", [](TBatchSettings& s) { s.Naming.Scheme = TNamingScheme::None; }},
        {"[output]\ncustomfilename=rower\nOutputFolder=/aukcja/\nOriginLocation=0\n",
         [](TBatchSettings& s) {
             // Section and key match in lower case too, and the folder keeps its closing slash.
             s.Naming.CustomName = "rower";
             s.Naming.Folder = "/aukcja/";
             s.Naming.SaveToSourceFolder = false;
         }},
        {"[Output]\nChangeExt=1\nExtenstion=5\n", [](TBatchSettings& s) { s.OutputType = "jpg"; }},
        {"[Output]\nChangeExt=1\n", [](TBatchSettings& s) { s.OutputType = "bmp"; }},
        {"[Output]\nChangeExt=1\nExtenstion=38\n", [](TBatchSettings& s) { s.OutputType = "png"; }},
        {"[Output]\nChangeExt=1\nExtenstion=39\n", [](TBatchSettings& s) { s.OutputType = ""; }},
        {"[Output]\nChangeExt=1\nExtenstion=-1\n", [](TBatchSettings& s) { s.OutputType = ""; }},
        {"[Output]\nChangeExt=0\nExtenstion=5\n", [](TBatchSettings&) {}},
        {"[Rescale]\nNoChange=1\nScale=0\nX=4000\nY=1\n",
         [](TBatchSettings& s) {
             // Both ends of the range are taken here, 4000 and 1. The next case goes one step
             // outside, with 0 and 4001, and each side then keeps its default of 400 instead of
             // being clamped. In the cases for ChangeExt above, a number outside the list, 39 or
             // -1, gives an empty type, which still differs from no type at all; a missing number
             // gives bmp.
             s.RescaleToFit = false;
             s.MaxWidth = 4000;
             s.MaxHeight = 1;
         }},
        {"[Rescale]\nX=0\nY=4001\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nTransparent=0\nColor=16777215\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nTransparent=1\nColor=0xFFFFFF\n", [](TBatchSettings& s) { s.Watermark.KeyColor = 0xFFFFFF; }},
        {"[Plagiat]\nTransparent=1\n", [](TBatchSettings& s) { s.Watermark.KeyColor = 0x000000; }},
        {"[Plagiat]\nJasnosc=100\n", [](TBatchSettings& s) { s.Watermark.LogoAlpha = 255; }},
        {"[Plagiat]\nJasnosc=1\n", [](TBatchSettings& s) { s.Watermark.LogoAlpha = 3; }},
        {"[Plagiat]\nJasnosc=0\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nJasnosc=101\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nNapis=0\nLogo=1\nLogoPath=/logo/firma.png\n",
         [](TBatchSettings& s) {
             // The cases above cover the rest of the logo's look. Color counts only with
             // Transparent=1, and is then black if the key is missing. Jasnosc runs from 1 to 100
             // and is stored as an alpha up to 255: 100 gives 255 and 1 gives 3, since 2.55 is
             // rounded up. 0 and 101 leave the default.
             s.Watermark.Kind = wkLogo;
             s.Watermark.LogoFile = "/logo/firma.png";
         }},
        {"[Plagiat]\nText=Łódź\nTextColor=16711680\nTextFont=DejaVu Serif\nTextSize=0x10\nPutBeforeResize=1\n",
         [](TBatchSettings& s) {
             // Numbers may be hexadecimal, so TextSize=0x10 is 16. The cases below show that an
             // empty Text is kept as a choice while an empty TextFont gives the default font, and
             // that a TextSize of 6 is taken but 5 and 101 are not.
             s.Watermark.Text = "Łódź";
             s.Watermark.TextColor = 0xFF0000;  // blue: TColor keeps blue in its high byte
             s.Watermark.FontName = "DejaVu Serif";
             s.Watermark.FontSize = 16;
             s.Watermark.BeforeResize = true;
         }},
        {"[Plagiat]\nText=\nTextFont=\nTextSize=5\n", [](TBatchSettings& s) { s.Watermark.Text = ""; }},
        {"[Plagiat]\nTextSize=101\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nTextSize=6\n", [](TBatchSettings& s) { s.Watermark.FontSize = 6; }},
        {"[Plagiat]\nLocation=5\n", [](TBatchSettings& s) { s.Watermark.Location = wlBottomRight; }},
        {"[Plagiat]\nLocation=6\n", [](TBatchSettings&) {}},
        {"[Plagiat]\nLocation=-1\n", [](TBatchSettings&) {}},
        {"[Fitting]\nBestPicture=1\nViewSize=1200\n",
         [](TBatchSettings& s) {
             // ViewSize follows the same rule as the other ranges: 99 and 4001 in the next cases
             // leave the default untouched.
             s.Fitting = TFitting::BestPicture;
             s.ViewSize = 1200;
         }},
        {"[Fitting]\nBestPicture=0\nViewSize=99\n", [](TBatchSettings&) {}},
        {"[Fitting]\nViewSize=4001\n", [](TBatchSettings&) {}},
    };
    test::TTempDir folder;
    for (const Case& testCase : cases) {
        // Built anew for each case, so the changes do not add up.
        TBatchSettings expected;
        testCase.expectedChange(expected);
        // Comparing the written-out form makes a failure list the fields line by line, followed by
        // the text that caused it.
        EXPECT_EQ(Described(ReadText(testCase.text, folder)), Described(expected)) << testCase.text;
    }
}

TEST(StoredSettings, FirstStartDefaultsAreTheWizards)
{
    // An empty profile has no keys, so each value below is the fallback that ReadBatchSettings
    // uses.
    const TBatchSettings settings = ReadBatchSettings(TPrivateProfile());
    EXPECT_EQ(settings.Naming.Scheme, TNamingScheme::Date);
    EXPECT_TRUE(settings.Naming.SaveToSourceFolder);
    EXPECT_FALSE(settings.OutputType);
    EXPECT_EQ(settings.MaxWidth, 400);
    EXPECT_EQ(settings.MaxHeight, 400);
    EXPECT_TRUE(settings.RescaleToFit);
    EXPECT_EQ(settings.Watermark.Kind, wkText);
    EXPECT_EQ(settings.Watermark.Text, "licytex");
    // This is red, because TColor keeps red in its low byte.
    EXPECT_EQ(settings.Watermark.TextColor, 0x0000FFu);
    EXPECT_EQ(settings.Watermark.FontName, "Arial");
    EXPECT_EQ(settings.Watermark.FontSize, 10);
    // The default is level 50 on the scale of 1 to 100, already converted to an alpha.
    EXPECT_EQ(settings.Watermark.LogoAlpha, LogoAlphaOfLevel(50));
    EXPECT_FALSE(settings.Watermark.KeyColor);
    EXPECT_EQ(settings.Watermark.Location, wlTopLeft);
    EXPECT_FALSE(settings.Watermark.BeforeResize);
}

}  // namespace
}  // namespace licytex
