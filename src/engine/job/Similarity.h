#pragma once

#include "engine/core/Bitmap32.h"

#include <vector>

namespace licytex {

// A picture's brightness as JPEG codes it (BT.601 luma, unrounded), row by row.
struct TLuma {
    int Width = 0;
    int Height = 0;
    std::vector<double> Values;
};

TLuma LumaPlane(const TBitmap32& picture);

// The mean structural similarity (SSIM) of a picture to a reference of its size, on their luma: the
// published index, on an 11×11 Gaussian window of sigma 1.5 with K1 0.01 and K2 0.03 for 8-bit samples,
// averaged over every window that lies inside the pictures. 1 for equal pictures; pictures too small
// for one window score 1 when equal and 0 otherwise.
double StructuralSimilarity(const TLuma& reference, const TBitmap32& picture);

}  // namespace licytex
