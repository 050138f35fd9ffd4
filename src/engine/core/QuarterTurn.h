#pragma once

#include "engine/core/Bitmap32.h"

namespace licytex {

// Counter-clockwise: the pixel at (x, y) of a W × H picture lands at (y, W − 1 − x) of the H × W one.
TBitmap32 TurnedLeft(const TBitmap32& picture);

// Clockwise: the pixel at (x, y) lands at (H − 1 − y, x).
TBitmap32 TurnedRight(const TBitmap32& picture);

}  // namespace licytex
