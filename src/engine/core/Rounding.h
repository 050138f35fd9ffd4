#pragma once

#include <cmath>

namespace licytex {

// Halves go to the even neighbour, as nearbyint does under the default rounding mode.
inline int RoundHalfToEven(double value) { return int(std::nearbyint(value)); }

}  // namespace licytex
