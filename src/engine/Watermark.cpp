#include "engine/ImageProcessor.h"

namespace licytex {

void TImageProcessor::PrepareLogo() {}

void TImageProcessor::DrawWatermark(TBitmap32&) const {}

}  // namespace licytex
