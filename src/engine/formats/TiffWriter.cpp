#include "engine/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tiffio.h>

namespace licytex {
namespace {

constexpr int kSamplesPerPixel = 3;

// The file libtiff writes, held in memory, and the last complaint libtiff made about it.
struct TTiffMemoryFile {
    TByteStream Bytes;
    toff_t Position = 0;
    std::array<char, 200> LastError{};
};

TTiffMemoryFile& FileOf(thandle_t handle) { return *static_cast<TTiffMemoryFile*>(handle); }

tmsize_t ReadFromMemory(thandle_t handle, void* target, tmsize_t size)
{
    TTiffMemoryFile& file = FileOf(handle);
    if (size < 0 || file.Position >= file.Bytes.size())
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
    if (size < 0 || !TryGrow(file.Bytes, std::size_t(file.Position) + std::size_t(size)))
        return -1;
    std::memcpy(file.Bytes.data() + file.Position, source, std::size_t(size));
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

// The buffer moves as it grows, so it is never handed out as a mapping; libtiff then reads instead.
int RefuseMapping(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

int RememberError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    auto& text = static_cast<TTiffMemoryFile*>(userData)->LastError;
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return 1;  // handled: libtiff's own handlers would print to stderr
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void ThrowWriteError(const TTiffMemoryFile& file)
{
    throw EImageError("Cannot save the TIFF image: " + std::string(file.LastError.data()));
}

// A TIFF writer over a memory file, closed (and so complete) when it goes out of scope.
class TTiffWriter {
public:
    explicit TTiffWriter(TTiffMemoryFile& file)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            ThrowWriteError(file);
        TIFFOpenOptionsSetErrorHandlerExtR(options, RememberError, &file);
        TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, &file);
        tiff_ = TIFFClientOpenExt("memory", "w", &file, ReadFromMemory, WriteToMemory, SeekInMemory, CloseMemory,
                                  SizeOfMemory, RefuseMapping, UnmapNothing, options);
        TIFFOpenOptionsFree(options);
        if (!tiff_)
            ThrowWriteError(file);
    }
    ~TTiffWriter() { TIFFClose(tiff_); }
    TTiffWriter(const TTiffWriter&) = delete;
    TTiffWriter& operator=(const TTiffWriter&) = delete;

    TIFF* Handle() const { return tiff_; }

private:
    TIFF* tiff_ = nullptr;
};

bool DescribeRgb(TIFF* tiff, TSize size)
{
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(size.Width)) &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(size.Height)) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kSamplesPerPixel) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
           TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

void DropAlpha(const TColor32* pixels, int width, std::vector<std::uint8_t>& rgb)
{
    std::uint8_t* sample = rgb.data();
    for (int x = 0; x < width; ++x) {
        *sample++ = RedOf(pixels[x]);
        *sample++ = GreenOf(pixels[x]);
        *sample++ = BlueOf(pixels[x]);
    }
}

// Deflated RGB strips in a memory file that only grows, so its size so far is never more than the
// finished file's. The directory comes last.
class TTiffRowEncoder final : public TRowEncoder {
public:
    explicit TTiffRowEncoder(TSize size) : rgb_(std::size_t(size.Width) * kSamplesPerPixel)
    {
        if (size.Width == 0 || size.Height == 0)
            throw EImageError("Cannot save a picture of zero width or height as a TIFF image.");
        writer_.emplace(file_);
        if (!DescribeRgb(writer_->Handle(), size))
            ThrowWriteError(file_);
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        const int width = int(rgb_.size() / kSamplesPerPixel);
        for (int y = 0; y < count; ++y, ++nextRow_) {
            DropAlpha(rows + std::size_t(y) * std::size_t(width), width, rgb_);
            if (TIFFWriteScanline(writer_->Handle(), rgb_.data(), nextRow_, 0) < 0)
                ThrowWriteError(file_);
        }
    }
    std::size_t BytesWritten() const override { return file_.Bytes.size(); }
    TByteStream Finish() override
    {
        if (!TIFFWriteDirectory(writer_->Handle()))
            ThrowWriteError(file_);
        writer_.reset();
        return std::move(file_.Bytes);
    }

private:
    TTiffMemoryFile file_;
    std::optional<TTiffWriter> writer_;  // closed, and so complete, before the file is handed out
    std::vector<std::uint8_t> rgb_;
    std::uint32_t nextRow_ = 0;
};

std::unique_ptr<TRowEncoder> NewTiffRowEncoder(TSize size) { return std::make_unique<TTiffRowEncoder>(size); }

}  // namespace

std::unique_ptr<TGraphic> NewTiffWriter() { return NewRowEncodingWriter(NewTiffRowEncoder); }

}  // namespace licytex
