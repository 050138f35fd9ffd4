#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/TiffMemoryFile.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tiffio.h>

namespace licytex {
namespace {

constexpr int kSamplesPerPixel = 3;

// The last complaint libtiff made about the file it writes.
using TLastError = std::array<char, 200>;

int RememberError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    auto& text = *static_cast<TLastError*>(userData);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return 1;  // handled: libtiff's own handlers would print to stderr
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void ThrowWriteError(const TLastError& lastError)
{
    throw EImageError("Cannot save the TIFF image: " + std::string(lastError.data()));
}

// A TIFF writer over a memory file, closed (and so complete) when it goes out of scope.
class TTiffWriter {
public:
    TTiffWriter(TTiffMemoryFile& file, TLastError& lastError)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            ThrowWriteError(lastError);
        TIFFOpenOptionsSetErrorHandlerExtR(options, RememberError, &lastError);
        TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, &lastError);
        tiff_ = OpenTiffInMemory(file, "memory", "w", options);
        TIFFOpenOptionsFree(options);
        if (!tiff_)
            ThrowWriteError(lastError);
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
        writer_.emplace(file_, lastError_);
        if (!DescribeRgb(writer_->Handle(), size))
            ThrowWriteError(lastError_);
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        const int width = int(rgb_.size() / kSamplesPerPixel);
        for (int y = 0; y < count; ++y, ++nextRow_) {
            DropAlpha(rows + std::size_t(y) * std::size_t(width), width, rgb_);
            if (TIFFWriteScanline(writer_->Handle(), rgb_.data(), nextRow_, 0) < 0)
                ThrowWriteError(lastError_);
        }
    }
    std::size_t BytesWritten() const override { return bytes_.size(); }
    TByteStream Finish() override
    {
        if (!TIFFWriteDirectory(writer_->Handle()))
            ThrowWriteError(lastError_);
        writer_.reset();
        return std::move(bytes_);
    }

private:
    TByteStream bytes_;
    TTiffMemoryFile file_{&bytes_};
    TLastError lastError_{};
    std::optional<TTiffWriter> writer_;  // closed, and so complete, before the file is handed out
    std::vector<std::uint8_t> rgb_;
    std::uint32_t nextRow_ = 0;
};

std::unique_ptr<TRowEncoder> NewTiffRowEncoder(TSize size) { return std::make_unique<TTiffRowEncoder>(size); }

}  // namespace

std::unique_ptr<TGraphic> NewTiffWriter() { return NewRowEncodingWriter(NewTiffRowEncoder); }

}  // namespace licytex
