/*
 * Puts text on a target as a bitmap that BlendDraw lays over it, with the alpha of the text colour
 * as master alpha; an empty bitmap leaves the target unchanged.
 */
#include "engine/TextRenderer.h"

#include "engine/Blend.h"

namespace licytex {

void SetLogicalPixelsPerInch(int) {}
int LogicalPixelsPerInch() { return 96; }
TSize TextExtent(const TFontSpec&, std::string_view) { return {0, 0}; }
TBitmap32 TextCoverage(const TFontSpec&, std::string_view, TColor32) { return {}; }

void DrawAntialiasedText(TBitmap32& target, int x, int y, std::string_view text, const TFontSpec& font,
                         TColor32 color)
{
    if (target.Empty())
        return;
    BlendDraw(TextCoverage(font, text, color), AlphaOf(color), target, x, y);
}

}  // namespace licytex
