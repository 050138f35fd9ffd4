#pragma once

// libtiff's I/O for the TIFF reader and writer: a file held in memory, never mapped.

#include "engine/io/FileIO.h"

#include <cstdint>
#include <span>

#include <tiffio.h>

namespace licytex {

struct TTiffMemoryFile {
    TByteStream* Growing = nullptr;         // where writes go; none for a file that is only read
    std::span<const std::uint8_t> Bytes{};  // what the file holds so far
    toff_t Position = 0;
};

// TIFFClientOpenExt over the memory file, which must outlive the handle.
TIFF* OpenTiffInMemory(TTiffMemoryFile& file, const char* name, const char* mode, TIFFOpenOptions* options);

}  // namespace licytex
