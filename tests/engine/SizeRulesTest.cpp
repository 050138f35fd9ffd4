/*
 * Pins the arithmetic that picks picture sizes: the step from one round's size to the next smaller
 * one, and the fitting of a size within a bound.
 */
#include "engine/job/SizeRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

TEST(SizeRules, A3000By2000PictureShrinksByATenthPerSidePerRound)
{
    std::vector<TSize> sizes;
    TSize size{3000, 2000};
    // Each step starts from the rounded result of the one before. The numbers match division by
    // 1.1, rounded to nearest: 2000 gives 1818, and 1818 / 1.1 = 1652.7 gives 1653.
    for (int round = 0; round < 6; ++round)
        sizes.push_back(size = ShrinkStep(size));
    EXPECT_EQ(sizes,
              (std::vector<TSize>{{2727, 1818}, {2479, 1653}, {2254, 1503}, {2049, 1366}, {1863, 1242}, {1694, 1129}}));
}

TEST(SizeRules, SidesOfFivePixelsOrLessNoLongerShrink)
{
    for (int side = 1; side <= 5; ++side)
        EXPECT_EQ(ShrinkStep({side, side}), (TSize{side, side}));
    // 6 / 1.1 = 5.45 still rounds down to 5, while 5 / 1.1 = 4.55 rounds back up to 5.
    EXPECT_EQ(ShrinkStep({6, 1}), (TSize{5, 1}));
}

TEST(SizeRules, FitWithinKeepsTheAspectAndRoundsHalvesToEven)
{
    struct Case {
        TSize size, bound, fitted;
    };
    const Case cases[] = {
        {{1863, 1242}, {800, 600}, {800, 533}}, {{500, 1023}, {800, 600}, {293, 600}},
        {{1000, 1000}, {800, 600}, {600, 600}}, {{800, 600}, {800, 600}, {800, 600}},  // within the bound: unchanged
        {{640, 100}, {800, 600}, {640, 100}},   {{50, 200}, {10, 10}, {2, 10}},        // 2.5 goes to even 2
        {{70, 200}, {10, 10}, {4, 10}},                                                // 3.5 goes to even 4
        {{4000, 4}, {400, 400}, {400, 1}},  // 0.4 would vanish: one pixel is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitWithin(c.size, c.bound), c.fitted) << c.size.Width << "x" << c.size.Height;
}

}  // namespace
}  // namespace licytex
