#include "engine/text/TextRenderer.h"
#include "engine/core/ImageError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace licytex {
namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF;
constexpr TColor32 kBlack = 0xFF000000;

bool AnyInk(const TBitmap32& coverage)
{
    for (std::size_t i = 0; i < coverage.PixelCount(); ++i)
        if (AlphaOf(coverage.Bits()[i]) != 0)
            return true;
    return false;
}

// The same font at 16 times its point size, where the coverage canvas is measured.
TFontSpec Supersampled(const TFontSpec& font) { return {font.Family, font.SizePoints * 16, font.Bold}; }

// The text's coverage, checked to be its canvas reduced 16-fold: the canvas is the supersampled
// extent of the text with a space appended, rounded up to whole 16 × 16 blocks.
TBitmap32 CoverageOfItsCanvas(const TFontSpec& font, const std::string& text)
{
    const TSize measured = TextExtent(Supersampled(font), text + " ");
    TBitmap32 coverage = TextCoverage(font, text, kBlack);
    EXPECT_EQ(coverage.Width(), measured.Width / 16 + 1) << font.Family << " " << font.SizePoints << " " << text;
    EXPECT_EQ(coverage.Height(), measured.Height / 16 + 1) << font.Family << " " << font.SizePoints << " " << text;
    return coverage;
}

// The resolution is process-wide: every test starts and ends at the default.
class TextRenderer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LogicalPixelsPerInch(), 96); }
    void TearDown() override { SetLogicalPixelsPerInch(96); }
};

TEST_F(TextRenderer, DrawnTextChangesExactlyTheCoveredPixelsOfItsBox)
{
    struct Case {
        TFontSpec font;
        std::string text;
        int x, y;
    };
    const Case cases[] = {
        {{"Arial", 20}, "Licytex ąęjg", 7, 5},
        {{"Tahoma", 14, true}, "jÓŹ żółw", 13, 3},
        {{"DejaVu Serif", 30}, "fjord W", -4, -2},  // cut off at the picture's left and top
    };
    for (const Case& c : cases) {
        TBitmap32 picture(300, 80);
        picture.Clear(kWhite);
        const TBitmap32 coverage = TextCoverage(c.font, c.text, kBlack);
        DrawAntialiasedText(picture, c.x, c.y, c.text, c.font, kBlack);
        int changed = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const bool inBox = x >= c.x && x < c.x + coverage.Width() && y >= c.y && y < c.y + coverage.Height();
                const bool covered = inBox && AlphaOf(coverage.Pixel(x - c.x, y - c.y)) != 0;
                const bool isChanged = picture.Pixel(x, y) != kWhite;
                changed += isChanged;
                ASSERT_EQ(isChanged, covered) << c.text << " at " << x << "," << y;
            }
        EXPECT_GT(changed, 0) << c.text;
    }
}

TEST_F(TextRenderer, CanvasIsTheSupersampledExtentOfTheTextAndASpaceRoundedUpToWholeBlocks)
{
    CoverageOfItsCanvas({"Arial", 10}, "Licytex");
    CoverageOfItsCanvas({"Arial", 13}, "");
    CoverageOfItsCanvas({"Tahoma", 7, true}, "ąę ŁŻ");
    CoverageOfItsCanvas({"Liberation Serif", 25}, "W");
    CoverageOfItsCanvas({"Nimbus Sans", 9}, "Licytex");  // a CFF face
}

// The largest watermark the configuration page allows; the canvas would be over 100 000 pixels wide.
TEST_F(TextRenderer, AHundredCharactersAtAHundredPointsAreDrawn)
{
    const TFontSpec font{"Arial", 100};
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += "Żółta łódź, Licytex ";  // 20 characters
    EXPECT_TRUE(AnyInk(CoverageOfItsCanvas(font, text)));
}

TEST_F(TextRenderer, EmptyTextHasACellButDrawsNothing)
{
    const TFontSpec font{"Arial", 12};
    EXPECT_EQ(TextExtent(font, ""), (TSize{0, TextExtent(font, "Ag").Height}));
    const TBitmap32 coverage = TextCoverage(font, "", kBlack);
    EXPECT_FALSE(coverage.Empty());
    EXPECT_FALSE(AnyInk(coverage));
    TBitmap32 picture(40, 30);
    picture.Clear(kWhite);
    DrawAntialiasedText(picture, 2, 2, "", font, kBlack);
    for (std::size_t i = 0; i < picture.PixelCount(); ++i)
        ASSERT_EQ(picture.Bits()[i], kWhite);
}

TEST_F(TextRenderer, PolishLettersHaveTheirOwnGlyphs)
{
    const std::string polish[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                                  "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
    const std::string lookAlikes = "acelnoszzACELNOSZZ";
    for (const char* family : {"Arial", "Tahoma"}) {
        const TFontSpec font{family, 24};
        const TBitmap32 missingGlyph = TextCoverage(font, "\U000F0000", kBlack);  // no font maps this
        for (std::size_t i = 0; i < lookAlikes.size(); ++i) {
            const TBitmap32 letter = TextCoverage(font, polish[i], kBlack);
            EXPECT_TRUE(AnyInk(letter)) << family << " " << polish[i];
            EXPECT_NE(letter, TextCoverage(font, std::string(1, lookAlikes[i]), kBlack)) << family << " " << polish[i];
            EXPECT_NE(letter, missingGlyph) << family << " " << polish[i];
        }
    }
}

TEST_F(TextRenderer, MalformedUtf8BytesDrawAsReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string malformed, equivalent;
    };
    const Case cases[] = {
        {"z\xFFz", "z" + replacement + "z"},                        // a byte that never starts a sequence
        {"z\xC5", "z" + replacement},                               // cut short at the end
        {"\xC5z", replacement + "z"},                               // cut short by a plain letter
        {"\xC0\xAF", replacement + replacement},                    // overlong
        {"\xED\xA0\x80", replacement + replacement + replacement},  // surrogate
    };
    const TFontSpec font{"Arial", 12};
    for (const Case& c : cases)
        EXPECT_EQ(TextCoverage(font, c.malformed, kBlack), TextCoverage(font, c.equivalent, kBlack)) << c.equivalent;
}

TEST_F(TextRenderer, AFamilyThatIsNotInstalledFallsBackAndStillDraws)
{
    for (const char* family : {"No Such Family Qxz", ""}) {
        const TFontSpec font{family, 12};
        EXPECT_GT(TextExtent(font, "Licytex").Width, 0) << family;
        EXPECT_TRUE(AnyInk(TextCoverage(font, "Licytex", kBlack))) << family;
    }
}

// At 72 pixels per inch a point is a pixel, so the em there is the point size itself.
TEST_F(TextRenderer, PointsBecomePixelsAtTheLogicalResolutionRoundedHalfAwayFromZero)
{
    struct Case {
        int points, pixelsPerInch, emPixels;
    };
    const Case cases[] = {
        {12, 96, 16}, {10, 96, 13}, {11, 96, 15}, {12, 120, 20}, {10, 120, 17}, {7, 120, 12}, {5, 108, 8},
    };
    const std::string text = "Licytex Ąg";
    for (const Case& c : cases)
        for (const char* family : {"Arial", "Tahoma"}) {
            SetLogicalPixelsPerInch(72);
            const TSize expected = TextExtent({family, c.emPixels}, text);
            SetLogicalPixelsPerInch(c.pixelsPerInch);
            EXPECT_EQ(TextExtent({family, c.points}, text), expected)
                << family << " " << c.points << " pt at " << c.pixelsPerInch;
        }
    SetLogicalPixelsPerInch(96);
    const int heightAt96 = TextExtent({"Arial", 30}, text).Height;
    SetLogicalPixelsPerInch(120);
    EXPECT_GT(TextExtent({"Arial", 30}, text).Height, heightAt96);
}

// Liberation Sans: 2048 units per em, Windows ascent 1854 and descent 434; DejaVu Sans: 1901 and 483.
TEST_F(TextRenderer, CellHeightIsTheWindowsAscentPlusDescentInWholePixels)
{
    EXPECT_EQ(TextExtent({"Arial", 75}, "x").Height, 91 + 21);   // em 100 at 96 pixels per inch
    EXPECT_EQ(TextExtent({"Tahoma", 75}, "x").Height, 93 + 24);  // fontconfig gives DejaVu Sans
}

// Arial at 60 points has 1280 pixels per em at 16 times the size, so its ascent there is
// 1854 × 1280 / 2048 = 1158.75, rounded to 1159.
TEST_F(TextRenderer, TheCellsTopLeftIsTheCanvasOrigin)
{
    const TFontSpec font{"Arial", 60};
    const TBitmap32 letter = TextCoverage(font, "H", kBlack);
    int lowestInkRow = -1;
    for (int y = 0; y < letter.Height(); ++y)
        for (int x = 0; x < letter.Width(); ++x)
            if (AlphaOf(letter.Pixel(x, y)) != 0)
                lowestInkRow = y;
    EXPECT_EQ(lowestInkRow, (1159 - 1) / 16);  // the baseline lies at the ascent
    // Liberation's full block fills its advance, 907 pixels here; the second one starts where the
    // first ends, in the middle of a canvas byte, and together they end 6 columns into block 113.
    const TBitmap32 blocks = TextCoverage(font, "\u2588\u2588", kBlack);
    std::vector<int> middleRow;
    for (int x = 0; x < blocks.Width(); ++x)
        middleRow.push_back(AlphaOf(blocks.Pixel(x, blocks.Height() / 2)));
    std::vector<int> expected(blocks.Width(), 0);
    std::fill_n(expected.begin(), 113, 255);
    expected[113] = 6 * 16 * 255 / 256;
    EXPECT_EQ(middleRow, expected);
}

TEST_F(TextRenderer, BoldIsWiderThanRegular)
{
    for (const char* family : {"Arial", "Tahoma"})
        EXPECT_GT(TextExtent({family, 14, true}, "Licytex").Width, TextExtent({family, 14}, "Licytex").Width) << family;
}

// A full block covers whole canvas rows and columns, so along a line through its middle each
// pixel's alpha is k rows (or columns) of 16 canvas pixels of 255, summed and divided by 256.
TEST_F(TextRenderer, CoverageAlphaIsTheBlockSumOver256InTheDrawingColour)
{
    const TColor32 color = 0xFF123456;
    const TBitmap32 coverage = TextCoverage({"DejaVu Sans", 60}, "\u2588", color);
    std::set<int> allowed;
    for (int k = 0; k <= 16; ++k)
        allowed.insert(k * 16 * 255 / 256);
    const int middleX = TextExtent({"DejaVu Sans", 60}, "\u2588").Width / 2;
    const int middleY = coverage.Height() / 2;
    std::set<int> column, row;
    for (int y = 0; y < coverage.Height(); ++y)
        column.insert(AlphaOf(coverage.Pixel(middleX, y)));
    for (int x = 0; x < coverage.Width(); ++x)
        row.insert(AlphaOf(coverage.Pixel(x, middleY)));
    for (const std::set<int>* line : {&column, &row}) {
        EXPECT_TRUE(line->contains(255));
        for (const int alpha : *line)
            EXPECT_TRUE(allowed.contains(alpha)) << alpha;
    }
    for (std::size_t i = 0; i < coverage.PixelCount(); ++i)
        ASSERT_EQ(coverage.Bits()[i] & kColorMask, color & kColorMask);
}

TEST_F(TextRenderer, OversizedFontsFailWithAnErrorInsteadOfExhaustingMemory)
{
    EXPECT_THROW(TextCoverage({"Arial", 5000}, "A", kBlack), EImageError);  // beyond FreeType's sizes
    EXPECT_THROW(TextCoverage({"Arial", 3000}, "A", kBlack), EImageError);  // a glyph beyond any raster
}

TEST_F(TextRenderer, ParallelDrawingsGiveTheSameCoverage)
{
    const TFontSpec fonts[] = {{"Arial", 18}, {"Tahoma", 18, true}, {"DejaVu Serif", 18}, {"Missing Family", 18}};
    const std::string text = "Łódź 2024 — ąę";
    std::vector<TBitmap32> sequential, parallel(std::size(fonts));
    for (const TFontSpec& font : fonts)
        sequential.push_back(TextCoverage(font, text, kBlack));
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < std::size(fonts); ++i)
            threads.emplace_back([&, i] { parallel[i] = TextCoverage(fonts[i], text, kBlack); });
    }
    EXPECT_EQ(parallel, sequential);
}

}  // namespace
}  // namespace licytex
