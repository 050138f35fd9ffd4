#include "engine/formats/TiffMemoryFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace licytex {
namespace {

TTiffMemoryFile& FileOf(thandle_t handle) { return *static_cast<TTiffMemoryFile*>(handle); }

tmsize_t ReadFromMemory(thandle_t handle, void* target, tmsize_t size)
{
    TTiffMemoryFile& file = FileOf(handle);
    if (size <= 0 || file.Position >= file.Bytes.size())
        return 0;
    const std::size_t count = std::min<std::size_t>(std::size_t(size), file.Bytes.size() - file.Position);
    std::memcpy(target, file.Bytes.data() + file.Position, count);
    file.Position += count;
    return tmsize_t(count);
}

bool TryGrow(TByteStream& bytes, std::size_t size) noexcept
{
    try {
        if (bytes.size() < size)
            bytes.resize(size);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

tmsize_t WriteToMemory(thandle_t handle, void* source, tmsize_t size)
{
    TTiffMemoryFile& file = FileOf(handle);
    if (!file.Growing || size < 0 || !TryGrow(*file.Growing, std::size_t(file.Position) + std::size_t(size)))
        return -1;
    file.Bytes = *file.Growing;
    std::memcpy(file.Growing->data() + file.Position, source, std::size_t(size));
    file.Position += toff_t(size);
    return size;
}

// A position past the end is fine: the next write fills the gap.
toff_t SeekInMemory(thandle_t handle, toff_t offset, int whence)
{
    TTiffMemoryFile& file = FileOf(handle);
    if (whence == SEEK_CUR)
        offset += file.Position;
    else if (whence == SEEK_END)
        offset += file.Bytes.size();
    file.Position = offset;
    return offset;
}

toff_t SizeOfMemory(thandle_t handle) { return FileOf(handle).Bytes.size(); }

int CloseMemory(thandle_t) { return 0; }

// A written buffer moves as it grows, so it is never handed out as a mapping; libtiff then reads instead.
int RefuseMapping(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* OpenTiffInMemory(TTiffMemoryFile& file, const char* name, const char* mode, TIFFOpenOptions* options)
{
    return TIFFClientOpenExt(name, mode, &file, ReadFromMemory, WriteToMemory, SeekInMemory, CloseMemory, SizeOfMemory,
                             RefuseMapping, UnmapNothing, options);
}

}  // namespace licytex
