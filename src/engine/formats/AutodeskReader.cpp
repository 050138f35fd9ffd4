#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/Palette256.h"

#include <optional>
#include <span>

namespace licytex {
namespace {

constexpr char kFormatName[] = "CEL/PIC";

// Animator: a fixed header, the palette, then the pixels.
constexpr std::uint16_t kAnimatorMagic = 0x9119;
constexpr std::size_t kAnimatorReservedSize = 16;
// Animator Pro: a 64-byte header, then chunks of which one holds the palette and one the pixels.
constexpr std::uint16_t kAnimatorProMagic = 0x9500;
constexpr std::size_t kAnimatorProMagicOffset = 4;
constexpr std::size_t kAnimatorProReservedSize = 45;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::uint16_t kPaletteChunk = 0;
constexpr std::uint16_t kBytePixelsChunk = 1;

constexpr std::uint8_t kPixelBits = 8;
constexpr std::size_t kPaletteSize = 3 * kPalette256Colors;
constexpr std::uint8_t kVgaLevelMask = 0x3F;
constexpr unsigned kVgaLevelMax = 63;

struct TAutodeskHeader {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t PixelBits = 0;
    std::uint8_t Compression = 0;  // Animator only; always 0 in Animator Pro files

    std::size_t PixelCount() const { return std::size_t(Width) * Height; }
};

void Validate(const TAutodeskHeader& header)
{
    if (header.Width == 0 || header.Height == 0)
        ThrowInvalidFormat(kFormatName);
    if (header.PixelBits != kPixelBits)
        throw EImageError("Invalid color format in CEL/PIC file.");
    if (header.Compression != 0)
        throw EImageError("Cannot load image. The compression scheme is not supported for CEL/PIC files.");
    TBitmap32::CheckSize(header.Width, header.Height);
}

// The VGA DAC takes the low six bits of each level.
std::uint8_t VgaLevel(std::uint8_t stored) { return ScaledLevel(stored & kVgaLevelMask, kVgaLevelMax); }

TPalette256 ReadPalette(std::span<const std::uint8_t> triples, bool vgaLevels)
{
    TPalette256 palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto rgb = triples.subspan(3 * i, 3);
        palette[i] =
            vgaLevels ? Color32(VgaLevel(rgb[0]), VgaLevel(rgb[1]), VgaLevel(rgb[2])) : Color32(rgb[0], rgb[1], rgb[2]);
    }
    return palette;
}

// One byte a pixel, left to right and top down.
TDecodedPicture Paint(const TAutodeskHeader& header, const TPalette256& palette, std::span<const std::uint8_t> pixels)
{
    TDecodedPicture decoded;
    decoded.Image.SetSizeForOverwrite(header.Width, header.Height);
    for (std::size_t i = 0; i < header.PixelCount(); ++i)
        decoded.Image.Bits()[i] = palette[pixels[i]];
    return decoded;
}

TDecodedPicture ReadAnimator(TByteReader& reader)
{
    TAutodeskHeader header;
    reader.Skip(2);  // the magic
    header.Width = reader.U16LE();
    header.Height = reader.U16LE();
    reader.Skip(4);  // the place on the screen
    header.PixelBits = reader.U8();
    header.Compression = reader.U8();
    reader.Skip(4);  // the size of the pixels, which width and height already give
    reader.Skip(kAnimatorReservedSize);
    Validate(header);
    const TPalette256 palette = ReadPalette(reader.Bytes(kPaletteSize), true);
    return Paint(header, palette, reader.Bytes(header.PixelCount()));
}

TDecodedPicture ReadAnimatorPro(TByteReader& reader)
{
    TAutodeskHeader header;
    const std::uint32_t fileSize = reader.U32LE();
    reader.Skip(2);  // the magic
    header.Width = reader.U16LE();
    header.Height = reader.U16LE();
    reader.Skip(8);  // the place on the screen and the user ID
    header.PixelBits = reader.U8();
    reader.Skip(kAnimatorProReservedSize);
    if (fileSize > reader.Size())
        reader.ThrowReadError();
    Validate(header);

    // Every chunk up to the stated end of the file is walked, so that a palette after the pixels still counts.
    TPalette256 palette = GreyRamp();
    std::optional<std::span<const std::uint8_t>> pixels;
    while (reader.Position() < fileSize) {
        const std::uint32_t size = reader.U32LE();
        const std::uint16_t type = reader.U16LE();
        if (size < kChunkHeaderSize || reader.Position() + (size - kChunkHeaderSize) > fileSize)
            ThrowInvalidFormat(kFormatName);
        const auto body = reader.Bytes(size - kChunkHeaderSize);
        if (type == kPaletteChunk) {
            if (body.size() < 2 + kPaletteSize)
                ThrowInvalidFormat(kFormatName);
            palette = ReadPalette(body.subspan(2), false);  // after a version word
        } else if (type == kBytePixelsChunk) {
            if (body.size() < header.PixelCount())
                ThrowInvalidFormat(kFormatName);
            pixels = body;
        }
    }
    if (!pixels)
        ThrowInvalidFormat(kFormatName);
    return Paint(header, palette, *pixels);
}

}  // namespace

TDecodedPicture ReadAutodesk(std::span<const std::uint8_t> file)
{
    // Animator Pro first: an Animator picture would need a height of 38144 to look like one.
    TByteReader reader(file, kFormatName);
    reader.Seek(kAnimatorProMagicOffset);
    const bool animatorPro = reader.U16LE() == kAnimatorProMagic;
    reader.Seek(0);
    if (!animatorPro && reader.U16LE() != kAnimatorMagic)
        ThrowInvalidFormat(kFormatName);
    reader.Seek(0);
    return animatorPro ? ReadAnimatorPro(reader) : ReadAnimator(reader);
}

}  // namespace licytex
