#include "engine/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"

#include <limits>
#include <span>
#include <vector>

namespace licytex {
namespace {

constexpr std::uint16_t kMagic = 474;
constexpr std::uint8_t kRunLengthStorage = 1;
constexpr std::uint8_t kBytesPerChannel = 1;
constexpr std::uint16_t kGreyDimension = 2;   // one channel
constexpr std::uint16_t kColorDimension = 3;  // several channels
constexpr std::uint32_t kPixelMin = 0;
constexpr std::uint32_t kPixelMax = 255;
constexpr std::size_t kColormapOffset = 104;
constexpr std::uint32_t kNormalPixels = 0;  // the colormap field: pixels are the colours themselves
constexpr std::size_t kHeaderSize = 512;
constexpr int kMaxDimension = 65535;

constexpr std::uint8_t kLiteralFlag = 0x80;
constexpr std::size_t kMaxPacket = 127;
// Two equal bytes as a run cost as much as inside a literal, and splitting the literal costs one more.
constexpr std::size_t kMinRun = 3;
constexpr std::size_t kMaxChannels = 4;

// At worst every sample costs a count byte besides itself, and every line a terminator and two table
// entries, so every offset fits the 32-bit tables.
static_assert(kHeaderSize + TBitmap32::kMaxPixels * kMaxChannels * 2 + kMaxDimension * kMaxChannels * 9 <
              std::numeric_limits<std::uint32_t>::max());

using TChannel = std::uint8_t (*)(TColor32 color);

std::uint8_t Opaque(TColor32) { return 255; }

constexpr TChannel kGreyChannels[] = {LumaOf};
constexpr TChannel kRgbChannels[] = {RedOf, GreenOf, BlueOf};
constexpr TChannel kRgbaChannels[] = {RedOf, GreenOf, BlueOf, Opaque};

void CheckWritable(const TBitmap32& raster)
{
    if (raster.Empty())
        throw EImageError("Cannot save a picture of zero width or height as an SGI image.");
    if (raster.Width() > kMaxDimension || raster.Height() > kMaxDimension)
        throw EImageError("The picture is too large for an SGI file (at most 65535 pixels wide and high).");
}

void PutHeader(TByteStream& out, const TBitmap32& raster, std::size_t channels)
{
    PutU16BE(out, kMagic);
    PutU8(out, kRunLengthStorage);
    PutU8(out, kBytesPerChannel);
    PutU16BE(out, channels == 1 ? kGreyDimension : kColorDimension);
    PutU16BE(out, std::uint16_t(raster.Width()));
    PutU16BE(out, std::uint16_t(raster.Height()));
    PutU16BE(out, std::uint16_t(channels));
    PutU32BE(out, kPixelMin);
    PutU32BE(out, kPixelMax);
    out.resize(kColormapOffset);  // unused field and an empty image name
    PutU32BE(out, kNormalPixels);
    out.resize(kHeaderSize);
}

// Equal bytes from start on, at most one packet of them.
std::size_t RunLength(std::span<const std::uint8_t> line, std::size_t start)
{
    std::size_t end = start + 1;
    while (end < line.size() && line[end] == line[start] && end - start < kMaxPacket)
        ++end;
    return end - start;
}

// Bytes from start up to the next run worth its own packet, at most one packet of them.
std::size_t LiteralLength(std::span<const std::uint8_t> line, std::size_t start)
{
    std::size_t end = start + 1;
    while (end < line.size() && end - start < kMaxPacket && RunLength(line, end) < kMinRun)
        ++end;
    return end - start;
}

void EncodeLine(std::span<const std::uint8_t> line, TByteStream& out)
{
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t run = RunLength(line, start);
        if (run >= kMinRun) {
            PutU8(out, std::uint8_t(run));
            PutU8(out, line[start]);
            start += run;
        } else {
            const std::size_t count = LiteralLength(line, start);
            PutU8(out, std::uint8_t(kLiteralFlag | count));
            out.insert(out.end(), line.begin() + std::ptrdiff_t(start), line.begin() + std::ptrdiff_t(start + count));
            start += count;
        }
    }
    PutU8(out, 0);
}

// The header, the start and length of every encoded line, then the lines: channel by channel, each
// from the bottom row up, in the order of the tables.
TByteStream EncodeSgi(const TBitmap32& raster, std::span<const TChannel> channels)
{
    CheckWritable(raster);
    const std::size_t width = std::size_t(raster.Width());
    const std::size_t lineCount = std::size_t(raster.Height()) * channels.size();
    const std::size_t dataOffset = kHeaderSize + 2 * 4 * lineCount;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> lengths;
    TByteStream data;
    std::vector<std::uint8_t> line(width);
    for (const TChannel channel : channels) {
        for (int y = raster.Height() - 1; y >= 0; --y) {
            const TColor32* row = raster.ScanLine(y);
            for (std::size_t x = 0; x < width; ++x)
                line[x] = channel(row[x]);
            starts.push_back(std::uint32_t(dataOffset + data.size()));
            EncodeLine(line, data);
            lengths.push_back(std::uint32_t(dataOffset + data.size() - starts.back()));
        }
    }

    TByteStream out;
    out.reserve(dataOffset + data.size());
    PutHeader(out, raster, channels.size());
    for (const std::uint32_t start : starts)
        PutU32BE(out, start);
    for (const std::uint32_t length : lengths)
        PutU32BE(out, length);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TByteStream EncodeSgiGrey(const TBitmap32& raster) { return EncodeSgi(raster, kGreyChannels); }
TByteStream EncodeSgiRgb(const TBitmap32& raster) { return EncodeSgi(raster, kRgbChannels); }
TByteStream EncodeSgiRgba(const TBitmap32& raster) { return EncodeSgi(raster, kRgbaChannels); }

}  // namespace

// Alpha is never stored, as in JPEG: watermark text lowers it at its edges, which would show as holes.
// The four-channel kind needs an alpha channel and gets an opaque one.
std::unique_ptr<TGraphic> NewSgiRgbWriter() { return NewEncodingWriter(EncodeSgiRgb); }
std::unique_ptr<TGraphic> NewSgiRgbaWriter() { return NewEncodingWriter(EncodeSgiRgba); }
std::unique_ptr<TGraphic> NewSgiGreyWriter() { return NewEncodingWriter(EncodeSgiGrey); }

}  // namespace licytex
