/*
 * Checks how pictures are mirrored and turned for each orientation value. The first test pins tag
 * values 1 to 8 to fixed pixel rows, and takes the expected size from the same rows. The later
 * ones rely on how orientations combine: two steps must equal the single one Then gives for them,
 * and four equal steps must lead back to the start.
 */
#include "engine/core/Orientation.h"

#include "support/TestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

constexpr TOrientation kAll[] = {TOrientation::Upright,    TOrientation::Mirror,    TOrientation::HalfTurn,
                                 TOrientation::Flip,       TOrientation::Transpose, TOrientation::TurnRight,
                                 TOrientation::Transverse, TOrientation::TurnLeft};

TBitmap32 FromRows(const std::vector<std::vector<TColor32>>& rows)
{
    // The width comes from the first row, so there must be one, and no later row may be shorter.
    TBitmap32 picture(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Pixel(x, y) = rows[std::size_t(y)][std::size_t(x)];
    return picture;
}

// What ImageMagick's -auto-orient makes of a 3 × 2 TIFF holding these rows under each Orientation value.
TEST(Orientation, EachValueMirrorsOrTurnsAsViewersShowIt)
{
    const TBitmap32 stored = FromRows({{10, 20, 30}, {40, 50, 60}});
    // Indexed by value - 1. From value 5 on the sides swap: the 3 × 2 picture comes out 2 wide and
    // 3 high.
    const std::vector<std::vector<TColor32>> shown[] = {
        {{10, 20, 30}, {40, 50, 60}},   {{30, 20, 10}, {60, 50, 40}},   {{60, 50, 40}, {30, 20, 10}},
        {{40, 50, 60}, {10, 20, 30}},   {{10, 40}, {20, 50}, {30, 60}}, {{40, 10}, {50, 20}, {60, 30}},
        {{60, 30}, {50, 20}, {40, 10}}, {{30, 60}, {20, 50}, {10, 40}},
    };
    for (unsigned value = 1; value <= 8; ++value) {
        const TOrientation orientation = OrientationFromTag(value);
        const TBitmap32 expected = FromRows(shown[value - 1]);
        EXPECT_EQ(Oriented(stored, orientation), expected) << value;
        EXPECT_EQ(OrientedSize({3, 2}, orientation), (TSize{expected.Width(), expected.Height()})) << value;
    }
}

TEST(Orientation, ValuesOutsideOneToEightMeanUpright)
{
    for (const unsigned value : {0u, 9u, 255u, 65535u})
        EXPECT_EQ(OrientationFromTag(value), TOrientation::Upright) << value;
}

TEST(Orientation, ThenDoesBothInOne)
{
    // With unequal sides, a combination that loses a swap of width and height already fails by its
    // size.
    const TBitmap32 picture = test::PatternBitmap(5, 3);
    for (const TOrientation first : kAll)
        for (const TOrientation second : kAll)
            EXPECT_EQ(Oriented(Oriented(picture, first), second), Oriented(picture, Then(first, second)))
                << int(first) << " then " << int(second);
    // A phone held upright stores its photo turned left; a turn to the right brings it back.
    EXPECT_EQ(Then(TOrientation::TurnRight, TOrientation::TurnLeft), TOrientation::Upright);
}

TEST(Orientation, EmptyAndSingleRowPictures)
{
    for (const TOrientation orientation : kAll) {
        EXPECT_TRUE(Oriented(TBitmap32(), orientation).Empty());
        EXPECT_TRUE(Oriented(TBitmap32(0, 4), orientation).Empty());
        const TBitmap32 row = test::PatternBitmap(7, 1);
        const TBitmap32 oriented = Oriented(row, orientation);
        EXPECT_EQ(oriented.Width() * oriented.Height(), 7);
        // The nested Then stands for three more steps after the first, four in all: mirrorings and
        // the half turn cancel after two, quarter turns after four.
        EXPECT_EQ(Oriented(Oriented(row, orientation), Then(orientation, Then(orientation, orientation))), row)
            << int(orientation);
    }
}

}  // namespace
}  // namespace licytex
