#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/PspBlocks.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace licytex {
namespace {

using namespace psp;

constexpr std::string_view kSignature{"Paint Shop Pro Image File\n\x1a", 27};
constexpr std::size_t kFileHeaderSize = 36;  // the signature padded to 32 bytes, then the major and minor version
constexpr std::size_t kVersion3NameSize = 256;
constexpr std::uint16_t kFullComposite = 0;  // the other kind of composite is a thumbnail
constexpr std::uint8_t kVisibleFlag = 1;

TPixelFormat ReadImageAttributes(std::span<const std::uint8_t> chunk)
{
    TByteReader reader(chunk, kFormatName);
    TPixelFormat format;
    format.Width = reader.S32LE();
    format.Height = reader.S32LE();
    reader.Skip(9);  // resolution and its unit
    format.Compression = reader.U16LE();
    format.BitDepth = reader.U16LE();
    reader.Skip(6);  // plane and colour counts
    format.Greyscale = reader.U8() != 0;
    ValidateFormat(format);
    return format;
}

// The file's blocks that make the picture.
struct TImageBlocks {
    std::uint16_t Version = 0;
    TPixelFormat Format;
    TPalette Palette;
    std::optional<TBlock> CompositeBank;
    std::optional<TBlock> LayerBank;
};

std::uint16_t ReadFileHeader(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const auto signature = reader.Bytes(kSignature.size());
    if (!std::ranges::equal(signature, kSignature, [](std::uint8_t a, char b) { return a == std::uint8_t(b); }))
        ThrowInvalidFormat(kFormatName);
    reader.Seek(kFileHeaderSize - 4);
    const std::uint16_t major = reader.U16LE();
    reader.U16LE();  // minor version
    if (major < kFirstBlockVersion)
        ThrowInvalidFormat(kFormatName);
    return major;
}

// The general image attributes come first; the palette, composites and layers follow in any order.
TImageBlocks ReadImageBlocks(std::span<const std::uint8_t> file)
{
    TImageBlocks image;
    const std::uint16_t version = image.Version = ReadFileHeader(file);
    TBlockReader blocks(file.subspan(kFileHeaderSize), version);
    const TBlock attributes = blocks.NextBlock();
    if (attributes.Id != kImageAttributesBlock)
        ThrowInvalidFormat(kFormatName);
    image.Format = ReadImageAttributes(TBlockReader(attributes, version).NextChunk());
    while (!blocks.AtEnd()) {
        const TBlock block = blocks.NextBlock();
        if (block.Id == kPaletteBlock) {
            TBlockReader body(block, version);
            image.Palette = ReadPalette(body);
        } else if (block.Id == kCompositeBankBlock) {
            image.CompositeBank = block;
        } else if (block.Id == kLayerBankBlock) {
            image.LayerBank = block;
        }
    }
    return image;
}

struct TCompositeAttributes {
    TPixelFormat Format;
    std::uint16_t Type = 0;
};

TCompositeAttributes ReadCompositeAttributes(std::span<const std::uint8_t> chunk, bool greyscale)
{
    TByteReader reader(chunk, kFormatName);
    TCompositeAttributes attributes;
    attributes.Format.Width = reader.S32LE();
    attributes.Format.Height = reader.S32LE();
    attributes.Format.BitDepth = reader.U16LE();
    attributes.Format.Compression = reader.U16LE();
    reader.Skip(6);  // plane and colour counts
    attributes.Type = reader.U16LE();
    attributes.Format.Greyscale = greyscale;
    return attributes;
}

// The bank holds each composite's attributes followed by its image; only a full-size one not stored as JPEG is
// used, thumbnails are not.
std::optional<std::vector<TColor32>> ReadFullComposite(const TBlock& bank, const TImageBlocks& image)
{
    const std::uint16_t version = image.Version;
    TBlockReader body(bank, version);
    body.NextChunk();  // the number of composites
    std::optional<TCompositeAttributes> attributes;
    while (!body.AtEnd()) {
        const TBlock block = body.NextBlock();
        TBlockReader blockBody(block, version);
        if (block.Id == kCompositeAttributesBlock) {
            attributes = ReadCompositeAttributes(blockBody.NextChunk(), image.Format.Greyscale);
            continue;
        }
        const bool usable = attributes && attributes->Type == kFullComposite &&
                            attributes->Format.Width == image.Format.Width &&
                            attributes->Format.Height == image.Format.Height && attributes->Format.Compression != kJpeg;
        if (block.Id != kCompositeImageBlock || !usable)
            continue;
        ValidateFormat(attributes->Format);
        blockBody.NextChunk();  // bitmap and channel counts
        auto pixels = ReadBitmaps(blockBody, attributes->Format, image.Palette);
        if (!pixels)
            ThrowInvalidFormat(kFormatName);
        return pixels;
    }
    return std::nullopt;
}

// One layer, its rectangle on the canvas.
struct TLayer {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    TPixelFormat Format;
    std::uint8_t Opacity = 255;
    std::vector<TColor32> Pixels;
};

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TRect ReadRect(TByteReader& reader)
{
    TRect rect;
    rect.Left = reader.S32LE();
    rect.Top = reader.S32LE();
    rect.Right = reader.S32LE();
    rect.Bottom = reader.S32LE();
    return rect;
}

// The stored part of a layer lies at its saved rectangle, given within the layer's own rectangle. Hidden layers,
// empty ones and those without image channels give nothing.
std::optional<TLayer> ReadLayer(const TBlock& block, const TImageBlocks& image)
{
    const std::uint16_t version = image.Version;
    TBlockReader body(block, version);
    TByteReader info(body.NextChunk(), kFormatName);
    info.Skip(version == kFirstBlockVersion ? kVersion3NameSize : info.U16LE());
    info.Skip(1);  // layer type
    const TRect placed = ReadRect(info);
    const TRect saved = ReadRect(info);
    TLayer layer;
    layer.Opacity = info.U8();
    info.Skip(1);  // blending mode: every layer is blended as a normal one
    const bool visible = (info.U8() & kVisibleFlag) != 0;
    if (version != kFirstBlockVersion)
        body.NextChunk();  // bitmap and channel counts
    const std::int64_t width = std::int64_t(saved.Right) - saved.Left, height = std::int64_t(saved.Bottom) - saved.Top;
    if (width < 0 || height < 0)
        ThrowInvalidFormat(kFormatName);
    if (!visible || width == 0 || height == 0)
        return std::nullopt;
    CheckPictureSize(width, height, block.Body.size());
    layer.Left = std::int64_t(placed.Left) + saved.Left;
    layer.Top = std::int64_t(placed.Top) + saved.Top;
    layer.Format = image.Format;
    layer.Format.Width = std::int32_t(width);
    layer.Format.Height = std::int32_t(height);
    auto pixels = ReadBitmaps(body, layer.Format, image.Palette);
    if (!pixels)
        return std::nullopt;
    layer.Pixels = std::move(*pixels);
    return layer;
}

// Layers are stored bottom first.
std::vector<TLayer> ReadLayers(const TBlock& bank, const TImageBlocks& image)
{
    std::vector<TLayer> layers;
    TBlockReader body(bank, image.Version);
    while (!body.AtEnd()) {
        const TBlock block = body.NextBlock();
        if (block.Id != kLayerBlock)
            continue;
        if (auto layer = ReadLayer(block, image))
            layers.push_back(std::move(*layer));
    }
    return layers;
}

// Straight-alpha "over": the foreground's weight is its alpha, the background's what its alpha leaves.
TColor32 Over(TColor32 foreground, std::uint8_t alpha, TColor32 background)
{
    if (alpha == 0)
        return background;
    const unsigned front = alpha * 255u;
    const unsigned back = AlphaOf(background) * (255u - alpha);
    const unsigned total = front + back;
    const auto mix = [&](std::uint8_t f, std::uint8_t b) {
        return std::uint8_t((f * front + b * back + total / 2) / total);
    };
    return Color32(mix(RedOf(foreground), RedOf(background)), mix(GreenOf(foreground), GreenOf(background)),
                   mix(BlueOf(foreground), BlueOf(background)), std::uint8_t((total + 127) / 255));
}

void DrawLayer(const TLayer& layer, TBitmap32& canvas)
{
    const std::int64_t left = std::max<std::int64_t>(layer.Left, 0);
    const std::int64_t top = std::max<std::int64_t>(layer.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(layer.Left + layer.Format.Width, canvas.Width());
    const std::int64_t bottom = std::min<std::int64_t>(layer.Top + layer.Format.Height, canvas.Height());
    for (std::int64_t y = top; y < bottom; ++y)
        for (std::int64_t x = left; x < right; ++x) {
            const std::size_t index = std::size_t((y - layer.Top) * layer.Format.Width + (x - layer.Left));
            const TColor32 pixel = layer.Pixels[index];
            const auto alpha = std::uint8_t((AlphaOf(pixel) * layer.Opacity + 127) / 255);
            TColor32& target = canvas.Pixel(int(x), int(y));
            target = Over(pixel, alpha, target);
        }
}

bool HasTransparency(const TBitmap32& image)
{
    return std::any_of(image.Bits(), image.Bits() + image.PixelCount(),
                       [](TColor32 pixel) { return AlphaOf(pixel) != 255; });
}

}  // namespace

// The full-size composite when the file has one; otherwise the visible layers merged over transparency.
TDecodedPicture ReadPsp(std::span<const std::uint8_t> file)
{
    const TImageBlocks image = ReadImageBlocks(file);
    CheckPictureSize(image.Format.Width, image.Format.Height, file.size());
    std::optional<std::vector<TColor32>> composite;
    if (image.CompositeBank)
        composite = ReadFullComposite(*image.CompositeBank, image);
    TDecodedPicture decoded;
    if (composite) {
        decoded.Image.SetSize(image.Format.Width, image.Format.Height);
        std::ranges::copy(*composite, decoded.Image.Bits());
    } else {
        if (!image.LayerBank)
            ThrowInvalidFormat(kFormatName);
        // Layers may leave the canvas bare, but only as much of it as one channel could have been coded in.
        const std::uint64_t canvasBytes = std::uint64_t(image.Format.RowBytes()) * std::uint64_t(image.Format.Height);
        CheckClaim(canvasBytes, file.size(), BestRatio(image.Format.Compression));
        const std::vector<TLayer> layers = ReadLayers(*image.LayerBank, image);
        decoded.Image.SetSize(image.Format.Width, image.Format.Height);
        for (const TLayer& layer : layers)
            DrawLayer(layer, decoded.Image);
    }
    decoded.HasAlphaByte = HasTransparency(decoded.Image);
    return decoded;
}

}  // namespace licytex
