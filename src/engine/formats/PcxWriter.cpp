#include "engine/core/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/PcxFormat.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace licytex {

using namespace pcx;

namespace {

constexpr std::uint8_t kVersion = 5;  // the version that carries 24-bit pictures
constexpr std::uint8_t kBitsPerPlane = 8;
constexpr std::uint16_t kDotsPerInch = 72;
constexpr std::size_t kEgaPaletteSize = 48;
constexpr std::uint8_t kPlanes = 3;
constexpr std::uint16_t kColorPaletteInfo = 1;

// Bytes per plane line are even and stored in 16 bits, so the widest padded line is 65534 bytes;
// the window stores the last row's index in 16 bits.
constexpr int kMaxWidth = 65534;
constexpr int kMaxHeight = 65536;

constexpr std::size_t kMaxRun = 63;

using TChannel = std::uint8_t (*)(TColor32 color);
constexpr TChannel kPlaneChannels[kPlanes] = {RedOf, GreenOf, BlueOf};

void CheckWritable(TSize size)
{
    if (size.Width == 0 || size.Height == 0)
        throw EImageError("Cannot save a picture of zero width or height as a PCX image.");
    if (size.Width > kMaxWidth || size.Height > kMaxHeight)
        throw EImageError("The picture is too large for a PCX file (at most 65534 pixels wide and 65536 high).");
}

void PutHeader(TByteStream& out, TSize size, std::size_t bytesPerLine)
{
    PutU8(out, kManufacturer);
    PutU8(out, kVersion);
    PutU8(out, kRunLengthEncoding);
    PutU8(out, kBitsPerPlane);
    PutU16LE(out, 0);  // window: left, top, right, bottom
    PutU16LE(out, 0);
    PutU16LE(out, std::uint16_t(size.Width - 1));
    PutU16LE(out, std::uint16_t(size.Height - 1));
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

// Each row as three plane lines, red, green and blue, each padded to an even length.
class TPcxRowEncoder final : public TRowEncoder {
public:
    explicit TPcxRowEncoder(TSize size) : width_(std::size_t(size.Width))
    {
        CheckWritable(size);
        line_.resize((width_ + 1) / 2 * 2);  // the padding byte stays zero
        PutHeader(out_, size, line_.size());
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        for (int y = 0; y < count; ++y) {
            const TColor32* row = rows + std::size_t(y) * width_;
            for (const TChannel channel : kPlaneChannels) {
                for (std::size_t x = 0; x < width_; ++x)
                    line_[x] = channel(row[x]);
                EncodePlaneLine(line_, out_);
            }
        }
    }
    std::size_t BytesWritten() const override { return out_.size(); }
    TByteStream Finish() override { return std::move(out_); }

private:
    std::size_t width_;
    std::vector<std::uint8_t> line_;
    TByteStream out_;
};

std::unique_ptr<TRowEncoder> NewPcxRowEncoder(TSize size) { return std::make_unique<TPcxRowEncoder>(size); }

}  // namespace

// Alpha is never stored, as in JPEG: watermark text lowers it at its edges, which would show as holes.
std::unique_ptr<TGraphic> NewPcxWriter() { return NewRowEncodingWriter(NewPcxRowEncoder); }

}  // namespace licytex
