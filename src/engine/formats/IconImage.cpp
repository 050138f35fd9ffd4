#include "engine/formats/IconImage.h"

#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"

#include <algorithm>
#include <array>
#include <string>

namespace licytex {
namespace {

constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;  // same layout; the hot spot sits where icons keep planes and depth
constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kEntrySizeField = 8;

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kHeightField = 8;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kMaxPaletteColors = 256;
constexpr std::size_t kPaletteEntrySize = 4;
constexpr std::size_t kBmpFileHeaderSize = 14;

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void ThrowInvalidColorFormat(std::string_view formatName)
{
    throw EImageError("Invalid color format in " + std::string(formatName) + " file.");
}

// One directory entry's image as its own header describes it; the directory's sizes are not trusted.
struct TEntryImage {
    std::span<const std::uint8_t> Bytes;
    bool Png = false;
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // of the picture: a DIB's header counts the AND mask's rows too
    int Depth = 0;            // bits per pixel
    // DIB images: where the colour (XOR) bits and the AND mask start, and the mask's row size.
    std::size_t ColorBitsOffset = 0;
    std::size_t MaskOffset = 0;
    std::size_t MaskStride = 0;
};

bool IsPng(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

int PngChannels(std::uint8_t colorType)
{
    constexpr std::array<int, 7> kChannels{1, 0, 3, 1, 2, 0, 4};  // grey, -, RGB, palette, grey+alpha, -, RGBA
    return colorType < kChannels.size() ? kChannels[colorType] : 0;
}

TEntryImage DescribePng(std::span<const std::uint8_t> bytes, std::string_view formatName)
{
    TByteReader reader(bytes, formatName);
    reader.Skip(kPngSignature.size() + 4);  // and the first chunk's length
    const auto type = reader.Bytes(4);
    TEntryImage image{bytes, true};
    image.Width = reader.U32BE();
    image.Height = reader.U32BE();
    const std::uint8_t bitDepth = reader.U8();
    image.Depth = bitDepth * PngChannels(reader.U8());
    if (!std::equal(type.begin(), type.end(), "IHDR") || image.Width == 0 || image.Height == 0)
        ThrowInvalidFormat(formatName);
    CheckPictureSize(image.Width, image.Height, bytes.size());
    CheckClaim(std::uint64_t(image.Width * image.Height) * std::uint64_t(image.Depth) / 8, bytes.size(), kDeflateBest);
    return image;
}

bool IsIconDepth(int depth) { return depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32; }

std::size_t RowStride(std::int64_t width, int depth) { return std::size_t((width * depth + 31) / 32 * 4); }

// A table that gives no count holds every colour of the depth; deeper bitmaps may still carry one.
std::size_t PaletteColors(std::uint32_t colorsUsed, int depth)
{
    if (colorsUsed != 0)
        return colorsUsed;
    return depth <= 8 ? std::size_t{1} << depth : 0;
}

// A BITMAPINFOHEADER, its colour table, the colour bitmap and the AND mask, both rows bottom-up.
TEntryImage DescribeDib(std::span<const std::uint8_t> bytes, std::string_view formatName)
{
    TByteReader reader(bytes, formatName);
    const std::uint32_t headerSize = reader.U32LE();
    TEntryImage image{bytes, false};
    image.Width = reader.S32LE();
    const std::int64_t bitmapHeight = reader.S32LE();
    const std::uint16_t planes = reader.U16LE();
    image.Depth = reader.U16LE();
    const std::uint32_t compression = reader.U32LE();
    reader.Skip(12);  // image size and resolution
    const std::uint32_t colorsUsed = reader.U32LE();
    if (headerSize != kInfoHeaderSize || image.Width <= 0 || bitmapHeight <= 0 || bitmapHeight % 2 != 0 ||
        planes != 1 || colorsUsed > kMaxPaletteColors)
        ThrowInvalidFormat(formatName);
    if (!IsIconDepth(image.Depth) || compression != kUncompressed)
        ThrowInvalidColorFormat(formatName);
    image.Height = bitmapHeight / 2;
    CheckPictureSize(image.Width, image.Height, bytes.size());

    image.ColorBitsOffset = headerSize + PaletteColors(colorsUsed, image.Depth) * kPaletteEntrySize;
    image.MaskStride = RowStride(image.Width, 1);
    image.MaskOffset = image.ColorBitsOffset + RowStride(image.Width, image.Depth) * std::size_t(image.Height);
    if (image.MaskOffset + image.MaskStride * std::size_t(image.Height) > bytes.size())
        reader.ThrowReadError();
    return image;
}

TEntryImage ReadDirectoryEntry(TByteReader& directory, std::span<const std::uint8_t> file, std::string_view formatName)
{
    directory.Skip(kEntrySizeField);  // sizes, colour count and planes and depth (or hot spot)
    const std::uint32_t size = directory.U32LE();
    const std::uint32_t offset = directory.U32LE();
    if (offset > file.size() || size > file.size() - offset)
        ThrowInvalidFormat(formatName);
    const auto bytes = file.subspan(offset, size);
    return IsPng(bytes) ? DescribePng(bytes, formatName) : DescribeDib(bytes, formatName);
}

std::vector<TEntryImage> ReadDirectory(std::span<const std::uint8_t> file, std::string_view formatName)
{
    TByteReader reader(file, formatName);
    const std::uint16_t reserved = reader.U16LE();
    const std::uint16_t type = reader.U16LE();
    const std::uint16_t count = reader.U16LE();
    if (reserved != 0 || (type != kIconType && type != kCursorType) || count == 0)
        ThrowInvalidFormat(formatName);
    if (std::size_t{count} * kDirectoryEntrySize > file.size() - kDirectoryHeaderSize)
        reader.ThrowReadError();
    std::vector<TEntryImage> images;
    images.reserve(count);
    for (int i = 0; i < count; ++i)
        images.push_back(ReadDirectoryEntry(reader, file, formatName));
    return images;
}

// The shown image is the largest, of equal sizes the deepest; std::max_element keeps the first of full ties.
bool ShowsLess(const TEntryImage& a, const TEntryImage& b)
{
    const std::int64_t areaA = a.Width * a.Height;
    const std::int64_t areaB = b.Width * b.Height;
    return areaA != areaB ? areaA < areaB : a.Depth < b.Depth;
}

TIconImage Uninverted(TBitmap32 colors)
{
    const std::size_t count = colors.PixelCount();
    return {std::move(colors), std::vector<bool>(count)};
}

// Every colour type of PNG, alpha included, arrives from the PNG reader as colour and alpha.
TIconImage DecodePng(const TEntryImage& image, std::string_view formatName)
{
    try {
        return Uninverted(ReadPng(image.Bytes).Image);
    } catch (const EImageError&) {
        ThrowInvalidFormat(formatName);  // its size passed the checks already, so the PNG itself is broken
    }
}

// A DIB is a BMP file without the 14-byte file header: given one, and the height of the colour bitmap
// alone, the BMP reader decodes the colour bitmap.
TByteStream ColorBitmapAsBmp(const TEntryImage& image)
{
    const auto dib = image.Bytes.first(image.MaskOffset);
    TByteStream bmp;
    bmp.reserve(kBmpFileHeaderSize + dib.size());
    PutU8(bmp, 'B');
    PutU8(bmp, 'M');
    PutU32LE(bmp, std::uint32_t(kBmpFileHeaderSize + dib.size()));
    PutU32LE(bmp, 0);  // reserved
    PutU32LE(bmp, std::uint32_t(kBmpFileHeaderSize + image.ColorBitsOffset));
    bmp.insert(bmp.end(), dib.begin(), dib.begin() + kHeightField);
    PutU32LE(bmp, std::uint32_t(image.Height));
    bmp.insert(bmp.end(), dib.begin() + kHeightField + 4, dib.end());
    return bmp;
}

bool MaskBitSet(const TEntryImage& image, int x, int y)
{
    const std::size_t fileRow = std::size_t(image.Height - 1 - y);
    const std::uint8_t byte = image.Bytes[image.MaskOffset + fileRow * image.MaskStride + std::size_t(x) / 8];
    return (byte >> (7 - x % 8)) & 1;
}

// As Windows draws a masked icon: a clear mask bit shows the colour; a set one XORs the colour into the
// background, which leaves the background as it is under black.
void ApplyMask(const TEntryImage& image, TIconImage& icon)
{
    TBitmap32& colors = icon.Colors;
    for (int y = 0; y < colors.Height(); ++y)
        for (int x = 0; x < colors.Width(); ++x) {
            TColor32& pixel = colors.Pixel(x, y);
            const TColor32 color = pixel & kColorMask;
            const bool masked = MaskBitSet(image, x, y);
            pixel = masked ? color : color | kAlphaMask;
            icon.Inverting[std::size_t(y) * std::size_t(colors.Width()) + std::size_t(x)] = masked && color != 0;
        }
}

bool AnyAlpha(const TBitmap32& bitmap)
{
    return std::any_of(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount(),
                       [](TColor32 pixel) { return AlphaOf(pixel) != 0; });
}

// A 32-bit image with any alpha blends by its alpha and ignores the mask, as Windows does; all other
// images, 32-bit ones with no alpha at all among them, go by the mask.
TIconImage DecodeDib(const TEntryImage& image)
{
    TIconImage icon = Uninverted(ReadBmp(ColorBitmapAsBmp(image)).Image);
    if (image.Depth != 32 || !AnyAlpha(icon.Colors))
        ApplyMask(image, icon);
    return icon;
}

// round(f·a/255 + b·(255−a)/255) per channel, computed as (f·a + b·(255−a) + 127) / 255: with 255 odd the
// exact quotient never ends in one half, so adding 127 before the integer division rounds it.
TColor32 Blend(TColor32 color, TColor32 background)
{
    const TColor32 alpha = AlphaOf(color);
    TColor32 result = kAlphaMask;
    for (int shift = 0; shift < 24; shift += 8) {
        const TColor32 front = (color >> shift) & 0xFF;
        const TColor32 back = (background >> shift) & 0xFF;
        result |= (front * alpha + back * (255 - alpha) + 127) / 255 << shift;
    }
    return result;
}

}  // namespace

TIconImage ReadIconFile(std::span<const std::uint8_t> file, std::string_view formatName)
{
    const std::vector<TEntryImage> images = ReadDirectory(file, formatName);
    const TEntryImage& shown = *std::max_element(images.begin(), images.end(), ShowsLess);
    return shown.Png ? DecodePng(shown, formatName) : DecodeDib(shown);
}

TBitmap32 DrawIcon(const TIconImage& icon, TColor32 background)
{
    TBitmap32 drawn(icon.Colors.Width(), icon.Colors.Height());
    for (std::size_t i = 0; i < drawn.PixelCount(); ++i) {
        const TColor32 color = icon.Colors.Bits()[i];
        drawn.Bits()[i] =
            icon.Inverting[i] ? ((background ^ color) & kColorMask) | kAlphaMask : Blend(color, background);
    }
    return drawn;
}

}  // namespace licytex
