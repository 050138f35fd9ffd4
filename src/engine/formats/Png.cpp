#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadPng(std::span<const std::uint8_t>)
{
    ThrowNotReadable("Png");
}

std::unique_ptr<TGraphic> NewPngWriter()
{
    return NewRefusingWriter("not yet");
}

}  // namespace licytex
