/*
 * Lays one bitmap over another: BlendDraw clips the rectangle to the target, and BlendPixel mixes
 * each pair of pixels by the foreground alpha scaled with the master alpha.
 */
#include "engine/core/Blend.h"

#include <algorithm>

namespace licytex {

TColor32 BlendPixel(TColor32 foreground, TColor32 background, int masterAlpha)
{
    const int alpha = AlphaOf(foreground);
    // The + 1 lets an opaque pixel reach the master alpha exactly: 256 * 128 >> 8 is 128.
    const int weight = masterAlpha >= 255 ? alpha : ((alpha + 1) * masterAlpha) >> 8;
    if (alpha == 0 || weight == 0)
        return background;
    // Needed for exact copies: the formula below divides by 256, so 255 over 0 at weight 255 would
    // give 254.
    if (masterAlpha >= 255 && alpha == 255)
        return foreground;
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int f = int((foreground >> shift) & 0xFF);
        const int b = int((background >> shift) & 0xFF);
        result |= TColor32((b * 256 + (f - b) * weight + 128) >> 8) << shift;
    }
    return result;
}

void BlendDraw(const TBitmap32& foreground, int masterAlpha, TBitmap32& target, int x, int y)
{
    if (masterAlpha <= 0)
        return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The sum is taken in long long because x plus the width may exceed int.
    const int right = int(std::min<long long>(target.Width(), (long long)x + foreground.Width()));
    const int bottom = int(std::min<long long>(target.Height(), (long long)y + foreground.Height()));
    for (int ty = top; ty < bottom; ++ty) {
        const TColor32* source = foreground.ScanLine(ty - y);
        TColor32* row = target.ScanLine(ty);
        for (int tx = left; tx < right; ++tx)
            row[tx] = BlendPixel(source[tx - x], row[tx], masterAlpha);
    }
}

}  // namespace licytex
