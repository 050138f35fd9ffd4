/*
 * Loads a watermark logo and stamps it, or a text, onto a picture. LoadLogo checks the path and
 * returns a read-only raster, the form in which DrawWatermark takes its logo; DrawWatermark
 * measures the stamp, gets its top-left corner from WatermarkOrigin and draws there. The last
 * decoded logo is kept in function-level statics under a mutex, and is reused while path, size,
 * time and key colour all match.
 */
#include "engine/job/Watermark.h"

#include "engine/core/Blend.h"
#include "engine/core/ImageError.h"
#include "engine/core/SystemColors.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"
#include "engine/text/TextRenderer.h"

#include <filesystem>
#include <mutex>

namespace licytex {
namespace {

// A logo file as a job finds it: once changed, it has another size or time.
struct TLogoSource {
    std::string Path;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Time;
    std::optional<TColor> TransparentColor;
    bool operator==(const TLogoSource&) const = default;
};

std::optional<TLogoSource> FindLogoSource(const std::string& path, std::optional<TColor> transparentColor)
{
    std::error_code error;
    TLogoSource source{path, std::filesystem::file_size(path, error), {}, transparentColor};
    // A successful second call would clear the error of the first, so the time is read only once
    // the size is known.
    if (!error)
        source.Time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return source;
}

std::shared_ptr<const TBitmap32> DecodeLogo(const std::string& path, std::optional<TColor> transparentColor)
{
    auto logo = std::make_shared<TBitmap32>();
    FileFormatList().LoadRaster(path, *logo);
    if (transparentColor)
        ApplyTransparentColor(*logo, *transparentColor);
    return logo;
}

// The jobs of a run, often on several threads at once, stamp the same logo: the last one decoded serves every job of
// the same file, which would otherwise be decoded again for each picture.
std::shared_ptr<const TBitmap32> SharedLogo(const std::string& path, std::optional<TColor> transparentColor)
{
    static std::mutex mutex;
    static std::optional<TLogoSource> decodedSource;
    static std::shared_ptr<const TBitmap32> decoded;
    // Taken before decoding: if the file is rewritten meanwhile, the older size or time stays on
    // record and the next job decodes again.
    const std::optional<TLogoSource> source = FindLogoSource(path, transparentColor);
    if (!source)
        return DecodeLogo(path, transparentColor);  // fails as a file that cannot be read
    // Held while decoding, so that jobs starting together wait for one decoding instead of each doing it.
    const std::lock_guard lock(mutex);
    // An empty decodedSource equals no found source, so the first job always decodes.
    if (source != decodedSource) {
        // Decoding may throw, so the record is updated after it: a failure leaves the previous
        // logo and its source still matching.
        decoded = DecodeLogo(path, transparentColor);
        decodedSource = source;
    }
    return decoded;
}

}  // namespace

// Only exact matches count, compared under kColorMask; a matching pixel keeps its colour bits and
// loses the rest, its alpha.
void ApplyTransparentColor(TBitmap32& image, TColor key)
{
    const TColor32 keyColor = ToColor32(key) & kColorMask;
    TColor32* pixel = image.Bits();
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        if ((pixel[i] & kColorMask) == keyColor)
            pixel[i] &= kColorMask;
}

// For a 100×40 stamp on an 800×600 picture, wlBottomRight gives (695, 555) and wlTopCenter (350,
// 5). Nothing is clamped: a stamp larger than the picture can get a negative origin.
std::optional<TPoint> WatermarkOrigin(TWatermarkLocation location, TSize picture, TSize watermark)
{
    constexpr int kMargin = 5;
    const int left = kMargin;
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
    // A location outside the six cases has no origin, and DrawWatermark then draws nothing.
    return std::nullopt;
}

std::shared_ptr<const TBitmap32> LoadLogo(const TWatermarkSettings& watermark)
{
    const std::string& path = watermark.LogoFile;
    // A path that exists without being a file gets a different message from one that is missing.
    if (!FileExists(path))
        throw EImageError(std::string(PathExists(path) ? "Znak wodny nie jest plikiem obrazu."
                                                       : "Plik znaku wodnego nie został znaleziony.") +
                          "\r\n" + path);
    return SharedLogo(path, watermark.KeyColor);
}

void DrawWatermark(TBitmap32& image, const TWatermarkSettings& watermark, const TBitmap32* logo)
{
    const TSize picture{image.Width(), image.Height()};
    if (watermark.Kind == wkText) {
        // The same font measures and draws the text, so right and bottom margins hold.
        const TFontSpec font{watermark.FontName, watermark.FontSize};
        const auto origin = WatermarkOrigin(watermark.Location, picture, TextExtent(font, watermark.Text));
        if (origin)
            DrawAntialiasedText(image, origin->X, origin->Y, watermark.Text, font, ToColor32(watermark.TextColor));
    } else if (watermark.Kind == wkLogo && logo) {
        const auto origin = WatermarkOrigin(watermark.Location, picture, {logo->Width(), logo->Height()});
        if (origin)
            BlendDraw(*logo, watermark.LogoAlpha, image, origin->X, origin->Y);
    }
}

}  // namespace licytex
