#pragma once

#include "engine/core/Color32.h"

namespace licytex {

// The opaque TColor32 of a TColor; a value with the top bit set names a system colour by
// its low byte.
TColor32 ToColor32(TColor color);

}  // namespace licytex
