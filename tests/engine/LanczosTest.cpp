#include "engine/resample/Lanczos.h"
#include "engine/resample/LanczosTaps.h"
#include "support/CodecTesting.h"
#include "support/ReferenceLanczos.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace licytex {
namespace {

using TapList = std::vector<std::pair<int, int>>;

TapList TapsOf(const TTapTable& table, int i)
{
    TapList taps;
    for (const TTap& tap : table.Of(i))
        taps.push_back({tap.Index, tap.Weight});
    return taps;
}

TEST(Lanczos, KernelIsOneAtZeroAndZeroFromThreeOn)
{
    EXPECT_EQ(LanczosKernel(0.0), 1.0f);
    EXPECT_EQ(LanczosKernel(3.0), 0.0f);
    EXPECT_EQ(LanczosKernel(-3.5), 0.0f);
    EXPECT_NEAR(LanczosKernel(0.5), 0.6079271, 1e-6);  // sinc(0.5)·sinc(1/6)
    EXPECT_EQ(LanczosKernel(1.25), LanczosKernel(-1.25));
}

// Weights worked out by hand (in 32-bit floats) from the filter's definition.
TEST(Lanczos, TapsMatchHandComputedWeights)
{
    const TTapTable shrink(3, 2);
    EXPECT_EQ(TapsOf(shrink, 0),
              (TapList{{0, 1}, {0, 4}, {0, -23}, {0, 29}, {0, 162}, {1, 104}, {2, -18}, {2, -7}, {2, 4}}));
    EXPECT_EQ(TapsOf(shrink, 1),
              (TapList{{0, 4}, {0, -7}, {0, -18}, {1, 104}, {2, 162}, {2, 29}, {2, -23}, {2, 4}, {2, 1}}));

    const TTapTable grow(2, 3);
    EXPECT_EQ(TapsOf(grow, 0), (TapList{{0, 1}, {0, -11}, {0, 44}, {0, 243}, {1, -27}, {1, 6}}));
    EXPECT_EQ(TapsOf(grow, 1), (TapList{{0, 6}, {0, -35}, {0, 158}, {1, 156}, {1, -35}, {1, 6}}));

    const TTapTable same(5, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TapsOf(same, i), (TapList{{i, 256}}));

    // Every weight rounds to 0 this far down: the centre pixel takes it all.
    EXPECT_EQ(TapsOf(TTapTable(1000, 1), 0), (TapList{{499, 256}}));
    EXPECT_EQ(TapsOf(TTapTable(1, 7), 6), (TapList{{0, 256}}));
}

TEST(Lanczos, TapsAgreeWithTheReferenceAndSumTo256)
{
    const std::pair<int, int> lengths[] = {{3000, 2727}, {3000, 2479}, {2000, 1818}, {17, 5},
                                           {7, 13},      {100, 3},     {2, 1},       {640, 641}};
    for (const auto& [source, output] : lengths) {
        const TTapTable table(source, output);
        for (int i = 0; i < output; ++i) {
            const TapList taps = TapsOf(table, i);
            ASSERT_EQ(taps, test::ReferenceTaps(source, output, i)) << source << "->" << output << " at " << i;
            int sum = 0;
            for (const auto& tap : taps)
                sum += tap.second;
            ASSERT_EQ(sum, 256);
        }
    }
}

TEST(Lanczos, ChannelsAreFlooredAndClampedAsWorkedOutByHand)
{
    // Columns 0 and 1 hold 0 and 200 in every channel; growing to 3 gives weights summing
    // to (277, -21), (129, 127) and (-21, 277).
    TBitmap32 source(2, 1);
    source.Pixel(0, 0) = 0x00000000;
    source.Pixel(1, 0) = 0xC8C8C8C8;
    TBitmap32 target(3, 1);
    ResampleLanczos(source, target);
    EXPECT_EQ(target.Pixel(0, 0), 0x00000000u);  // -16.4 clamps to 0
    EXPECT_EQ(target.Pixel(1, 0), 0x63636363u);  // 99.2 floors to 99
    EXPECT_EQ(target.Pixel(2, 0), 0xD8D8D8D8u);  // 216.4 floors to 216
}

constexpr TInstructions kInstructionSets[] = {TInstructions::Fastest, TInstructions::Avx2, TInstructions::Portable};

const char* NameOf(TInstructions instructions)
{
    switch (instructions) {
    case TInstructions::Fastest:
        return "fastest";
    case TInstructions::Avx2:
        return "AVX2";
    case TInstructions::Portable:
        return "portable";
    }
    return "?";
}

TEST(Lanczos, ResamplingMatchesTheReferenceBitForBit)
{
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {40, 30, 36, 27},  // one shrinking round
        {40, 30, 9, 7},    // far down
        {13, 11, 29, 17},  // growing
        {23, 19, 23, 8},   // only the height changes
        {31, 9, 12, 9},    // only the width changes
        {1, 6, 4, 3},      // a one-pixel-wide source
        {9, 1, 5, 1},      // a one-pixel-high source
        {50, 40, 1, 1},
        {37, 21, 33, 19},  // rows of no whole number of 8-pixel blocks, summed in blocks and one by one
        {61, 45, 19, 1},   // one output row
        {8, 3, 8, 2},      // exactly one block wide, three rows paired with an odd one left
        {17, 300, 5, 7},   // windows of hundreds of rows
        {300, 3, 11, 3},   // windows of hundreds of columns
    };
    for (const Case& c : cases) {
        const TBitmap32 anyAlpha = test::PatternBitmap(c.sourceWidth, c.sourceHeight, c.width);
        // An opaque source is resampled without filtering its alpha.
        for (const bool opaque : {false, true}) {
            const TBitmap32 source = opaque ? test::Opaque(anyAlpha) : anyAlpha;
            const TBitmap32 expected = test::ReferenceResample(source, c.width, c.height);
            for (const TInstructions instructions : kInstructionSets) {
                TBitmap32 target(c.width, c.height);
                ResampleLanczos(source, target, {instructions, opaque});
                EXPECT_EQ(target, expected) << c.sourceWidth << "x" << c.sourceHeight << " -> " << c.width << "x"
                                            << c.height << ", " << NameOf(instructions) << (opaque ? ", opaque" : "");
            }
        }
    }
}

// A band may be split between two threads; every row must come out the same whichever band and
// thread computes it, in whatever order the bands are asked for.
TEST(Lanczos, BandsOfAnyHeightInAnyOrderMakeTheSamePicture)
{
    const TBitmap32 source = test::PatternBitmap(45, 38, 3);
    const TBitmap32 expected = test::ReferenceResample(source, 27, 23);
    for (const TInstructions instructions : kInstructionSets) {
        for (const bool split : {true, false}) {
            for (const int bandRows : {1, 2, 5, 16, 23}) {
                for (const bool bottomUp : {false, true}) {
                    TLanczosResampler resampler(source, 27, 23, {instructions, false, split});
                    TBitmap32 target(27, 23);
                    const int bands = (23 + bandRows - 1) / bandRows;
                    for (int i = 0; i < bands; ++i) {
                        const int first = (bottomUp ? bands - 1 - i : i) * bandRows;
                        resampler.ResampleRows(first, std::min(bandRows, 23 - first), target.ScanLine(first));
                    }
                    EXPECT_EQ(target, expected) << "bands of " << bandRows << (bottomUp ? " bottom up, " : ", ")
                                                << (split ? "split, " : "") << NameOf(instructions);
                }
            }
        }
    }
}

// A band may be made as soon as the source rows it reports are there: the last row any of its
// rows' taps reaches, edges clamped, and not one more.
TEST(Lanczos, ABandNeedsTheSourceRowsDownToItsLastTap)
{
    const std::pair<int, int> heights[] = {{300, 273}, {300, 31}, {40, 3}, {17, 40}, {25, 25}};
    for (const auto& [sourceHeight, height] : heights) {
        const TLanczosResampler resampler(test::PatternBitmap(7, sourceHeight), 5, height);
        for (int first = 0; first < height; first += 4) {
            const int count = std::min(4, height - first);
            int lastTap = 0;
            for (int y = first; y < first + count; ++y)
                for (const auto& tap : test::ReferenceTaps(sourceHeight, height, y))
                    lastTap = std::max(lastTap, tap.first);
            ASSERT_EQ(resampler.SourceRowsNeeded(first, count), lastTap + 1)
                << sourceHeight << "->" << height << " rows " << first << "+" << count;
        }
    }
}

TEST(Lanczos, EqualSizesCopyThePixels)
{
    const TBitmap32 source = test::PatternBitmap(7, 5);
    TBitmap32 target(7, 5);
    ResampleLanczos(source, target);
    EXPECT_EQ(target, source);
}

}  // namespace
}  // namespace licytex
