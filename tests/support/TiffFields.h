#pragma once

#include "engine/io/FileIO.h"
#include "support/CodecTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <tiffio.h>
#include <utility>

namespace licytex::test {

inline std::uint32_t LittleEndianAt(const TByteStream& file, std::size_t offset, int byteCount)
{
    std::uint32_t value = 0;
    for (int i = byteCount; i-- > 0;)
        value = (value << 8) | file.at(offset + std::size_t(i));
    return value;
}

inline std::size_t FirstDirectory(const TByteStream& file) { return LittleEndianAt(file, 4, 4); }

// The first directory's entry of the tag in a little-endian file.
inline std::size_t EntryOf(const TByteStream& file, std::uint16_t tag)
{
    const std::size_t directory = FirstDirectory(file);
    for (std::size_t i = 0; i < LittleEndianAt(file, directory, 2); ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (LittleEndianAt(file, entry, 2) == tag)
            return entry;
    }
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

using TTiffField = std::pair<std::uint16_t, std::uint32_t>;

// The little-endian TIFF file with each tag's entry rewritten to hold one LONG value. A tag whose values do not fit
// its entry keeps them where they are, and the value given becomes the offset that points to them.
inline TByteStream WithTiffFields(TByteStream file, std::initializer_list<TTiffField> fields)
{
    for (const auto& [tag, value] : fields) {
        const std::size_t entry = EntryOf(file, tag);
        const std::uint32_t valueBytes = LittleEndianAt(file, entry + 2, 2) == TIFF_SHORT ? 2 : 4;
        if (LittleEndianAt(file, entry + 4, 4) * valueBytes <= 4) {
            file = Patched(file, entry + 2, TIFF_LONG, 2);
            file = Patched(file, entry + 4, 1, 4);
        }
        file = Patched(file, entry + 8, value, 4);
    }
    return file;
}

}  // namespace licytex::test
