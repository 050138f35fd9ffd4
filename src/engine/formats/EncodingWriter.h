#pragma once

#include "engine/formats/Graphic.h"

#include <memory>

namespace licytex {

using TRasterEncoder = TByteStream (*)(const TBitmap32& raster);

// A writer that encodes the raster as soon as it is assigned and keeps only the file's bytes,
// so that every EncodeToStream appends the same file.
std::unique_ptr<TGraphic> NewEncodingWriter(TRasterEncoder encode);

}  // namespace licytex
