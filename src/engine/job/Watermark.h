#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Color32.h"
#include "engine/core/Size.h"
#include "engine/job/ImageProcessor.h"

#include <optional>

namespace licytex {

struct TPoint {
    int X;
    int Y;
    bool operator==(const TPoint&) const = default;
};

// Pixels whose colour is exactly the key's lose their alpha and keep their colour.
void ApplyTransparentColor(TBitmap32& image, TColor key);

// Top-left corner of a w × h watermark on a W × H picture, 5 pixels in from the edges;
// none for a location outside the six places.
std::optional<TPoint> WatermarkOrigin(TWatermarkLocation location, TSize picture, TSize watermark);

}  // namespace licytex
