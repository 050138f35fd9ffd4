#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace licytex {
namespace {

// No ratio bounds a claim: HEVC's and AV1's arithmetic coding spend a fraction of a bit on a flat 64 × 64 block.

// libheif 1.15 limits each side of a picture, as it reads the file: to the side of the largest square raster.
constexpr int kLargestSide = 1 << 14;
static_assert(std::int64_t{kLargestSide} * kLargestSide == TBitmap32::kMaxPixels);
// Nor may anything it decodes for a picture, a coded tile or the grid of tiles, have a side much longer than the
// longer side the file states: coders pad a picture to whole blocks of up to 128 pixels, and a small picture may lie
// in a larger tile.
constexpr int kBlockRoom = 128;
constexpr int kTileRoom = 4096;

// libheif decodes a tile each time a grid names it, at a cost of its own however small the tile: beyond a few hundred,
// a grid must hold what that many different tiles take at the least, their places and their coded data.
constexpr std::uint64_t kFreeReferences = 256;
constexpr TBestRatio kReferencesBest{1, 128};

constexpr char kFormatName[] = "HEIF";

void Check(const heif_error& error)
{
    // Its limits guard the memory a picture would take, as the raster's own does.
    if (error.code == heif_error_Memory_allocation_error && error.subcode == heif_suberror_Security_limit_exceeded)
        TBitmap32::RefuseSize();
    if (error.code != heif_error_Ok) {
        std::string message = error.message;
        message.erase(message.find_last_not_of(" \n") + 1);
        throw EImageError("HEIF error: " + message);
    }
}

// libheif's reference-counted setup of its decoders, taken once for the life of the process.
void InitializeLibheif()
{
    static const heif_error initialized = heif_init(nullptr);
    Check(initialized);
}

struct THeifDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
template <typename T>
using THeifPointer = std::unique_ptr<T, THeifDeleter>;

THeifPointer<heif_image_handle> ReadPrimaryImage(heif_context* context, std::span<const std::uint8_t> file)
{
    heif_context_set_maximum_image_size_limit(context, kLargestSide);
    Check(heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr));
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(context, &handle));
    return THeifPointer<heif_image_handle>(handle);
}

// A box of the file: its type and what it holds. A size of 0 reaches the end, a size of 1 is given in 64 bits.
struct TBox {
    std::string_view Type;
    std::span<const std::uint8_t> Body;
};

TBox NextBox(TByteReader& reader)
{
    const std::size_t start = reader.Position();
    std::uint64_t size = reader.U32BE();
    const auto type = reader.Bytes(4);
    if (size == 1) {
        const std::uint64_t high = reader.U32BE();
        size = high << 32 | reader.U32BE();
    } else if (size == 0) {
        size = reader.Size() - start;
    }
    const std::size_t header = reader.Position() - start;
    if (size < header)
        reader.ThrowReadError();
    return {{reinterpret_cast<const char*>(type.data()), type.size()}, reader.Bytes(std::size_t(size - header))};
}

std::optional<TBox> FindBox(std::span<const std::uint8_t> boxes, std::string_view type)
{
    TByteReader reader(boxes, kFormatName);
    while (reader.Remaining() > 0)
        if (const TBox box = NextBox(reader); box.Type == type)
            return box;
    return std::nullopt;
}

// Reads a full box's version and flags: whether its item numbers take 32 bits, as from version 1 on, or 16.
bool ReadsWideIds(TByteReader& fullBox)
{
    const bool wide = fullBox.U8() != 0;
    fullBox.Skip(3);
    return wide;
}

std::uint32_t ItemId(TByteReader& reader, bool wide) { return wide ? reader.U32BE() : reader.U16BE(); }

// How many pictures the primary one is derived from, counting each as often as it is named: a grid's tiles.
std::uint64_t DerivationReferences(std::span<const std::uint8_t> file)
{
    const std::optional<TBox> meta = FindBox(file, "meta");
    if (!meta || meta->Body.size() < 4)
        return 0;
    const auto metaBoxes = meta->Body.subspan(4);  // after the version and flags
    const std::optional<TBox> primaryItem = FindBox(metaBoxes, "pitm");
    const std::optional<TBox> references = FindBox(metaBoxes, "iref");
    if (!primaryItem || !references)
        return 0;
    TByteReader pitm(primaryItem->Body, kFormatName);
    const std::uint32_t primary = ItemId(pitm, ReadsWideIds(pitm));
    TByteReader list(references->Body, kFormatName);
    const bool wide = ReadsWideIds(list);
    std::uint64_t count = 0;
    while (list.Remaining() > 0) {
        const TBox reference = NextBox(list);
        TByteReader entry(reference.Body, kFormatName);
        if (reference.Type == "dimg" && ItemId(entry, wide) == primary)
            count += entry.U16BE();
    }
    return count;
}

void CheckDerivationReferences(std::span<const std::uint8_t> file)
{
    const std::uint64_t references = DerivationReferences(file);
    if (references > kFreeReferences)
        CheckClaim(references, file.size(), kReferencesBest);
}

int DecodingSideLimit(const heif_image_handle& handle)
{
    const int stated = std::max(heif_image_handle_get_ispe_width(&handle), heif_image_handle_get_ispe_height(&handle));
    return std::min(kLargestSide, std::max(stated + kBlockRoom, kTileRoom));
}

// Rotation, mirroring and cropping applied as libheif does by default; 8 bits a sample, also from deeper files.
THeifPointer<heif_image> DecodeRgb(const heif_image_handle& handle, bool withAlpha)
{
    const THeifPointer<heif_decoding_options> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    Check(heif_decode_image(&handle, &image, heif_colorspace_RGB,
                            withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    return THeifPointer<heif_image>(image);
}

}  // namespace

TDecodedPicture ReadHeif(std::span<const std::uint8_t> file)
{
    InitializeLibheif();
    const THeifPointer<heif_context> context(heif_context_alloc());
    const THeifPointer<heif_image_handle> handle = ReadPrimaryImage(context.get(), file);
    // Before libheif takes the memory and the time: a grid may repeat one tile of a few bytes over the whole picture.
    CheckPictureSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()),
                     file.size());
    CheckDerivationReferences(file);
    heif_context_set_maximum_image_size_limit(context.get(), DecodingSideLimit(*handle));
    const bool withAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const THeifPointer<heif_image> image = DecodeRgb(*handle, withAlpha);

    // The decoded picture, not the size the file states, decides the raster.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    const int channels = withAlpha ? 4 : 3;
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_bits_per_pixel(image.get(), heif_channel_interleaved) != 8 * channels)
        throw EImageError("HEIF error: no 8-bit RGB picture decoded");
    // libheif hands over colours multiplied by their alpha as the file stores them; the raster's are straight.
    const bool premultiplied = withAlpha && heif_image_handle_is_premultiplied_alpha(handle.get());

    TDecodedPicture picture;
    picture.HasAlphaByte = withAlpha;
    picture.Image.SetSizeForOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* sample = plane + std::ptrdiff_t(y) * stride;
        TColor32* target = picture.Image.ScanLine(y);
        for (int x = 0; x < width; ++x, sample += channels) {
            const std::uint8_t alpha = withAlpha ? sample[3] : 255;
            const auto straight = [&](std::uint8_t color) {
                return premultiplied ? Unpremultiplied(color, alpha) : color;
            };
            target[x] = Color32(straight(sample[0]), straight(sample[1]), straight(sample[2]), alpha);
        }
    }
    return picture;
}

}  // namespace licytex
