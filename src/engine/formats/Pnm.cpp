#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadPnm(std::span<const std::uint8_t>)
{
    ThrowNotReadable("PPM");
}

std::unique_ptr<TGraphic> NewPpmWriter() { return NewRefusingWriter("not yet"); }
std::unique_ptr<TGraphic> NewPgmWriter() { return NewRefusingWriter("not yet"); }

}  // namespace licytex
