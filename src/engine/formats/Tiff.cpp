#include "engine/formats/Codecs.h"

namespace licytex {

std::unique_ptr<TGraphic> NewTiffWriter() { return NewRefusingWriter("not yet"); }

}  // namespace licytex
