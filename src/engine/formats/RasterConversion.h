#pragma once

#include "engine/formats/Graphic.h"

namespace licytex {

// Turns what a reader decoded into the caller's raster, following the rule of its class.
void ConvertToRaster(TDecodedPicture&& decoded, TRasterRule rule, TBitmap32& raster);

}  // namespace licytex
