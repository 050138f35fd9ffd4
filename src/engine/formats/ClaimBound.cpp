#include "engine/formats/ClaimBound.h"

#include "engine/core/Bitmap32.h"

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

void CheckPictureSize(std::int64_t width, std::int64_t height, std::uint64_t stored)
{
    // A product that wraps belongs to a size CheckSize refuses; refused here, a picture never waits at the raster gate.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (width > 0 && height > 0 && pixels > kFreePixels && !CanProduce(pixels, stored, kDensestPicture))
        TBitmap32::RefuseSize();
    TBitmap32::CheckSize(width, height);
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
