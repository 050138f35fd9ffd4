#pragma once

#include "engine/core/Orientation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace licytex {

// The orientation entry of a JPEG file's Exif block (the first APP1 segment that starts "Exif\0\0"): a SHORT
// holding one value in the first directory. Nothing else about the block is read.
struct TOrientationEntry {
    std::size_t ValueOffset;  // of the value's two bytes in the file
    bool BigEndian;
    unsigned Value;  // as stored; it may name no orientation
};

// None when the file has no such entry, or the block is cut short or malformed on the way to it.
std::optional<TOrientationEntry> FindOrientationEntry(std::span<const std::uint8_t> jpeg);

// The orientation the file's Exif block names; upright when it names none or cannot be read.
TOrientation JpegOrientation(std::span<const std::uint8_t> jpeg);

// Sets the file's orientation entry, when it has one, to upright.
void MarkJpegUpright(std::span<std::uint8_t> jpeg);

}  // namespace licytex
