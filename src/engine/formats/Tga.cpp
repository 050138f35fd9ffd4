/*
 * Reads TGA files into 32-bit pictures and writes pictures as run-length TGA. Reading follows the
 * file's order: header, image ID, colour map, pixels, each step leaving the reader where the next
 * begins. TPixelFormat turns stored values into colours and TPixelPlacer decides where they go, so
 * DecodePixels deals only with packets. Writing goes through TTgaRowEncoder, which puts out the
 * header when constructed and appends each row's packets as rows arrive, top down.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/PackedPixel.h"

#include <memory>
#include <utility>
#include <vector>

namespace licytex {
namespace {

constexpr char kFormatName[] = "TGA";

constexpr std::uint8_t kColorMapped = 1;
constexpr std::uint8_t kTrueColor = 2;
constexpr std::uint8_t kGrey = 3;
// Added to one of the kinds above: 2 is plain true colour, 10 is true colour in run-length
// packets.
constexpr std::uint8_t kRunLengthFlag = 8;

// Bits of the header's descriptor. With neither set, the file starts at the bottom left pixel.
constexpr std::uint8_t kRightToLeftFlag = 0x10;
constexpr std::uint8_t kTopDownFlag = 0x20;

constexpr std::uint8_t kRunPacketFlag = 0x80;
// A packet byte keeps its count less one in seven bits, so 128 is the most it can hold.
constexpr std::size_t kMaxPacketPixels = 128;

constexpr int kMaxDimension = 65535;
constexpr std::uint16_t kWrittenMapLength = 256;
constexpr std::uint8_t kWrittenMapEntryBits = 24;
constexpr std::uint8_t kWrittenBitCount = 32;

struct TTgaHeader {
    std::uint8_t IdLength = 0;
    std::uint8_t ColorMapType = 0;
    std::uint8_t ImageType = 0;
    std::uint16_t MapFirst = 0;
    std::uint16_t MapLength = 0;
    std::uint8_t MapEntryBits = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t PixelBits = 0;
    std::uint8_t Descriptor = 0;

    // Clears the run-length bit only, so type 10 gives 2, while a type with higher bits set stays
    // out of range and is refused by IsSupported.
    std::uint8_t Kind() const { return ImageType & std::uint8_t(~kRunLengthFlag); }
    bool RunLength() const { return (ImageType & kRunLengthFlag) != 0; }
    // Rounds up to whole bytes, so 15-bit pixels take 2.
    std::size_t PixelBytes() const { return (PixelBits + 7u) / 8; }
};

bool IsTrueColorDepth(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// A colour-mapped image must bring its map. Other kinds may carry one too, which TPixelFormat
// skips.
bool IsSupported(const TTgaHeader& header)
{
    const bool knownType = header.Kind() >= kColorMapped && header.Kind() <= kGrey;
    if (!knownType || header.ColorMapType > 1 || header.Width == 0 || header.Height == 0)
        return false;
    switch (header.Kind()) {
    case kColorMapped:
        return header.ColorMapType == 1 && IsTrueColorDepth(header.MapEntryBits) &&
               (header.PixelBits == 8 || header.PixelBits == 16);
    case kTrueColor:
        return IsTrueColorDepth(header.PixelBits);
    default:
        return header.PixelBits == 8 || header.PixelBits == 16;  // grey, or grey and alpha
    }
}

// Leaves the reader after the 18 header bytes, at the image ID.
TTgaHeader ReadHeader(TByteReader& reader)
{
    TTgaHeader header;
    header.IdLength = reader.U8();
    header.ColorMapType = reader.U8();
    header.ImageType = reader.U8();
    header.MapFirst = reader.U16LE();
    header.MapLength = reader.U16LE();
    header.MapEntryBits = reader.U8();
    reader.Skip(4);  // origin on screen
    header.Width = reader.U16LE();
    header.Height = reader.U16LE();
    header.PixelBits = reader.U8();
    header.Descriptor = reader.U8();
    if (!IsSupported(header))
        ThrowInvalidFormat(kFormatName);
    return header;
}

// Little-endian value of up to 4 bytes, built from the last byte down: bytes 34 12 give 0x1234.
std::uint32_t ReadValue(TByteReader& reader, std::size_t byteCount)
{
    std::uint32_t value = 0;
    const auto bytes = reader.Bytes(byteCount);
    for (std::size_t i = byteCount; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Turns each stored pixel value into a colour, following the image's kind.
class TPixelFormat {
public:
    // Reads the colour map that follows the image ID, or skips it when the image does not use it.
    TPixelFormat(const TTgaHeader& header, TByteReader& reader)
        : kind_(header.Kind()), bits_(header.PixelBits), bytes_(header.PixelBytes()), mapFirst_(header.MapFirst)
    {
        if (header.ColorMapType == 0)
            return;
        const std::size_t entryBytes = (header.MapEntryBits + 7u) / 8;
        // An unused map still lies before the pixels, so the reader has to pass over it.
        if (kind_ != kColorMapped) {
            reader.Skip(header.MapLength * entryBytes);
            return;
        }
        map_.reserve(header.MapLength);
        for (int i = 0; i < header.MapLength; ++i)
            map_.push_back(TrueColor(ReadValue(reader, entryBytes), header.MapEntryBits));
    }

    TColor32 Read(TByteReader& reader) const
    {
        const std::uint32_t value = ReadValue(reader, bytes_);
        switch (kind_) {
        case kColorMapped:
            // The map may start at an index other than zero: with a first index of 16 and 100
            // entries, values 16 to 115 are valid. Others give 0, transparent black. The first
            // comparison keeps the subtraction from wrapping.
            return value >= mapFirst_ && value - mapFirst_ < map_.size() ? map_[value - mapFirst_] : 0;
        case kTrueColor:
            return TrueColor(value, bits_);
        default: {
            // The low byte is grey and the high one alpha: a 16-bit value of 0x80FF is grey 255
            // with alpha 128.
            const std::uint8_t grey = std::uint8_t(value);
            return Color32(grey, grey, grey, bits_ == 16 ? std::uint8_t(value >> 8) : 255);
        }
        }
    }

private:
    // Colour map entries and true colour pixels: 5-5-5 (attribute bit ignored), 24 or 32 bits.
    TColor32 TrueColor(std::uint32_t value, int bits) const
    {
        if (bits <= 16)
            return rgb555_.Decode(value);
        // 24-bit values have no alpha byte, so they are made opaque; 32-bit ones are taken as they
        // are.
        return bits == 24 ? value | kAlphaMask : value;
    }

    const TPixelLayout rgb555_ = Rgb555Layout();
    std::uint8_t kind_;
    int bits_;
    std::size_t bytes_;
    std::uint32_t mapFirst_;
    std::vector<TColor32> map_;
};

// Places pixels in file order, whatever corner the file starts from.
class TPixelPlacer {
public:
    TPixelPlacer(TBitmap32& image, std::uint8_t descriptor)
        : image_(image), topDown_(descriptor & kTopDownFlag), rightToLeft_(descriptor & kRightToLeftFlag)
    {
    }

    // Put must not be called once this is true, since the next row would lie outside the image.
    bool Full() const { return row_ == image_.Height(); }

    // Column and row count in file order and are mirrored only here. In an image 4 wide and 3 high
    // with no flags set, the first pixel goes to (0, 2) and the fifth to (0, 1).
    void Put(TColor32 color)
    {
        const int x = rightToLeft_ ? image_.Width() - 1 - column_ : column_;
        const int y = topDown_ ? row_ : image_.Height() - 1 - row_;
        image_.Pixel(x, y) = color;
        if (++column_ == image_.Width()) {
            column_ = 0;
            ++row_;
        }
    }

private:
    // Not owned, and must have its final size before the first Put.
    TBitmap32& image_;
    bool topDown_;
    bool rightToLeft_;
    int column_ = 0;
    int row_ = 0;
};

// How many pixels how many stored bytes describe at best, checked before the raster is allocated: a run packet, a
// count and one pixel, stands for at most 128.
TBestRatio BestRatio(const TTgaHeader& header)
{
    if (!header.RunLength())
        return {1, header.PixelBytes()};
    // For 24-bit pixels this is 128 pixels from 4 bytes.
    return {kMaxPacketPixels, 1 + header.PixelBytes()};
}

// Packets may run across row ends; a packet running past the last pixel is cut there.
void DecodePixels(TByteReader& reader, const TTgaHeader& header, const TPixelFormat& format, TPixelPlacer& placer)
{
    while (!placer.Full()) {
        if (!header.RunLength()) {
            placer.Put(format.Read(reader));
            continue;
        }
        const std::uint8_t packet = reader.U8();
        // 0x83 is a run of 4 pixels, and 0x03 announces 4 separate ones.
        const std::size_t count = (packet & std::uint8_t(~kRunPacketFlag)) + 1u;
        const bool run = (packet & kRunPacketFlag) != 0;
        // A run's pixel is stored once and must be read before the loop, whatever the count.
        const TColor32 repeated = run ? format.Read(reader) : 0;
        for (std::size_t i = 0; i < count && !placer.Full(); ++i)
            placer.Put(run ? repeated : format.Read(reader));
    }
}

// Pixels of one row up to, not including, the first pair of equal neighbours; without such a
// pair all but the last one.
std::size_t RawPacketLength(std::span<const TColor32> row, std::size_t start)
{
    // EncodeRow calls this only when the pixel at start differs from the next or is the last. For
    // A B C C the result is 2, leaving both C pixels to a run.
    std::size_t end = start + 1;
    while (end + 1 < row.size() && row[end] != row[end + 1] && end - start < kMaxPacketPixels)
        ++end;
    return end - start;
}

// At least 2 when called from EncodeRow, which has already seen an equal pair.
std::size_t RunPacketLength(std::span<const TColor32> row, std::size_t start)
{
    std::size_t end = start + 1;
    while (end < row.size() && row[end] == row[start] && end - start < kMaxPacketPixels)
        ++end;
    return end - start;
}

// Packets never span two rows.
void EncodeRow(std::span<const TColor32> row, TByteStream& out)
{
    for (std::size_t start = 0; start < row.size();) {
        // Even a pair pays off as a run: 5 bytes instead of 8 inside a raw packet. The last pixel
        // of a row has no neighbour and becomes a raw packet of one.
        const bool run = start + 1 < row.size() && row[start] == row[start + 1];
        const std::size_t count = run ? RunPacketLength(row, start) : RawPacketLength(row, start);
        // Five equal pixels give 0x84, five separate ones 0x04. Both length functions return 1 to
        // 128, so the count never reaches the flag bit and the loop always advances.
        PutU8(out, std::uint8_t((count - 1) | (run ? kRunPacketFlag : 0)));
        for (std::size_t i = 0; i < (run ? 1 : count); ++i)
            PutU32LE(out, row[start + i]);
        start += count;
    }
}

// Run-length packets of 32-bit pixels, rows stored top down.
class TTgaRowEncoder final : public TRowEncoder {
public:
    explicit TTgaRowEncoder(TSize size) : width_(std::size_t(size.Width))
    {
        // Width and height are stored in 16 bits, so a larger size would be cut off by the casts
        // below.
        if (size.Width > kMaxDimension || size.Height > kMaxDimension)
            throw EImageError("The picture is too large for a TGA file (at most 65535 pixels wide and high).");
        PutU8(out_, 0);  // no image ID
        PutU8(out_, 0);  // no colour map, although its fields below are filled
        PutU8(out_, kTrueColor | kRunLengthFlag);
        PutU16LE(out_, 0);
        PutU16LE(out_, kWrittenMapLength);
        PutU8(out_, kWrittenMapEntryBits);
        PutU16LE(out_, 0);  // origin on screen
        PutU16LE(out_, 0);
        PutU16LE(out_, std::uint16_t(size.Width));
        PutU16LE(out_, std::uint16_t(size.Height));
        PutU8(out_, kWrittenBitCount);
        PutU8(out_, kTopDownFlag);
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        // Rows must lie one after another with no gap, each exactly width_ pixels long.
        for (int y = 0; y < count; ++y)
            EncodeRow(std::span(rows + std::size_t(y) * width_, width_), out_);
    }
    // Exact at any moment, header included, because packets go straight into the output.
    std::size_t BytesWritten() const override { return out_.size(); }
    // Gives the buffer away, so the encoder must not be used afterwards.
    TByteStream Finish() override { return std::move(out_); }

private:
    std::size_t width_;
    TByteStream out_;
};

std::unique_ptr<TRowEncoder> NewTgaRowEncoder(TSize size) { return std::make_unique<TTgaRowEncoder>(size); }

}  // namespace

TDecodedPicture ReadTga(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const TTgaHeader header = ReadHeader(reader);
    reader.Skip(header.IdLength);
    // Must come before the check below, so that the colour map's bytes are not counted as pixel
    // data.
    const TPixelFormat format(header, reader);
    CheckPictureSize(header.Width, header.Height, file.size());
    if (!CanProduce(std::uint64_t(header.Width) * header.Height, reader.Remaining(), BestRatio(header)))
        reader.ThrowReadError();

    TDecodedPicture decoded;
    decoded.Image.SetSize(header.Width, header.Height);
    decoded.HasAlphaByte = header.PixelBits == 32;
    // The placer takes its bounds from the image, so SetSize has to come first.
    TPixelPlacer placer(decoded.Image, header.Descriptor);
    DecodePixels(reader, header, format, placer);
    return decoded;
}

std::unique_ptr<TGraphic> NewTgaWriter() { return NewRowEncodingWriter(NewTgaRowEncoder); }

}  // namespace licytex
