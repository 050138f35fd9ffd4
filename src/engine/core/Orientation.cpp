#include "engine/core/Orientation.h"

#include <array>
#include <cstddef>

namespace licytex {
namespace {

// Where the orientation moves a point, measured from the picture's centre: (x, y) goes to
// (XX·x + XY·y, YX·x + YY·y), y pointing down. Each entry is −1, 0 or 1.
struct TMatrix {
    int XX, XY, YX, YY;
    bool operator==(const TMatrix&) const = default;
};

constexpr std::array<TMatrix, 9> kMatrices = {{
    {},              // no orientation has the value 0
    {1, 0, 0, 1},    // Upright
    {-1, 0, 0, 1},   // Mirror
    {-1, 0, 0, -1},  // HalfTurn
    {1, 0, 0, -1},   // Flip
    {0, 1, 1, 0},    // Transpose
    {0, -1, 1, 0},   // TurnRight
    {0, -1, -1, 0},  // Transverse
    {0, 1, -1, 0},   // TurnLeft
}};

const TMatrix& MatrixOf(TOrientation orientation) { return kMatrices[std::size_t(orientation)]; }

bool SwapsSides(const TMatrix& m) { return m.XX == 0; }

}  // namespace

TOrientation OrientationFromTag(unsigned value)
{
    return value >= 1 && value < kMatrices.size() ? TOrientation(value) : TOrientation::Upright;
}

TSize OrientedSize(TSize size, TOrientation orientation)
{
    return SwapsSides(MatrixOf(orientation)) ? TSize{size.Height, size.Width} : size;
}

// Every source pixel is copied once: the target index is linear in x and y, so each row is a start and a step.
TBitmap32 Oriented(const TBitmap32& picture, TOrientation orientation)
{
    const TMatrix& m = MatrixOf(orientation);
    const int width = picture.Width(), height = picture.Height();
    const TSize size = OrientedSize({width, height}, orientation);
    TBitmap32 oriented;
    oriented.SetSizeForOverwrite(size.Width, size.Height);
    if (picture.Empty())
        return oriented;
    // A negative entry counts from the far side of the source.
    const auto start = [&](int fromX, int fromY) { return (fromX < 0 ? width - 1 : 0) + (fromY < 0 ? height - 1 : 0); };
    const std::ptrdiff_t stride = size.Width;
    const std::ptrdiff_t origin = start(m.YX, m.YY) * stride + start(m.XX, m.XY);
    const std::ptrdiff_t stepX = m.YX * stride + m.XX;
    const std::ptrdiff_t stepY = m.YY * stride + m.XY;
    TColor32* const target = oriented.Bits();
    for (int y = 0; y < height; ++y) {
        const TColor32* source = picture.ScanLine(y);
        TColor32* row = target + origin + y * stepY;
        for (int x = 0; x < width; ++x)
            row[x * stepX] = source[x];
    }
    return oriented;
}

TOrientation Then(TOrientation first, TOrientation second)
{
    const TMatrix& a = MatrixOf(first);
    const TMatrix& b = MatrixOf(second);
    const TMatrix both{b.XX * a.XX + b.XY * a.YX, b.XX * a.XY + b.XY * a.YY, b.YX * a.XX + b.YY * a.YX,
                       b.YX * a.XY + b.YY * a.YY};
    std::size_t value = 1;
    while (kMatrices[value] != both)
        ++value;
    return TOrientation(value);
}

}  // namespace licytex
