#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Size.h"

#include <cstdint>

namespace licytex {

// How a picture file stores its picture, numbered as the Exif and TIFF orientation tags number it. Each names
// the mirror or turn that brings the stored picture upright, which is also how two of them compose.
enum class TOrientation : std::uint8_t {
    Upright = 1,
    Mirror = 2,  // left and right swapped
    HalfTurn = 3,
    Flip = 4,        // top and bottom swapped
    Transpose = 5,   // mirrored along the diagonal from the top-left corner
    TurnRight = 6,   // a quarter turn clockwise
    Transverse = 7,  // mirrored along the diagonal from the top-right corner
    TurnLeft = 8,    // a quarter turn counter-clockwise
};

// The orientation a tag's value names; any other value means the picture is stored upright.
TOrientation OrientationFromTag(unsigned value);

// The picture with the orientation's mirror or turn applied.
TBitmap32 Oriented(const TBitmap32& picture, TOrientation orientation);

// The size of a picture of this size once oriented.
TSize OrientedSize(TSize size, TOrientation orientation);

// The one mirror or turn that does first, then second.
TOrientation Then(TOrientation first, TOrientation second);

}  // namespace licytex
