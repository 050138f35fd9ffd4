#include "engine/formats/ClaimBound.h"

#include "engine/Bitmap32.h"

#include <algorithm>
#include <limits>

namespace licytex {

// claimed / stored ≤ Produced / Stored, multiplied out; a product beyond 64 bits means a claim too large, or data
// more than plenty.
bool CanProduce(std::uint64_t claimed, std::uint64_t stored, TBestRatio best)
{
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    if (claimed > kLargest / best.Stored)
        return false;
    return stored > kLargest / best.Produced || claimed * best.Stored <= stored * best.Produced;
}

void CheckClaim(std::uint64_t claimed, std::uint64_t stored, TBestRatio best)
{
    if (!CanProduce(claimed, stored, best))
        TBitmap32::RefuseSize();
}

std::uint64_t DistinctBytes(std::vector<TByteRange> ranges)
{
    std::ranges::sort(ranges, {}, &TByteRange::Start);
    std::uint64_t total = 0;
    std::uint64_t coveredUpTo = 0;
    for (const TByteRange& range : ranges) {
        const std::uint64_t from = std::max(range.Start, coveredUpTo);
        const std::uint64_t end = range.Start + range.Length;
        if (end > from) {
            total += end - from;
            coveredUpTo = end;
        }
    }
    return total;
}

}  // namespace licytex
