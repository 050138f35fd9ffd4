#include "engine/core/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/PsdFormat.h"

namespace licytex {

using namespace psd;

namespace {

constexpr std::size_t kReservedSize = 6;
constexpr std::uint16_t kChannels = 3;
constexpr std::uint16_t kBitsPerChannel = 8;
constexpr int kMaxDimension = 30000;

using TChannel = std::uint8_t (*)(TColor32 color);
constexpr TChannel kPlaneChannels[kChannels] = {RedOf, GreenOf, BlueOf};

// The header, three empty sections of a 4-byte length each, and the 2-byte compression field.
constexpr std::size_t kFixedPartSize = 26 + 3 * 4 + 2;

void CheckWritable(TSize size)
{
    if (size.Width == 0 || size.Height == 0)
        throw EImageError("Cannot save a picture of zero width or height as a Photoshop image.");
    if (size.Width > kMaxDimension || size.Height > kMaxDimension)
        throw EImageError("The picture is too large for a Photoshop file (at most 30000 pixels wide and high).");
}

void PutHeader(TByteStream& out, const TBitmap32& raster)
{
    PutU32BE(out, kSignature);
    PutU16BE(out, kVersion);
    out.resize(out.size() + kReservedSize);
    PutU16BE(out, kChannels);
    PutU32BE(out, std::uint32_t(raster.Height()));
    PutU32BE(out, std::uint32_t(raster.Width()));
    PutU16BE(out, kBitsPerChannel);
    PutU16BE(out, kRgbMode);
}

// Only the flattened picture: the colour mode data, image resources and layers are empty, and the
// planes are stored uncompressed, one after another.
std::size_t PsdFileSize(TSize size)
{
    CheckWritable(size);
    return kFixedPartSize + std::size_t{kChannels} * std::size_t(size.Width) * std::size_t(size.Height);
}

TByteStream EncodePsd(const TBitmap32& raster)
{
    TByteStream out;
    out.reserve(PsdFileSize({raster.Width(), raster.Height()}));
    PutHeader(out, raster);
    PutU32BE(out, 0);  // colour mode data
    PutU32BE(out, 0);  // image resources
    PutU32BE(out, 0);  // layer and mask information
    PutU16BE(out, kRawData);
    for (const TChannel channel : kPlaneChannels)
        for (std::size_t i = 0; i < raster.PixelCount(); ++i)
            PutU8(out, channel(raster.Bits()[i]));
    return out;
}

}  // namespace

// Alpha is never stored, as in JPEG: watermark text lowers it at its edges, which would show as holes.
std::unique_ptr<TGraphic> NewPsdWriter() { return NewEncodingWriter(EncodePsd, PsdFileSize); }

}  // namespace licytex
