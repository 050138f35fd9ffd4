/*
 * Appends numbers and text to the end of a byte stream, lowest byte first in the LE functions and
 * highest first in the BE ones.
 */
#pragma once

#include "engine/io/FileIO.h"

#include <cstdint>
#include <string_view>

namespace licytex {

inline void PutU8(TByteStream& out, std::uint8_t value) { out.push_back(value); }

inline void PutU16LE(TByteStream& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void PutU32LE(TByteStream& out, std::uint32_t value)
{
    // The low half goes first: 0x11223344 is stored as 44 33 22 11.
    PutU16LE(out, std::uint16_t(value));
    PutU16LE(out, std::uint16_t(value >> 16));
}

inline void PutU16BE(TByteStream& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

inline void PutU32BE(TByteStream& out, std::uint32_t value)
{
    PutU16BE(out, std::uint16_t(value >> 16));
    PutU16BE(out, std::uint16_t(value));
}

// No length goes before the characters and no zero after them.
inline void PutText(TByteStream& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace licytex
