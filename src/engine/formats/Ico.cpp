#include "engine/formats/Codecs.h"
#include "engine/formats/IconImage.h"

namespace licytex {
namespace {

constexpr TColor32 kOpaqueWhite = 0xFFFFFFFF;
constexpr TColor32 kOpaqueRed = 0xFFFF0000;

}  // namespace

// Drawn onto white and onto red: the conversion makes transparent whatever differs, which covers the
// masked pixels, the inverting ones and those with any transparency.
TDecodedPicture ReadIco(std::span<const std::uint8_t> file)
{
    const TIconImage icon = ReadIconFile(file, "ICO");
    TDecodedPicture decoded;
    decoded.Image = DrawIcon(icon, kOpaqueWhite);
    decoded.OnRed = DrawIcon(icon, kOpaqueRed);
    return decoded;
}

}  // namespace licytex
