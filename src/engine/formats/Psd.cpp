/*
 * Makes the PSD writer a refusing one, built with the text "not yet".
 */
#include "engine/formats/Codecs.h"

namespace licytex {

std::unique_ptr<TGraphic> NewPsdWriter() { return NewRefusingWriter("not yet"); }

}  // namespace licytex
