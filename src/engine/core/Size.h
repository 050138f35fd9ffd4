/*
 * Pairs a width with a height; sizes are equal only when both match.
 */
#pragma once

namespace licytex {

struct TSize {
    int Width;
    int Height;
    bool operator==(const TSize&) const = default;
};

}  // namespace licytex
