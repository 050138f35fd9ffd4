#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/Palette256.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace licytex {
namespace {

constexpr char kFormatName[] = "CUT";

constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kRunFlag = 0x80;
constexpr std::uint8_t kCountMask = 0x7F;
constexpr std::size_t kMaxPacketPixels = kCountMask;
constexpr std::size_t kLineOverhead = 3;  // the line's byte count and its end code

// The .pal file: a 40-byte header, then 16-bit R, G, B levels in 512-byte blocks that no entry straddles.
constexpr std::size_t kPaletteHeaderSize = 40;
constexpr std::size_t kPaletteBlockSize = 512;
constexpr std::size_t kPaletteEntrySize = 6;
constexpr std::uint8_t kPaletteFileType = 0x0A;
constexpr std::uint8_t kDeviceIndependentSubtype = 0;  // the others hold hardware registers, not levels
constexpr std::size_t kFileTypeOffset = 6;
constexpr std::size_t kSubtypeOffset = 7;
constexpr std::size_t kMaxIndexOffset = 0x0C;
constexpr std::size_t kMaxLevelsOffset = 0x0E;

bool IsDeviceIndependentPalette(std::span<const std::uint8_t> file)
{
    return file.size() >= kPaletteHeaderSize && file[0] == 'A' && file[1] == 'H' &&
           file[kFileTypeOffset] == kPaletteFileType && file[kSubtypeOffset] == kDeviceIndependentSubtype;
}

// The colours of a Dr. Halo palette file; none when the file is not one that holds plain levels.
// Indices past its last colour show black.
std::optional<TPalette256> ReadPaletteFile(std::span<const std::uint8_t> file)
{
    if (!IsDeviceIndependentPalette(file))
        return std::nullopt;
    unsigned maxLevels[3];
    for (std::size_t channel = 0; channel < 3; ++channel) {
        maxLevels[channel] = U16At(file, kMaxLevelsOffset + 2 * channel);
        if (maxLevels[channel] == 0)
            return std::nullopt;
    }
    const std::size_t colors = std::min<std::size_t>(U16At(file, kMaxIndexOffset) + 1, kPalette256Colors);
    TPalette256 palette;
    palette.fill(Color32(0, 0, 0));
    std::size_t position = kPaletteHeaderSize;
    for (std::size_t i = 0; i < colors; ++i) {
        if (position % kPaletteBlockSize + kPaletteEntrySize > kPaletteBlockSize)
            position += kPaletteBlockSize - position % kPaletteBlockSize;
        if (position + kPaletteEntrySize > file.size())
            return std::nullopt;
        std::uint8_t levels[3];
        for (std::size_t channel = 0; channel < 3; ++channel)
            levels[channel] =
                ScaledLevel(std::min(U16At(file, position + 2 * channel), maxLevels[channel]), maxLevels[channel]);
        palette[i] = Color32(levels[0], levels[1], levels[2]);
        position += kPaletteEntrySize;
    }
    return palette;
}

// Fewest bytes that could hold lines of this width: runs of the longest kind and nothing else.
std::uint64_t MinimumDataSize(std::uint16_t width, std::uint16_t height)
{
    const std::uint64_t packetsPerLine = (width + kMaxPacketPixels - 1) / kMaxPacketPixels;
    return std::uint64_t(height) * (kLineOverhead + 2 * packetsPerLine);
}

// One line's packets up to its end code; pixels past the width are dropped, a line left short is refused.
void DecodeLine(TByteReader& reader, std::vector<std::uint8_t>& line)
{
    reader.Skip(2);  // the line's byte count: the end code marks the end as well
    std::size_t x = 0;
    for (std::uint8_t code; (code = reader.U8()) != kEndOfLine;) {
        const std::size_t count = code & kCountMask;
        const std::size_t kept = std::min(count, line.size() - x);
        if (code & kRunFlag) {
            std::fill_n(line.begin() + std::ptrdiff_t(x), kept, reader.U8());
        } else {
            const auto literal = reader.Bytes(count);
            std::copy_n(literal.begin(), kept, line.begin() + std::ptrdiff_t(x));
        }
        x += kept;
    }
    if (x < line.size())
        ThrowInvalidFormat(kFormatName);
}

}  // namespace

TDecodedPicture ReadCut(std::span<const std::uint8_t> file, std::optional<std::span<const std::uint8_t>> palette)
{
    TByteReader reader(file, kFormatName);
    const std::uint16_t width = reader.U16LE();
    const std::uint16_t height = reader.U16LE();
    reader.Skip(2);  // reserved
    if (width == 0 || height == 0)
        ThrowInvalidFormat(kFormatName);
    TBitmap32::CheckSize(width, height);
    if (MinimumDataSize(width, height) > reader.Remaining())
        reader.ThrowReadError();

    const std::optional<TPalette256> fileColors = palette ? ReadPaletteFile(*palette) : std::nullopt;
    const TPalette256 colors = fileColors ? *fileColors : GreyRamp();
    TDecodedPicture decoded;
    decoded.Image.SetSizeForOverwrite(width, height);
    std::vector<std::uint8_t> line(width);
    for (int y = 0; y < height; ++y) {
        DecodeLine(reader, line);
        std::transform(line.begin(), line.end(), decoded.Image.ScanLine(y), [&](std::uint8_t i) { return colors[i]; });
    }
    return decoded;
}

}  // namespace licytex
