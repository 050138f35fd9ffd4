#pragma once

// CIE Lab colours brought to sRGB, for the readers of files that store Lab.

#include "engine/core/Color32.h"

namespace licytex {

// L from 0 to 100, a and b about 0, relative to the D50 white that Photoshop and ICC Lab use; an opaque sRGB colour,
// clipped where it lies outside sRGB.
TColor32 LabToSrgb(double lightness, double a, double b);

}  // namespace licytex
