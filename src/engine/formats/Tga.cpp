#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadTga(std::span<const std::uint8_t>)
{
    ThrowNotReadable("Tga");
}

std::unique_ptr<TGraphic> NewTgaWriter()
{
    return NewRefusingWriter("not yet");
}

}  // namespace licytex
