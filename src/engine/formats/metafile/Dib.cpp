/*
 * Puts a bitmap file header in front of a DIB taken from a metafile record and lets the BMP reader
 * decode the result. A packed DIB is first cut in two where its colour table ends, then takes the
 * same path. The DIB header is parsed here only for what the reader cannot supply: that cut, a
 * size limit on run-length data, and the row order needed to place a source rectangle. Headers
 * that cannot be used and errors from the reader come back as an empty result.
 */
#include "engine/formats/metafile/Dib.h"

#include "engine/core/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/metafile/Record.h"

#include <cstdlib>

namespace licytex {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr std::size_t kMasksSize = 12;
constexpr std::size_t kFileHeaderSize = 14;
// A run-length bitmap may cover this many pixels per byte of its data; beyond that it only comes
// from a hostile file that wants a large raster for nothing.
constexpr std::uint64_t kMaxRunLengthPixelsPerByte = 1024;

struct TDibHeader {
    std::uint32_t Size = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
};

// Widths and heights of the 12-byte core header are unsigned 16-bit; the longer headers have
// signed 32-bit ones, and a negative height, meaning rows stored top down, is kept as it is. A
// stated size of 13 to 39 is refused.
std::optional<TDibHeader> ReadDibHeader(std::span<const std::uint8_t> info)
{
    const TRecord record(info);
    if (info.size() < 4)
        return std::nullopt;
    TDibHeader header;
    header.Size = record.U32(0);
    if (header.Size == kCoreHeaderSize && info.size() >= kCoreHeaderSize) {
        header.Width = record.U16(4);
        header.Height = record.U16(6);
        header.BitCount = record.U16(10);
        return header;
    }
    if (header.Size < kInfoHeaderSize || info.size() < kInfoHeaderSize)
        return std::nullopt;
    header.Width = record.S32(4);
    header.Height = record.S32(8);
    header.BitCount = record.U16(14);
    header.Compression = record.U32(16);
    header.ColorsUsed = record.U32(32);
    return header;
}

// The size of the header, masks and colour table in front of a packed DIB's bits.
std::optional<std::size_t> InfoSize(const TDibHeader& header)
{
    // With no count given, 8 bits mean 256 entries and 24 bits none. A 40-byte header with 256
    // four-byte entries thus gives 40 + 1024 = 1064 bytes.
    const std::uint64_t entries = header.ColorsUsed != 0 ? header.ColorsUsed
                                  : header.BitCount <= 8 ? std::uint64_t{1} << header.BitCount
                                                         : 0;
    const std::uint64_t entrySize = header.Size == kCoreHeaderSize ? 3 : 4;
    // Only the 40-byte header has its masks behind it; longer ones hold them inside and already
    // count them in Size.
    const bool masks = header.Compression == kBitFields && header.Size == kInfoHeaderSize;
    const std::uint64_t size = header.Size + (masks ? kMasksSize : 0) + entries * entrySize;
    if (header.BitCount > 32 || entries > (std::uint64_t{1} << 24))
        return std::nullopt;
    return std::size_t(size);
}

bool RunLengthTooLarge(const TDibHeader& header, std::size_t bitsSize)
{
    if (header.Compression != kRle8 && header.Compression != kRle4)
        return false;
    const std::uint64_t pixels = std::uint64_t(std::abs(header.Width)) * std::uint64_t(std::abs(header.Height));
    // The added 1 leaves an allowance for empty data. 100 bytes allow 101 * 1024 = 103424 pixels,
    // so 320 x 320 passes and 400 x 400 does not.
    return pixels > (std::uint64_t(bitsSize) + 1) * kMaxRunLengthPixelsPerByte;
}

}  // namespace

std::optional<TBitmap32> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits)
{
    const std::optional<TDibHeader> header = ReadDibHeader(info);
    if (!header || RunLengthTooLarge(*header, bits.size()))
        return std::nullopt;
    TByteStream file;
    file.reserve(kFileHeaderSize + info.size() + bits.size());
    PutU8(file, 'B');
    PutU8(file, 'M');
    PutU32LE(file, std::uint32_t(kFileHeaderSize + info.size() + bits.size()));
    PutU32LE(file, 0);
    // The offset of the pixels, which holds because info is copied directly behind the 14-byte
    // file header.
    PutU32LE(file, std::uint32_t(kFileHeaderSize + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), bits.begin(), bits.end());
    try {
        TBitmap32 image = std::move(ReadBmp(file).Image);
        for (std::size_t i = 0; i < image.PixelCount(); ++i)
            image.Bits()[i] |= kAlphaMask;
        return image;
    } catch (const EImageError&) {
        return std::nullopt;
    }
}

std::optional<TBitmap32> DecodePackedDib(std::span<const std::uint8_t> packed)
{
    const std::optional<TDibHeader> header = ReadDibHeader(packed);
    if (!header)
        return std::nullopt;
    const std::optional<std::size_t> infoSize = InfoSize(*header);
    if (!infoSize || *infoSize > packed.size())
        return std::nullopt;
    return DecodeDib(packed.first(*infoSize), packed.subspan(*infoSize));
}

TRectD DibSourceFromTop(std::span<const std::uint8_t> info, const TBitmap32& image, const TRectD& source)
{
    const std::optional<TDibHeader> header = ReadDibHeader(info);
    if (header && header->Height < 0)
        return source;
    // Mirrors the rows: in an image 100 high, source rows 10 to 30 become 70 to 90.
    const double top = image.Height() - source.Bottom;
    return {source.Left, top, source.Right, top + source.Height()};
}

TColor32 AverageColor(const TBitmap32& bitmap)
{
    if (bitmap.Empty())
        return Color32(0, 0, 0);
    std::uint64_t red = 0, green = 0, blue = 0;
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
        red += RedOf(bitmap.Bits()[i]);
        green += GreenOf(bitmap.Bits()[i]);
        blue += BlueOf(bitmap.Bits()[i]);
    }
    const std::uint64_t n = bitmap.PixelCount();
    // Adding n / 2 rounds to nearest: 255 and 0 average to (255 + 1) / 2 = 128.
    return Color32(std::uint8_t((red + n / 2) / n), std::uint8_t((green + n / 2) / n),
                   std::uint8_t((blue + n / 2) / n));
}

}  // namespace licytex
