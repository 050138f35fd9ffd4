#include "engine/job/SizeRules.h"

#include "engine/core/Rounding.h"

#include <algorithm>

namespace licytex {

TSize ShrinkStep(TSize size) { return {RoundHalfToEven(size.Width / 1.1), RoundHalfToEven(size.Height / 1.1)}; }

TSize FitWithin(TSize size, TSize bound)
{
    if (size.Width <= bound.Width && size.Height <= bound.Height)
        return size;
    const double ratioW = double(size.Width) / double(bound.Width);
    const double ratioH = double(size.Height) / double(bound.Height);
    const double ratio = ratioW > ratioH ? ratioW : ratioH;
    // A strip far thinner than the bound would round a side to 0; keep one pixel of it.
    return {std::max(1, RoundHalfToEven(size.Width / ratio)), std::max(1, RoundHalfToEven(size.Height / ratio))};
}

}  // namespace licytex
