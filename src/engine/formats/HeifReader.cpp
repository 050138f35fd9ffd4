#include "engine/ImageError.h"
#include "engine/formats/Codecs.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>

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
    TBitmap32::CheckSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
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
