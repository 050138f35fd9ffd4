/*
 * Turns a picture by ninety degrees into a new bitmap with width and height exchanged, writing
 * each source row as a column of the result.
 */
#include "engine/QuarterTurn.h"

namespace licytex {

TBitmap32 TurnedLeft(const TBitmap32& picture)
{
    const int width = picture.Width();
    TBitmap32 turned(picture.Height(), width);
    for (int y = 0; y < picture.Height(); ++y) {
        const TColor32* source = picture.ScanLine(y);
        // In a 3 × 2 picture, (0, 0) lands at (0, 2), the bottom-left corner.
        for (int x = 0; x < width; ++x)
            turned.Pixel(y, width - 1 - x) = source[x];
    }
    return turned;
}

TBitmap32 TurnedRight(const TBitmap32& picture)
{
    const int height = picture.Height();
    TBitmap32 turned(height, picture.Width());
    for (int y = 0; y < height; ++y) {
        const TColor32* source = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x)
            turned.Pixel(height - 1 - y, x) = source[x];
    }
    return turned;
}

}  // namespace licytex
