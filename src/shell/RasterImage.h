#pragma once

#include "engine/core/Bitmap32.h"

#include <QImage>

namespace licytex {

// The raster shown as an opaque picture, its alpha ignored as a plain copy onto the screen
// ignores it. The image takes over the raster's pixels instead of copying them.
QImage OpaqueImage(TBitmap32 raster);

}  // namespace licytex
