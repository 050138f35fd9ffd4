#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadBmp(std::span<const std::uint8_t>)
{
    ThrowNotReadable("Bmp");
}

std::unique_ptr<TGraphic> NewBmpWriter()
{
    return NewRefusingWriter("not yet");
}

}  // namespace licytex
