/*
 * Checks quarter turns to the left and right, first pixel by pixel against the coordinate
 * formulas, then by undoing them: a turn the other way, or four the same way, must restore the
 * picture.
 */
#include "engine/core/QuarterTurn.h"

#include "support/TestData.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

TEST(QuarterTurn, MovesEveryPixelToItsTurnedPlace)
{
    const TBitmap32 picture = test::PatternBitmap(5, 3);
    const TBitmap32 left = TurnedLeft(picture);
    const TBitmap32 right = TurnedRight(picture);
    // Sizes are asserted first because the loop below indexes both results by them.
    ASSERT_EQ(left.Width(), 3);
    ASSERT_EQ(left.Height(), 5);
    ASSERT_EQ(right.Width(), 3);
    ASSERT_EQ(right.Height(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(left.Pixel(y, 5 - 1 - x), picture.Pixel(x, y));
            EXPECT_EQ(right.Pixel(3 - 1 - y, x), picture.Pixel(x, y));
        }
    // The top-left corner goes to the bottom-left on the left, to the top-right on the right.
    EXPECT_EQ(left.Pixel(0, 4), picture.Pixel(0, 0));
    EXPECT_EQ(right.Pixel(2, 0), picture.Pixel(0, 0));
}

TEST(QuarterTurn, OppositeTurnsGiveThePictureBack)
{
    // One pixel, one column and one row are the edge cases; 17 × 9 has odd, unequal sides.
    for (const auto& [width, height] : {std::pair{1, 1}, {1, 7}, {6, 1}, {17, 9}}) {
        const TBitmap32 picture = test::PatternBitmap(width, height);
        EXPECT_EQ(TurnedRight(TurnedLeft(picture)), picture) << width << "x" << height;
        EXPECT_EQ(TurnedLeft(TurnedLeft(TurnedLeft(TurnedLeft(picture)))), picture) << width << "x" << height;
    }
    EXPECT_TRUE(TurnedLeft(TBitmap32()).Empty());
}

}  // namespace
}  // namespace licytex
