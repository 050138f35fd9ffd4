#include "engine/formats/Codecs.h"

namespace licytex {

std::unique_ptr<TGraphic> NewPcxWriter() { return NewRefusingWriter("not yet"); }

}  // namespace licytex
