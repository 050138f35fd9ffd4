#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Size.h"
#include "engine/text/FontSpec.h"

#include <string_view>

namespace licytex {

// Points become pixels at this many logical pixels per inch (96 unless the program sets another).
void SetLogicalPixelsPerInch(int pixelsPerInch);
int LogicalPixelsPerInch();

// Width and height of the text's extent in the font (UTF-8 text).
TSize TextExtent(const TFontSpec& font, std::string_view text);

// The text drawn at antialiasing level 4: drawn at 16 times the size, each 16 × 16 block's
// coverage becoming the alpha of one pixel of the colour's red, green and blue.
TBitmap32 TextCoverage(const TFontSpec& font, std::string_view text, TColor32 color);

// TextCoverage blended onto target with its top-left at (x, y) and the colour's alpha as
// master alpha. Nothing is drawn onto an empty target.
void DrawAntialiasedText(TBitmap32& target, int x, int y, std::string_view text, const TFontSpec& font, TColor32 color);

}  // namespace licytex
