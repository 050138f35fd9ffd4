#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Color32.h"
#include "engine/core/Size.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace licytex {

enum TWatermarkLocation : std::uint8_t {
    wlTopLeft = 0,
    wlTopCenter = 1,
    wlTopRight = 2,
    wlBottomLeft = 3,
    wlBottomCenter = 4,
    wlBottomRight = 5,
};

enum TWatermarkKind : std::uint8_t {
    wkText = 0,
    wkLogo = 1,
};

// The mark a picture is stamped with.
struct TWatermarkSettings {
    bool BeforeResize = false;  // stamped on the source rather than on the result
    TWatermarkKind Kind = wkText;
    std::string Text;
    std::string FontName;
    int FontSize = 0;  // points
    TColor TextColor = 0;
    std::string LogoFile;
    int LogoAlpha = 0;               // of 255
    std::optional<TColor> KeyColor;  // the logo's colour that turns transparent
    TWatermarkLocation Location = wlTopLeft;

    bool operator==(const TWatermarkSettings&) const = default;
};

struct TPoint {
    int X;
    int Y;
    bool operator==(const TPoint&) const = default;
};

// The place stored as a list index; an index outside the six places gives top left.
constexpr TWatermarkLocation WatermarkLocationOf(int index)
{
    return index >= wlTopLeft && index <= wlBottomRight ? TWatermarkLocation(index) : wlTopLeft;
}

// Pixels whose colour is exactly the key's lose their alpha and keep their colour.
void ApplyTransparentColor(TBitmap32& image, TColor key);

// Top-left corner of a w × h watermark on a W × H picture, 5 pixels in from the edges;
// none for a location outside the six places.
std::optional<TPoint> WatermarkOrigin(TWatermarkLocation location, TSize picture, TSize watermark);

// The logo of a logo watermark, with its key colour applied; raises EImageError when the file is missing or is
// not a picture.
std::shared_ptr<const TBitmap32> LoadLogo(const TWatermarkSettings& watermark);

// Stamps the watermark on the image; a logo watermark needs the logo LoadLogo gave, and draws nothing without one.
void DrawWatermark(TBitmap32& image, const TWatermarkSettings& watermark, const TBitmap32* logo);

}  // namespace licytex
