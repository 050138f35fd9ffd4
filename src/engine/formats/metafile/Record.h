#pragma once

// One record of a metafile: little-endian fields read at offsets, each read checked against the
// record's end, so that a record too short for what its type needs is refused.

#include "engine/core/ImageError.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace licytex {

constexpr char kInvalidMetafile[] = "Metafile is not valid";

[[noreturn]] inline void ThrowInvalidMetafile() { throw EImageError(kInvalidMetafile); }

class TRecord {
public:
    explicit TRecord(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }

    std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t count) const
    {
        if (offset > bytes_.size() || count > bytes_.size() - offset)
            ThrowInvalidMetafile();
        return bytes_.subspan(offset, count);
    }

    std::uint8_t U8(std::size_t offset) const { return Bytes(offset, 1)[0]; }
    std::uint16_t U16(std::size_t offset) const { return std::uint16_t(Get(offset, 2)); }
    std::int16_t S16(std::size_t offset) const { return std::int16_t(U16(offset)); }
    std::uint32_t U32(std::size_t offset) const { return std::uint32_t(Get(offset, 4)); }
    std::int32_t S32(std::size_t offset) const { return std::int32_t(U32(offset)); }
    float F32(std::size_t offset) const { return std::bit_cast<float>(U32(offset)); }

private:
    std::uint64_t Get(std::size_t offset, std::size_t count) const
    {
        const auto bytes = Bytes(offset, count);
        std::uint64_t value = 0;
        for (std::size_t i = count; i-- > 0;)
            value = (value << 8) | bytes[i];
        return value;
    }

    std::span<const std::uint8_t> bytes_;
};

}  // namespace licytex
