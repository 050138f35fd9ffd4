/*
 * Loads a picture for preview and writes its stored dimensions and file size near its bottom edge.
 * LoadPreview decodes first, then DrawPreviewCaption chooses the font from the stored width but
 * the position from the decoded picture, whose size may differ.
 */
#include "imagelist/PreviewCaption.h"

#include "engine/core/Rounding.h"
#include "engine/formats/FileFormatList.h"

#include <cmath>
#include <exception>
#include <filesystem>

namespace licytex {

namespace {

constexpr TColor32 kCaptionColor = 0x7FFF0000;
constexpr int kWidthPerPoint = 30;
constexpr double kCaptionHeightRatio = 1.1;
constexpr std::uintmax_t kBytesPerKiB = 1024;

}  // namespace

std::string PreviewCaptionText(int width, int height, std::uintmax_t fileBytes)
{
    return std::to_string(width) + "x" + std::to_string(height) + " , " + std::to_string(fileBytes / kBytesPerKiB) +
           " kB";
}

// Below 30 pixels of width the division gives 0 points, which TFontFace raises to one pixel per
// em.
TFontSpec PreviewCaptionFont(int pictureWidth) { return {"Tahoma", pictureWidth / kWidthPerPoint, true}; }

TPoint PreviewCaptionOrigin(int pictureWidth, int pictureHeight, int textWidth)
{
    // Text wider than the picture gets a negative X and overhangs both sides alike: (100 - 140) /
    // 2 = -20.
    return {(pictureWidth - textWidth) / 2, RoundHalfToEven(pictureHeight / kCaptionHeightRatio)};
}

void DrawPreviewCaption(TBitmap32& picture, TSize storedSize, std::uintmax_t fileBytes)
{
    TFontSpec font = PreviewCaptionFont(storedSize.Width);
    // Stored 3000 wide gives 100 points; decoded at 1500, the caption shrinks to 50.
    if (picture.Width() != storedSize.Width)
        font.SizePoints = int(std::lround(double(font.SizePoints) * picture.Width() / storedSize.Width));
    const std::string text = PreviewCaptionText(storedSize.Width, storedSize.Height, fileBytes);
    const TPoint origin = PreviewCaptionOrigin(picture.Width(), picture.Height(), TextExtent(font, text).Width);
    DrawAntialiasedText(picture, origin.X, origin.Y, text, font, kCaptionColor);
}

TBitmap32 LoadPreview(const std::string& path, TSize cover)
{
    TBitmap32 picture;
    const TSize stored = FileFormatList().LoadDisplayRaster(path, cover, picture);
    // A failing file_size also costs only the caption, while a decoding error above reaches the
    // caller.
    try {
        DrawPreviewCaption(picture, stored, std::filesystem::file_size(path));
    } catch (const std::exception&) {
        // The picture itself is worth showing without its caption.
    }
    return picture;
}

}  // namespace licytex
