#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/job/Watermark.h"
#include "engine/text/TextRenderer.h"

#include <cstdint>
#include <string>

namespace licytex {

// "1200x900 , 195 kB": the picture's pixels and its file's length in whole KiB.
std::string PreviewCaptionText(int width, int height, std::uintmax_t fileBytes);

// Bold "Tahoma" at a thirtieth of the picture's width in points.
TFontSpec PreviewCaptionFont(int pictureWidth);

// Centred horizontally on the text's width, its top at the picture's height / 1.1.
TPoint PreviewCaptionOrigin(int pictureWidth, int pictureHeight, int textWidth);

// Draws the caption into the picture in half-transparent red. A picture decoded smaller than the
// file's stored size gets the caption of the stored picture, scaled down with it.
void DrawPreviewCaption(TBitmap32& picture, TSize storedSize, std::uintmax_t fileBytes);

// The file decoded for a view of the cover size (see LoadDisplayRaster) and captioned. Fails with
// the reason when the file cannot be read or decoded; a caption that cannot be drawn leaves the
// picture without one.
TBitmap32 LoadPreview(const std::string& path, TSize cover);

}  // namespace licytex
