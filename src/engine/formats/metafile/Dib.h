#pragma once

// Device-independent bitmaps inside metafile records, decoded by the BMP reader.

#include "engine/core/Bitmap32.h"
#include "engine/formats/metafile/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace licytex {

// The usage of a DIB whose colour table indexes a logical palette, which the player does not keep.
constexpr std::uint32_t kDibPalColors = 1;

// The bitmap of a BITMAPINFO (header and colour table) and its bits, every pixel opaque, rows top
// down; none when it cannot be decoded (the record is then skipped, as GDI fails the call).
std::optional<TBitmap32> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

// The same for a packed DIB, whose bits follow its colour table.
std::optional<TBitmap32> DecodePackedDib(std::span<const std::uint8_t> packed);

// A source rectangle of a DIB call in the decoded image's rows: the call counts rows from the bottom of a
// bottom-up DIB.
TRectD DibSourceFromTop(std::span<const std::uint8_t> info, const TBitmap32& image, const TRectD& source);

// The average colour of a pattern brush's bitmap, which the player fills with instead of the pattern.
TColor32 AverageColor(const TBitmap32& bitmap);

}  // namespace licytex
