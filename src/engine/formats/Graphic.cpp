/*
 * Encodes wholly in memory before writing, so a throwing encoder leaves the file untouched.
 */
#include "engine/formats/Graphic.h"

namespace licytex {

void TGraphic::EncodeToFile(const std::string& path)
{
    TByteStream bytes;
    EncodeToStream(bytes);
    WriteFileReplacing(path, bytes);
}

}  // namespace licytex
