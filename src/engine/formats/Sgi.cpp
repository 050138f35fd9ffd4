#include "engine/formats/Codecs.h"

namespace licytex {

std::unique_ptr<TGraphic> NewSgiRgbWriter() { return NewRefusingWriter("not yet"); }
std::unique_ptr<TGraphic> NewSgiRgbaWriter() { return NewRefusingWriter("not yet"); }
std::unique_ptr<TGraphic> NewSgiGreyWriter() { return NewRefusingWriter("not yet"); }

}  // namespace licytex
