#include "engine/core/Blend.h"
#include "engine/core/SystemColors.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

TEST(Blend, PixelsFollowTheIntegerRuleOnAllFourChannels)
{
    struct Case {
        TColor32 foreground, background;
        int masterAlpha;
        TColor32 expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF000000, 50, 0xFF323232},   // an opaque white logo pixel at alpha 50 over black
        {0xFF000000, 0xFFFFFFFF, 50, 0xFFCDCDCD},   // black over white gives 205
        {0x80000000, 0xFFC8C8C8, 255, 0xC0646464},  // coverage 128 in black over 200: 100, alpha 192
        {0xFF123456, 0xFFC8C8C8, 255, 0xFF123456},  // full coverage is the colour itself
        {0x00123456, 0xFFC8C8C8, 255, 0xFFC8C8C8},  // zero coverage leaves the pixel
        {0xFFFFFFFF, 0xFF000000, 0, 0xFF000000},    // master alpha 0 leaves no trace
        {0x01FFFFFF, 0xFF000000, 100, 0xFF000000},  // (1 + 1) · 100 >> 8 = 0: no weight
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendPixel(c.foreground, c.background, c.masterAlpha), c.expected) << std::hex << c.foreground;
}

TEST(Blend, DrawingIsClippedToTheTargetOnEverySide)
{
    TBitmap32 target(4, 3);
    target.Clear(0xFF000000);
    TBitmap32 logo(3, 3);
    logo.Clear(0xFFFFFFFF);
    BlendDraw(logo, 255, target, -2, 1);  // only its right column, lower two rows, lands
    BlendDraw(logo, 255, target, 3, -2);  // only its left column, top row, lands
    const char* expected[] = {"...#", "#...", "#..."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.Pixel(x, y), expected[y][x] == '#' ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    BlendDraw(logo, 255, target, 10, 10);
    BlendDraw(logo, 255, target, -10, -10);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF000000u);
}

TEST(SystemColors, ToColor32SwapsRedAndBlueAndMakesColoursOpaque)
{
    EXPECT_EQ(ToColor32(0x000000FF), 0xFFFF0000u);  // TColor red
    EXPECT_EQ(ToColor32(0x00FF0000), 0xFF0000FFu);  // TColor blue
    EXPECT_EQ(ToColor32(0x7F123456), 0xFF563412u);  // the top byte of a plain colour is dropped
    EXPECT_EQ(ToColor32(0x80000005), 0xFFFFFFFFu);  // system colour 5, the window background
    EXPECT_EQ(ToColor32(0x80000008), 0xFF000000u);  // system colour 8, window text
    EXPECT_EQ(ToColor32(0x800000FF), 0xFF000000u);  // no such system colour
}

}  // namespace
}  // namespace licytex
