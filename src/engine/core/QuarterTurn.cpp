/*
 * Both quarter turns are left to Oriented, which builds the turned picture as a new bitmap.
 */
#include "engine/core/QuarterTurn.h"

#include "engine/core/Orientation.h"

namespace licytex {

TBitmap32 TurnedLeft(const TBitmap32& picture) { return Oriented(picture, TOrientation::TurnLeft); }

TBitmap32 TurnedRight(const TBitmap32& picture) { return Oriented(picture, TOrientation::TurnRight); }

}  // namespace licytex
