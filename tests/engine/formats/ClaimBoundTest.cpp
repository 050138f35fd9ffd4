/*
 * Checks the arithmetic that weighs a picture's claimed size against the bytes stored for it. One
 * table tests a claim against a best ratio of output to input, the next tests picture sides
 * against a byte count, and the last counts the bytes that ranges cover without counting shared
 * ones twice.
 */
#include "engine/formats/ClaimBound.h"
#include "engine/core/ImageError.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace licytex {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(ClaimBound, AClaimPassesUpToTheBestRatioExactly)
{
    // Best reads as units produced per bytes stored: at {255, 2}, 20 bytes give at most 20 * 255 /
    // 2 = 2550 units, so 2551 fails. In the overflow cases one side of the cross-multiplication is
    // 2^63 * 2, which wraps to 0 in 64 bits and would turn each answer round.
    const struct {
        const char* Name;
        std::uint64_t Claimed;
        std::uint64_t Stored;
        TBestRatio Best;
        bool Passes;
    } cases[] = {
        {"at the ratio", 255 * 10, 20, {255, 2}, true},
        {"one unit beyond it", 255 * 10 + 1, 20, {255, 2}, false},
        {"a ratio below one", 3, 4, {3, 4}, true},
        {"beyond a ratio below one", 4, 4, {3, 4}, false},
        {"nothing from nothing", 0, 0, {1, 1}, true},
        {"a claim that overflows when multiplied out", kLargest / 2 + 1, kLargest, {1, 2}, false},
        {"stored bytes that overflow when multiplied out", kLargest, kLargest / 2 + 1, {2, 1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanProduce(c.Claimed, c.Stored, c.Best), c.Passes) << c.Name;
}

TEST(ClaimBound, APictureBeyondTheFreeSizeNeedsAByteForEvery128Pixels)
{
    // 8192 * 8192 / 128 is 524288 bytes.
    constexpr std::uint64_t kStoredAtFloor = 8192 * 8192 / 128;
    const struct {
        const char* Name;
        std::int64_t Width;
        std::int64_t Height;
        std::uint64_t Stored;
        bool Passes;
    } cases[] = {
        {"the free size from no bytes", 4096, 4096, 0, true},
        {"a row more from no bytes", 4096, 4097, 0, false},
        {"a byte for every 128 pixels", 8192, 8192, kStoredAtFloor, true},
        {"a byte less", 8192, 8192, kStoredAtFloor - 1, false},
        {"beyond the raster's limit however stored", 32768, 16384, kLargest, false},
        {"a negative side", -1, 4096, kLargest, false},
    };
    for (const auto& c : cases) {
        if (c.Passes)
            EXPECT_NO_THROW(CheckPictureSize(c.Width, c.Height, c.Stored)) << c.Name;
        else
            EXPECT_THROW(CheckPictureSize(c.Width, c.Height, c.Stored), EImageError) << c.Name;
    }
}

TEST(ClaimBound, BytesSharedByRangesCountOnce)
{
    // Each range is an offset and a length. In the nested case the end reached must stay at 100
    // after {10, 5}; falling back to 15 would count {90, 20} in full and give 120.
    const struct {
        const char* Name;
        std::vector<TByteRange> Ranges;
        std::uint64_t Distinct;
    } cases[] = {
        {"none", {}, 0},
        {"empty ones", {{5, 0}, {9, 0}}, 0},
        {"apart", {{0, 10}, {20, 5}}, 15},
        {"side by side", {{0, 10}, {10, 10}}, 20},
        {"the same many times", {{7, 10}, {7, 10}, {7, 10}}, 10},
        {"overlapping", {{0, 10}, {5, 10}}, 15},
        {"one inside another, then one after both", {{0, 100}, {10, 5}, {90, 20}}, 110},
        {"out of order", {{50, 10}, {0, 10}, {55, 10}}, 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DistinctBytes(c.Ranges), c.Distinct) << c.Name;
}

}  // namespace
}  // namespace licytex
