#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/PcxFormat.h"

#include <array>
#include <span>
#include <vector>

namespace licytex {

using namespace pcx;

namespace {

constexpr char kFormatName[] = "PCX";

constexpr std::size_t kEgaColors = 16;

constexpr std::uint8_t kVgaPaletteMarker = 0x0C;
constexpr std::size_t kVgaColors = 256;
constexpr std::size_t kVgaPaletteSize = 1 + 3 * kVgaColors;  // the marker, then RGB triples

constexpr std::uint8_t kRunCountMask = 0x3F;

[[noreturn]] void ThrowInvalidColorFormat() { throw EImageError("Invalid color format in PCX file."); }

struct TPcxHeader {
    std::uint8_t Manufacturer = 0;
    std::uint8_t Version = 0;
    std::uint8_t Encoding = 0;
    std::uint8_t BitsPerPixel = 0;  // in each plane
    std::uint16_t XMin = 0;         // the window's edges, all inclusive
    std::uint16_t YMin = 0;
    std::uint16_t XMax = 0;
    std::uint16_t YMax = 0;
    std::array<TColor32, kEgaColors> EgaPalette{};
    std::uint8_t Planes = 0;
    std::uint16_t BytesPerLine = 0;  // in each plane, padding included

    int Width() const { return XMax - XMin + 1; }
    int Height() const { return YMax - YMin + 1; }
    std::size_t LineSize() const { return std::size_t(Planes) * BytesPerLine; }
    // Up to 8 bits a pixel the planes together hold a palette index; beyond, each plane is one channel.
    bool Indexed() const { return BitsPerPixel * Planes <= 8; }
    // A fourth 8-bit plane is the alpha.
    bool HasAlpha() const { return !Indexed() && Planes == 4; }
};

bool IsKnownVersion(std::uint8_t version) { return version == 0 || (version >= 2 && version <= 5); }

// Planar and packed palette pictures of 2 to 16 colours, 256 colours, and 8-bit colour with optional alpha.
bool IsSupportedLayout(int bitsPerPixel, int planes)
{
    if (bitsPerPixel == 8)
        return planes == 1 || planes == 3 || planes == 4;
    return (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4) && planes >= 1 && bitsPerPixel * planes <= 4;
}

void Validate(const TPcxHeader& header)
{
    if (header.Manufacturer != kManufacturer || !IsKnownVersion(header.Version) ||
        header.Encoding > kRunLengthEncoding || header.XMax < header.XMin || header.YMax < header.YMin)
        ThrowInvalidFormat(kFormatName);
    if (!IsSupportedLayout(header.BitsPerPixel, header.Planes))
        ThrowInvalidColorFormat();
    if (std::size_t(header.BytesPerLine) * 8 < std::size_t(header.Width()) * header.BitsPerPixel)
        ThrowInvalidFormat(kFormatName);
}

TPcxHeader ReadHeader(TByteReader& reader)
{
    TPcxHeader header;
    header.Manufacturer = reader.U8();
    header.Version = reader.U8();
    header.Encoding = reader.U8();
    header.BitsPerPixel = reader.U8();
    header.XMin = reader.U16LE();
    header.YMin = reader.U16LE();
    header.XMax = reader.U16LE();
    header.YMax = reader.U16LE();
    reader.Skip(4);  // resolution
    for (TColor32& color : header.EgaPalette) {
        const auto rgb = reader.Bytes(3);
        color = Color32(rgb[0], rgb[1], rgb[2]);
    }
    reader.Skip(1);  // reserved
    header.Planes = reader.U8();
    header.BytesPerLine = reader.U16LE();
    reader.Seek(kHeaderSize);
    Validate(header);
    return header;
}

// A monochrome picture is black and white whatever its header palette says, 1 white: so GraphicsMagick and Pillow
// show it, and ImageMagick too ignores that palette (though it takes 0 as white).
std::vector<TColor32> HeaderPalette(const TPcxHeader& header)
{
    if (header.BitsPerPixel == 1 && header.Planes == 1)
        return {Color32(0, 0, 0), Color32(255, 255, 255)};
    return {header.EgaPalette.begin(), header.EgaPalette.end()};
}

// 256-colour pictures keep their palette at the end of the file; without it the indices are taken as grey levels.
std::vector<TColor32> VgaPalette(std::span<const std::uint8_t> file)
{
    const bool present =
        file.size() >= kHeaderSize + kVgaPaletteSize && file[file.size() - kVgaPaletteSize] == kVgaPaletteMarker;
    const auto rgb = present ? file.last(3 * kVgaColors) : std::span<const std::uint8_t>();
    std::vector<TColor32> palette(kVgaColors);
    for (std::size_t i = 0; i < kVgaColors; ++i) {
        const auto level = std::uint8_t(i);
        palette[i] = present ? Color32(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]) : Color32(level, level, level);
    }
    return palette;
}

std::vector<TColor32> ReadPalette(std::span<const std::uint8_t> file, const TPcxHeader& header)
{
    if (!header.Indexed())
        return {};
    return header.BitsPerPixel == 8 ? VgaPalette(file) : HeaderPalette(header);
}

// The pixel data as one byte stream: runs may go on across the end of a plane line or a scan line.
class TPcxDecoder {
public:
    TPcxDecoder(TByteReader& reader, bool runLength) : reader_(reader), runLength_(runLength) {}

    void Fill(std::span<std::uint8_t> bytes)
    {
        for (std::uint8_t& byte : bytes) {
            while (repeat_ == 0)
                StartPacket();
            byte = value_;
            --repeat_;
        }
    }

private:
    // A byte with both top bits set counts the repeats of the next one, zero included; any other stands for itself.
    void StartPacket()
    {
        const std::uint8_t code = reader_.U8();
        const bool run = runLength_ && (code & kRunFlags) == kRunFlags;
        repeat_ = run ? code & kRunCountMask : 1;
        value_ = run ? reader_.U8() : code;
    }

    TByteReader& reader_;
    bool runLength_;
    std::size_t repeat_ = 0;
    std::uint8_t value_ = 0;
};

unsigned PackedValue(std::span<const std::uint8_t> plane, std::size_t x, unsigned bits)
{
    const std::size_t bit = x * bits;
    return (unsigned(plane[bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void DecodeIndexedLine(std::span<const std::uint8_t> line, const TPcxHeader& header, std::span<const TColor32> palette,
                       std::span<TColor32> row)
{
    const unsigned bits = header.BitsPerPixel;
    for (std::size_t x = 0; x < row.size(); ++x) {
        unsigned index = 0;
        for (unsigned p = 0; p < header.Planes; ++p)
            index |= PackedValue(line.subspan(p * std::size_t(header.BytesPerLine)), x, bits) << (p * bits);
        row[x] = palette[index];
    }
}

void DecodeChannelLine(std::span<const std::uint8_t> line, const TPcxHeader& header, std::span<TColor32> row)
{
    const std::uint8_t* red = line.data();
    const std::uint8_t* green = red + header.BytesPerLine;
    const std::uint8_t* blue = green + header.BytesPerLine;
    const std::uint8_t* alpha = header.HasAlpha() ? blue + header.BytesPerLine : nullptr;
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = Color32(red[x], green[x], blue[x], alpha ? alpha[x] : 255);
}

}  // namespace

TDecodedPicture ReadPcx(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const TPcxHeader header = ReadHeader(reader);
    CheckPictureSize(header.Width(), header.Height(), file.size());
    // A run packet of two bytes gives at most 63 decoded ones, so a short file cannot make the loop below run long.
    const std::uint64_t decodedSize = std::uint64_t(header.LineSize()) * std::uint64_t(header.Height());
    const TBestRatio best = header.Encoding == kRunLengthEncoding ? TBestRatio{kRunCountMask, 2} : TBestRatio{1, 1};
    if (!CanProduce(decodedSize, reader.Remaining(), best))
        reader.ThrowReadError();

    const std::vector<TColor32> palette = ReadPalette(file, header);
    TDecodedPicture decoded;
    decoded.Image.SetSize(header.Width(), header.Height());
    decoded.HasAlphaByte = header.HasAlpha();
    TPcxDecoder decoder(reader, header.Encoding == kRunLengthEncoding);
    std::vector<std::uint8_t> line(header.LineSize());
    for (int y = 0; y < header.Height(); ++y) {
        decoder.Fill(line);
        const std::span row(decoded.Image.ScanLine(y), std::size_t(header.Width()));
        if (header.Indexed())
            DecodeIndexedLine(line, header, palette, row);
        else
            DecodeChannelLine(line, header, row);
    }
    return decoded;
}

}  // namespace licytex
