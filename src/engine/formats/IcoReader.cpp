#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/IconImage.h"

#include <string_view>

namespace licytex {
namespace {

constexpr TColor32 kOpaqueWhite = 0xFFFFFFFF;
constexpr TColor32 kOpaqueRed = 0xFFFF0000;
constexpr std::string_view kTooLarge = "Can't allocate the DIB handle";

// Icons are decoded the way the desktop decodes them, which names no detail of what is wrong.
TIconImage ReadIcon(std::span<const std::uint8_t> file)
{
    try {
        return ReadIconFile(file, "ICO");
    } catch (const EImageError& error) {
        if (error.what() == kTooLarge)
            throw;
        throw EImageError("Icon image is not valid");
    }
}

}  // namespace

// Drawn onto white and onto red: the conversion makes transparent whatever differs, which covers the
// masked pixels, the inverting ones and those with any transparency.
TDecodedPicture ReadIco(std::span<const std::uint8_t> file)
{
    const TIconImage icon = ReadIcon(file);
    TDecodedPicture decoded;
    decoded.Image = DrawIcon(icon, kOpaqueWhite);
    decoded.OnRed = DrawIcon(icon, kOpaqueRed);
    return decoded;
}

}  // namespace licytex
