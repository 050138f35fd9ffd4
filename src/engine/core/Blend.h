#pragma once

#include "engine/core/Bitmap32.h"

namespace licytex {

// One foreground pixel blended over a background pixel with the foreground image's master
// alpha; all four channels follow the same integer rule.
TColor32 BlendPixel(TColor32 foreground, TColor32 background, int masterAlpha);

// Draws foreground onto target with its top-left at (x, y), clipped to the target.
void BlendDraw(const TBitmap32& foreground, int masterAlpha, TBitmap32& target, int x, int y);

}  // namespace licytex
