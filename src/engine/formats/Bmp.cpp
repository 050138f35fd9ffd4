#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/PackedPixel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace licytex {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kFirstHeaderWithAlphaMask = 56;
constexpr std::array<std::uint32_t, 6> kKnownHeaderSizes{kCoreHeaderSize, kInfoHeaderSize, 52, 56, 108, 124};
constexpr std::size_t kMasksSize = 12;

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

constexpr std::uint8_t kRleEndOfLine = 0;
constexpr std::uint8_t kRleEndOfBitmap = 1;
constexpr std::uint8_t kRleDelta = 2;
// A run packet of two bytes paints at most 255 pixels.
constexpr TBestRatio kRleBest{255, 2};

constexpr std::uint32_t kWrittenHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint16_t kWrittenBitCount = 32;

// A bitmap file starts with "BM" and a header telling where its pixels start; a bare DIB goes without.
enum class TBmpForm { File, Bare };

[[noreturn]] void ThrowInvalid() { throw EImageError("Bitmap image is not valid"); }

struct TBmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // rows; TopDown tells their order in the file
    bool TopDown = false;
    int BitCount = 0;
    std::uint32_t Compression = kUncompressed;
    std::uint32_t ColorsUsed = 0;
    std::size_t PaletteOffset = 0;  // right after the headers and masks
    std::size_t PaletteEntrySize = 4;
    std::size_t PixelOffset = 0;
    TPixelLayout Layout;  // packed 16 and 32-bit pixels

    bool RunLength() const { return Compression == kRle8 || Compression == kRle4; }
};

bool IsSupportedEncoding(int bitCount, std::uint32_t compression)
{
    switch (compression) {
    case kUncompressed:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    case kRle8:
        return bitCount == 8;
    case kRle4:
        return bitCount == 4;
    case kBitFields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

// The highest byte that no colour mask touches holds the alpha of 32-bit pixels.
std::uint32_t UnusedByteMask(std::uint32_t colorMasks)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((colorMasks & (0xFFu << shift)) == 0)
            return 0xFFu << shift;
    return 0;
}

// Without masks, 16-bit pixels are 5-5-5 and 32-bit ones blue, green, red and the alpha byte.
TPixelLayout DefaultLayout(int bitCount)
{
    if (bitCount == 16)
        return Rgb555Layout();
    return {TChannelMask(0x00FF0000), TChannelMask(0x0000FF00), TChannelMask(0x000000FF), TChannelMask(0xFF000000)};
}

// The masks follow the first 40 bytes of the info header, inside a longer header or after it.
TPixelLayout ReadMasks(TByteReader& reader, std::size_t headerStart, std::uint32_t headerSize, int bitCount)
{
    reader.Seek(headerStart + kInfoHeaderSize);
    const std::uint32_t red = reader.U32LE();
    const std::uint32_t green = reader.U32LE();
    const std::uint32_t blue = reader.U32LE();
    std::uint32_t alpha = headerSize >= kFirstHeaderWithAlphaMask ? reader.U32LE() : 0;
    if (alpha == 0 && bitCount == 32)
        alpha = UnusedByteMask(red | green | blue);
    return {TChannelMask(red), TChannelMask(green), TChannelMask(blue), TChannelMask(alpha)};
}

void ReadDimensions(TByteReader& reader, bool core, TBmpHeader& header)
{
    if (core) {
        header.Width = reader.U16LE();
        header.Height = reader.U16LE();
        return;
    }
    header.Width = reader.S32LE();
    const std::int64_t height = reader.S32LE();
    header.TopDown = height < 0;
    header.Height = header.TopDown ? -height : height;
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return U16At(bytes, offset) | (U16At(bytes, offset + 2) << 16);
}

// A bare DIB, the clipboard's form, has no file header telling where its pixels start: they follow the
// colour table, which lists the colours used or, when that is 0, every colour of up to 8 bits.
std::uint64_t BarePixelOffset(const TBmpHeader& header)
{
    const std::uint64_t fullTable = header.BitCount <= 8 ? std::uint64_t{1} << header.BitCount : 0;
    const std::uint64_t entries = header.ColorsUsed != 0 ? header.ColorsUsed : fullTable;
    return header.PaletteOffset + entries * header.PaletteEntrySize;
}

bool IsKnownHeaderSize(std::uint32_t headerSize)
{
    return std::find(kKnownHeaderSizes.begin(), kKnownHeaderSizes.end(), headerSize) != kKnownHeaderSizes.end();
}

// Every field is checked here so that decoding only has to stay within the raster. A bare DIB starts with
// its info header; the OS/2 one is left out there, as its size field is too weak a sign of a bitmap.
TBmpHeader ReadHeader(std::span<const std::uint8_t> file, TBmpForm form)
{
    const bool bare = form == TBmpForm::Bare;
    const std::size_t headerStart = bare ? 0 : kFileHeaderSize;
    if (file.size() < headerStart + 4 || (!bare && (file[0] != 'B' || file[1] != 'M')))
        ThrowInvalid();
    TByteReader reader(file, "BMP");
    reader.Seek(headerStart);
    const std::uint32_t headerSize = reader.U32LE();
    if (!IsKnownHeaderSize(headerSize) || (bare && headerSize == kCoreHeaderSize) ||
        file.size() < headerStart + headerSize)
        ThrowInvalid();

    const bool core = headerSize == kCoreHeaderSize;
    TBmpHeader header;
    ReadDimensions(reader, core, header);
    const std::uint16_t planes = reader.U16LE();
    header.BitCount = reader.U16LE();
    if (!core) {
        header.Compression = reader.U32LE();
        reader.Skip(12);  // image size and resolution
        header.ColorsUsed = reader.U32LE();
    }
    if (planes != 1 || !IsSupportedEncoding(header.BitCount, header.Compression) || header.Width <= 0 ||
        header.Height == 0)
        ThrowInvalid();
    if (header.RunLength() && header.TopDown)
        ThrowInvalid();

    const bool masksAfterHeader = header.Compression == kBitFields && headerSize == kInfoHeaderSize;
    header.PaletteOffset = headerStart + headerSize + (masksAfterHeader ? kMasksSize : 0);
    header.PaletteEntrySize = core ? 3 : 4;
    const std::uint64_t pixelOffset = bare ? BarePixelOffset(header) : U32At(file, kPixelOffsetField);
    if (pixelOffset < header.PaletteOffset || pixelOffset > file.size())
        ThrowInvalid();
    header.PixelOffset = std::size_t(pixelOffset);
    header.Layout = header.Compression == kBitFields ? ReadMasks(reader, headerStart, headerSize, header.BitCount)
                                                     : DefaultLayout(header.BitCount);
    return header;
}

// A table may list fewer colours than the bit depth allows; its end is bounded by the pixels.
std::vector<TColor32> ReadPalette(std::span<const std::uint8_t> file, const TBmpHeader& header)
{
    if (header.BitCount > 8)
        return {};
    const std::size_t fullSize = std::size_t{1} << header.BitCount;
    std::size_t count = header.ColorsUsed == 0 ? fullSize : std::min<std::size_t>(header.ColorsUsed, fullSize);
    count = std::min(count, (header.PixelOffset - header.PaletteOffset) / header.PaletteEntrySize);
    std::vector<TColor32> palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = file.subspan(header.PaletteOffset + i * header.PaletteEntrySize, 3);
        palette[i] = Color32(entry[2], entry[1], entry[0]);
    }
    return palette;
}

TColor32 PaletteColor(std::span<const TColor32> palette, unsigned index)
{
    return index < palette.size() ? palette[index] : 0;
}

// Pixel x of bytes packed bitCount (1, 4 or 8) bits each, the leftmost pixel highest.
unsigned PackedIndex(std::span<const std::uint8_t> bytes, std::size_t x, int bitCount)
{
    const std::size_t bit = x * std::size_t(bitCount);
    const int shift = 8 - bitCount - int(bit % 8);
    return (unsigned(bytes[bit / 8]) >> shift) & ((1u << bitCount) - 1);
}

void DecodeRow(std::span<const std::uint8_t> bytes, const TBmpHeader& header, std::span<const TColor32> palette,
               std::span<TColor32> row)
{
    for (std::size_t x = 0; x < row.size(); ++x) {
        switch (header.BitCount) {
        case 16:
            row[x] = header.Layout.Decode(U16At(bytes, 2 * x));
            break;
        case 24:
            row[x] = Color32(bytes[3 * x + 2], bytes[3 * x + 1], bytes[3 * x]);
            break;
        case 32:
            row[x] = header.Layout.Decode(U32At(bytes, 4 * x));
            break;
        default:
            row[x] = PaletteColor(palette, PackedIndex(bytes, x, header.BitCount));
        }
    }
}

std::size_t RowStride(const TBmpHeader& header) { return std::size_t((header.Width * header.BitCount + 31) / 32 * 4); }

// Called before the raster exists, so that a short file cannot make us allocate.
void CheckUncompressedDataFits(std::span<const std::uint8_t> file, const TBmpHeader& header)
{
    const std::uint64_t needed = std::uint64_t(RowStride(header)) * std::uint64_t(header.Height);
    if (needed > file.size() - header.PixelOffset)
        ThrowInvalid();
}

void DecodeUncompressed(std::span<const std::uint8_t> file, const TBmpHeader& header, std::span<const TColor32> palette,
                        TBitmap32& image)
{
    const std::size_t stride = RowStride(header);
    const int height = image.Height();
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const auto bytes = file.subspan(header.PixelOffset + std::size_t(fileRow) * stride, stride);
        const int y = header.TopDown ? fileRow : height - 1 - fileRow;
        DecodeRow(bytes, header, palette, std::span(image.ScanLine(y), std::size_t(image.Width())));
    }
}

// Run-length encoded indices, rows from the bottom. Rows are as long as their padded bytes hold,
// because encoders may encode the padding too: pixels there are dropped, and any packet that goes
// past a row's padded end or above the top row makes the bitmap invalid. Skipped pixels stay 0.
class TRleDecoder {
public:
    TRleDecoder(std::span<const std::uint8_t> data, const TBmpHeader& header, std::span<const TColor32> palette,
                TBitmap32& image)
        : data_(data),
          bitCount_(header.BitCount),
          rowLength_(int(RowStride(header) * 8 / std::size_t(header.BitCount))),
          palette_(palette),
          image_(image)
    {
    }

    void Decode()
    {
        for (;;) {
            const std::uint8_t count = NextByte();
            const std::uint8_t code = NextByte();
            if (count > 0)
                PutRun(count, code);
            else if (code == kRleEndOfLine)
                EndLine();
            else if (code == kRleEndOfBitmap)
                return;
            else if (code == kRleDelta)
                Move();
            else
                PutAbsolute(code);
        }
    }

private:
    std::uint8_t NextByte() { return Take(1)[0]; }

    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (count > data_.size() - position_)
            ThrowInvalid();
        position_ += count;
        return data_.subspan(position_ - count, count);
    }

    // A run repeats one byte: the same index for RLE8, two alternating indices for RLE4.
    void PutRun(int count, std::uint8_t value)
    {
        const std::uint8_t bytes[] = {value};
        const int pixelsPerByte = 8 / bitCount_;
        Put(count, [&](int i) { return PackedIndex(bytes, std::size_t(i % pixelsPerByte), bitCount_); });
    }

    // Literal indices, padded to a 16-bit boundary.
    void PutAbsolute(int count)
    {
        const std::size_t byteCount = (std::size_t(count) * std::size_t(bitCount_) + 7) / 8;
        const auto bytes = Take(byteCount + byteCount % 2).first(byteCount);
        Put(count, [&](int i) { return PackedIndex(bytes, std::size_t(i), bitCount_); });
    }

    template <typename TIndexAt>
    void Put(int count, TIndexAt indexAt)
    {
        if (y_ >= image_.Height() || count > rowLength_ - x_)
            ThrowInvalid();
        TColor32* row = image_.ScanLine(image_.Height() - 1 - y_);
        const int visible = std::clamp(image_.Width() - x_, 0, count);
        for (int i = 0; i < visible; ++i)
            row[x_ + i] = PaletteColor(palette_, indexAt(i));
        x_ += count;
    }

    void EndLine()
    {
        x_ = 0;
        y_ = std::min(y_ + 1, image_.Height());
    }

    void Move()
    {
        const int right = NextByte();
        const int up = NextByte();
        if (right > rowLength_ - x_ || up > image_.Height() - y_)
            ThrowInvalid();
        x_ += right;
        y_ += up;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    int bitCount_;
    int rowLength_;
    std::span<const TColor32> palette_;
    TBitmap32& image_;
    int x_ = 0;
    int y_ = 0;  // counted from the bottom row
};

// The headers and 32 bits a pixel: rows of 32-bit pixels need no padding.
std::size_t BmpFileSize(TSize size)
{
    const std::uint64_t fileSize = kWrittenHeadersSize + 4 * std::uint64_t(size.Width) * std::uint64_t(size.Height);
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        throw EImageError("The picture is too large for a BMP file (over 4 GiB).");
    return std::size_t(fileSize);
}

TByteStream EncodeBmp(const TBitmap32& raster)
{
    const std::size_t fileSize = BmpFileSize({raster.Width(), raster.Height()});
    const std::size_t imageSize = fileSize - kWrittenHeadersSize;
    TByteStream out;
    out.reserve(fileSize);
    PutU8(out, 'B');  // PutText here trips a false -Wstringop-overflow in GCC 12
    PutU8(out, 'M');
    PutU32LE(out, std::uint32_t(fileSize));
    PutU32LE(out, 0);  // reserved
    PutU32LE(out, kWrittenHeadersSize);
    PutU32LE(out, kInfoHeaderSize);
    PutU32LE(out, std::uint32_t(raster.Width()));
    PutU32LE(out, std::uint32_t(raster.Height()));  // positive: rows stored bottom-up
    PutU16LE(out, 1);                               // planes
    PutU16LE(out, kWrittenBitCount);
    PutU32LE(out, kUncompressed);
    PutU32LE(out, std::uint32_t(imageSize));
    for (int unused = 0; unused < 4; ++unused)  // resolution x, y; colours used, important
        PutU32LE(out, 0);
    for (int y = raster.Height() - 1; y >= 0; --y)
        for (const TColor32 pixel : std::span(raster.ScanLine(y), std::size_t(raster.Width())))
            PutU32LE(out, pixel);
    return out;
}

TDecodedPicture ReadBitmap(std::span<const std::uint8_t> file, TBmpForm form)
{
    const TBmpHeader header = ReadHeader(file, form);
    CheckPictureSize(header.Width, header.Height, file.size());
    if (header.RunLength())
        CheckClaim(std::uint64_t(header.Width * header.Height), file.size(), kRleBest);
    else
        CheckUncompressedDataFits(file, header);
    const std::vector<TColor32> palette = ReadPalette(file, header);

    TDecodedPicture decoded;
    decoded.Image.SetSize(int(header.Width), int(header.Height));
    decoded.HasAlphaByte = header.BitCount == 32;
    if (header.RunLength())
        TRleDecoder(file.subspan(header.PixelOffset), header, palette, decoded.Image).Decode();
    else
        DecodeUncompressed(file, header, palette, decoded.Image);
    return decoded;
}

}  // namespace

TDecodedPicture ReadBmp(std::span<const std::uint8_t> file) { return ReadBitmap(file, TBmpForm::File); }

// A .dib file may be a whole bitmap file or the bare DIB that the clipboard holds.
TDecodedPicture ReadDib(std::span<const std::uint8_t> file)
{
    const bool bitmapFile = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    return ReadBitmap(file, bitmapFile ? TBmpForm::File : TBmpForm::Bare);
}

std::unique_ptr<TGraphic> NewBmpWriter() { return NewEncodingWriter(EncodeBmp, BmpFileSize); }

}  // namespace licytex
