#pragma once

#include "engine/core/Size.h"

namespace licytex {

// One shrinking round: each side divided by 1.1 and rounded. Sides of 5 or less stay.
TSize ShrinkStep(TSize size);

// The largest size of the same aspect within bound (halves to even), never below 1 pixel;
// a size already within the bound is returned unchanged.
TSize FitWithin(TSize size, TSize bound);

}  // namespace licytex
