#pragma once

#include "engine/core/ImageError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace licytex {

// The refusal of a file whose layout its reader does not take.
[[noreturn]] inline void ThrowInvalidFormat(std::string_view formatName)
{
    throw EImageError("Cannot load image. Invalid or unexpected " + std::string(formatName) + " image format.");
}

// The little-endian 16-bit value at offset, which the caller has checked lies within bytes.
inline std::uint32_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return bytes[offset] | std::uint32_t{bytes[offset + 1]} << 8;
}

// Bounds-checked reading of a file held in memory. Reading past the end fails with
// "Stream read error in %s file." naming the format.
class TByteReader {
public:
    TByteReader(std::span<const std::uint8_t> data, std::string_view formatName) : data_(data), formatName_(formatName)
    {
    }

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - position_; }

    void Seek(std::size_t position)
    {
        if (position > data_.size())
            ThrowReadError();
        position_ = position;
    }
    void Skip(std::size_t count) { Seek(Need(count) + count); }

    std::span<const std::uint8_t> Bytes(std::size_t count)
    {
        const std::size_t start = Need(count);
        position_ += count;
        return data_.subspan(start, count);
    }

    std::uint8_t U8() { return Bytes(1)[0]; }
    std::uint16_t U16LE() { return std::uint16_t(Get(2, false)); }
    std::uint32_t U32LE() { return std::uint32_t(Get(4, false)); }
    std::uint16_t U16BE() { return std::uint16_t(Get(2, true)); }
    std::uint32_t U32BE() { return std::uint32_t(Get(4, true)); }
    std::int32_t S32LE() { return std::int32_t(U32LE()); }

    [[noreturn]] void ThrowReadError() const
    {
        throw EImageError("Stream read error in " + std::string(formatName_) + " file.");
    }

private:
    std::size_t Need(std::size_t count) const
    {
        if (count > Remaining())
            ThrowReadError();
        return position_;
    }
    std::uint64_t Get(std::size_t count, bool bigEndian)
    {
        const auto bytes = Bytes(count);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = bigEndian ? i : count - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::string_view formatName_;
    std::size_t position_ = 0;
};

}  // namespace licytex
