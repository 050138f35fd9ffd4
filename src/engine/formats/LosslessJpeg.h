#pragma once

#include "engine/core/Orientation.h"
#include "engine/io/FileIO.h"

#include <cstdint>
#include <optional>
#include <span>

namespace licytex {

// The JPEG file with its upright picture mirrored or turned by transform without decoding it: the coefficients of
// its blocks are moved, so the picture loses nothing, and its other markers are kept, the Exif orientation set to
// upright. None where that cannot be done exactly, as when partial blocks at an edge would have to move inside
// the picture. Fails as the JPEG reader does on a file it refuses before decoding anything.
std::optional<TByteStream> TransformedLosslessly(std::span<const std::uint8_t> jpeg, TOrientation transform);

}  // namespace licytex
