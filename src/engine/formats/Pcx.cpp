#include "engine/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"

#include <span>
#include <vector>

namespace licytex {
namespace {

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVersion = 5;  // the version that carries 24-bit pictures
constexpr std::uint8_t kRunLengthEncoding = 1;
constexpr std::uint8_t kBitsPerPlane = 8;
constexpr std::uint16_t kDotsPerInch = 72;
constexpr std::size_t kEgaPaletteSize = 48;
constexpr std::uint8_t kPlanes = 3;
constexpr std::uint16_t kColorPaletteInfo = 1;
constexpr std::size_t kHeaderSize = 128;

// Bytes per plane line are even and stored in 16 bits, so the widest padded line is 65534 bytes;
// the window stores the last row's index in 16 bits.
constexpr int kMaxWidth = 65534;
constexpr int kMaxHeight = 65536;

constexpr std::uint8_t kRunFlags = 0xC0;
constexpr std::size_t kMaxRun = 63;

using TChannel = std::uint8_t (*)(TColor32 color);
constexpr TChannel kPlaneChannels[kPlanes] = {RedOf, GreenOf, BlueOf};

void CheckWritable(const TBitmap32& raster)
{
    if (raster.Empty())
        throw EImageError("Cannot save a picture of zero width or height as a PCX image.");
    if (raster.Width() > kMaxWidth || raster.Height() > kMaxHeight)
        throw EImageError("The picture is too large for a PCX file (at most 65534 pixels wide and 65536 high).");
}

void PutHeader(TByteStream& out, const TBitmap32& raster, std::size_t bytesPerLine)
{
    PutU8(out, kManufacturer);
    PutU8(out, kVersion);
    PutU8(out, kRunLengthEncoding);
    PutU8(out, kBitsPerPlane);
    PutU16LE(out, 0);  // window: left, top, right, bottom
    PutU16LE(out, 0);
    PutU16LE(out, std::uint16_t(raster.Width() - 1));
    PutU16LE(out, std::uint16_t(raster.Height() - 1));
    PutU16LE(out, kDotsPerInch);
    PutU16LE(out, kDotsPerInch);
    out.resize(out.size() + kEgaPaletteSize + 1);  // the palette is unused at 24 bits; one reserved byte
    PutU8(out, kPlanes);
    PutU16LE(out, std::uint16_t(bytesPerLine));
    PutU16LE(out, kColorPaletteInfo);
    out.resize(kHeaderSize);  // screen size and filler
}

// A single byte stands for itself only below 0xC0; readers take any byte with both top bits set as a count.
void PutRun(TByteStream& out, std::uint8_t value, std::size_t count)
{
    if (count > 1 || value >= kRunFlags)
        PutU8(out, std::uint8_t(kRunFlags | count));
    PutU8(out, value);
}

// Each plane line is encoded on its own, so no run crosses into the next plane.
void EncodePlaneLine(std::span<const std::uint8_t> line, TByteStream& out)
{
    for (std::size_t start = 0; start < line.size();) {
        std::size_t end = start + 1;
        while (end < line.size() && line[end] == line[start] && end - start < kMaxRun)
            ++end;
        PutRun(out, line[start], end - start);
        start = end;
    }
}

TByteStream EncodePcx(const TBitmap32& raster)
{
    CheckWritable(raster);
    const std::size_t width = std::size_t(raster.Width());
    const std::size_t bytesPerLine = (width + 1) / 2 * 2;
    TByteStream out;
    PutHeader(out, raster, bytesPerLine);
    std::vector<std::uint8_t> line(bytesPerLine);  // the padding byte stays zero
    for (int y = 0; y < raster.Height(); ++y) {
        const TColor32* row = raster.ScanLine(y);
        for (const TChannel channel : kPlaneChannels) {
            for (std::size_t x = 0; x < width; ++x)
                line[x] = channel(row[x]);
            EncodePlaneLine(line, out);
        }
    }
    return out;
}

}  // namespace

// Alpha is never stored, as in JPEG: watermark text lowers it at its edges, which would show as holes.
std::unique_ptr<TGraphic> NewPcxWriter() { return NewEncodingWriter(EncodePcx); }

}  // namespace licytex
