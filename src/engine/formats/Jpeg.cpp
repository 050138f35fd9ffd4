#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadJpeg(std::span<const std::uint8_t>)
{
    ThrowNotReadable("Jpeg");
}

std::unique_ptr<TGraphic> NewJpegWriter()
{
    return NewRefusingWriter("not yet");
}

}  // namespace licytex
