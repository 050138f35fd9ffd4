/*
 * Refuses every GIF alike, leaving the bytes it is given unread.
 */
#include "engine/formats/Codecs.h"

namespace licytex {

TDecodedPicture ReadGif(std::span<const std::uint8_t>)
{
    ThrowNotReadable("GIF");
}

}  // namespace licytex
