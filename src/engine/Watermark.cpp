/*
 * Puts a text or logo watermark onto a picture. For a logo, PrepareLogo has to run before
 * DrawWatermark: it loads the file into logo_ and applies the transparent colour, while
 * DrawWatermark only reads logo_ and skips a logo that is not loaded. Both kinds take their
 * top-left corner from WatermarkOrigin, and without an origin nothing is drawn.
 */
#include "engine/Watermark.h"

#include "engine/Blend.h"
#include "engine/ImageError.h"
#include "engine/SystemColors.h"
#include "engine/TextRenderer.h"
#include "engine/formats/FileFormatList.h"

namespace licytex {

// Matches the colour exactly but ignores alpha, so half-transparent pixels of the key colour are
// cleared too. Only the alpha becomes 0; the colour bits stay.
void ApplyTransparentColor(TBitmap32& image, TColor key)
{
    const TColor32 keyColor = ToColor32(key) & kColorMask;
    TColor32* pixel = image.Bits();
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        if ((pixel[i] & kColorMask) == keyColor)
            pixel[i] &= kColorMask;
}

std::optional<TPoint> WatermarkOrigin(TWatermarkLocation location, TSize picture, TSize watermark)
{
    constexpr int kMargin = 5;
    const int left = kMargin;
    // For a picture 800 wide and a watermark 200 wide, centre is 300 and right is 595. A watermark
    // larger than the picture gives negative offsets, which BlendDraw clips.
    const int centre = (picture.Width - watermark.Width) / 2;
    const int right = picture.Width - watermark.Width - kMargin;
    const int top = kMargin;
    const int bottom = picture.Height - watermark.Height - kMargin;
    switch (location) {
    case wlTopLeft:
        return TPoint{left, top};
    case wlTopCenter:
        return TPoint{centre, top};
    case wlTopRight:
        return TPoint{right, top};
    case wlBottomLeft:
        return TPoint{left, bottom};
    case wlBottomCenter:
        return TPoint{centre, bottom};
    case wlBottomRight:
        return TPoint{right, bottom};
    }
    // Reached by a location without a case above.
    return std::nullopt;
}

void TImageProcessor::PrepareLogo()
{
    // With the watermark off, a missing logo file is no error.
    if (!watermarkEnabled_)
        return;
    if (!FileExists(logoFile_))
        throw EImageError(std::string(PathExists(logoFile_) ? "Znak wodny nie jest plikiem obrazu."
                                                            : "Plik znaku wodnego nie został znaleziony.") +
                          "\r\n" + logoFile_);
    logo_ = std::make_unique<TBitmap32>();
    FileFormatList().LoadRaster(logoFile_, *logo_);
    if (transparentColor_)
        ApplyTransparentColor(*logo_, *transparentColor_);
}

void TImageProcessor::DrawWatermark(TBitmap32& image) const
{
    const TSize picture{image.Width(), image.Height()};
    if (watermarkKind_ == wkText) {
        const TFontSpec font{fontName_, fontSize_};
        const auto origin = WatermarkOrigin(watermarkLocation_, picture, TextExtent(font, watermarkText_));
        if (origin)
            DrawAntialiasedText(image, origin->X, origin->Y, watermarkText_, font, ToColor32(textColor_));
    } else if (watermarkKind_ == wkLogo && logo_) {
        const auto origin = WatermarkOrigin(watermarkLocation_, picture, {logo_->Width(), logo_->Height()});
        if (origin)
            BlendDraw(*logo_, logoAlpha_, image, origin->X, origin->Y);
    }
}

}  // namespace licytex
