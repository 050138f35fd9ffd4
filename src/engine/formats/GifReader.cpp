#include "engine/core/ImageError.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace licytex {
namespace {

// An LZW code of w bits stands for fewer than 2^w pixels: at most 4096 for 12 bits, the widest and best.
constexpr TBestRatio kLzwBest{4096 * 8, 12};

[[noreturn]] void ThrowFormatError()
{
    throw EImageError("Cannot load image. Invalid or unexpected GIF image format.");
}

void Check(int gifResult)
{
    if (gifResult == GIF_ERROR)
        ThrowFormatError();
}

struct TMemoryInput {
    std::span<const std::uint8_t> Data;
    std::size_t Position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto& input = *static_cast<TMemoryInput*>(gif->UserData);
    const std::size_t copied = std::min(std::size_t(std::max(count, 0)), input.Data.size() - input.Position);
    std::copy_n(input.Data.begin() + std::ptrdiff_t(input.Position), copied, buffer);
    input.Position += copied;
    return int(copied);
}

struct TGifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using TGifHandle = std::unique_ptr<GifFileType, TGifCloser>;

// Reads one extension to its end; a graphic control block replaces the transparent index.
int ReadExtension(GifFileType* gif, int transparentIndex)
{
    int code = 0;
    GifByteType* block = nullptr;
    Check(DGifGetExtension(gif, &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control;
        Check(DGifExtensionToGCB(block[0], block + 1, &control));
        transparentIndex = control.TransparentColor;
    }
    while (block)
        Check(DGifGetExtensionNext(gif, &block));
    return transparentIndex;
}

// Leaves the handle at the first image's descriptor and returns the transparent index that applies to it.
int SkipToFirstImage(GifFileType* gif)
{
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        Check(DGifGetRecordType(gif, &record));
        if (record == IMAGE_DESC_RECORD_TYPE)
            return transparentIndex;
        if (record != EXTENSION_RECORD_TYPE)
            ThrowFormatError();
        transparentIndex = ReadExtension(gif, transparentIndex);
    }
}

// Colour of every index: undrawn for the transparent one, black beyond the table. Without any table every
// index is black, as ImageMagick and GraphicsMagick show such a file.
using TPalette = std::array<TColor32, 256>;

TPalette MakePalette(const ColorMapObject* colorMap, int transparentIndex)
{
    TPalette palette;
    palette.fill(Color32(0, 0, 0));
    const int count = colorMap ? std::min(colorMap->ColorCount, int(palette.size())) : 0;
    for (int i = 0; i < count; ++i) {
        const GifColorType& color = colorMap->Colors[i];
        palette[std::size_t(i)] = Color32(color.Red, color.Green, color.Blue);
    }
    if (transparentIndex >= 0 && transparentIndex < int(palette.size()))
        palette[std::size_t(transparentIndex)] = 0;
    return palette;
}

// The order in which the frame's rows arrive: four passes when interlaced.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr struct {
        int Start, Step;
    } kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses)
        for (int y = pass.Start; y < height; y += pass.Step)
            rows.push_back(y);
    return rows;
}

void DrawFrame(GifFileType* gif, const TPalette& palette, TBitmap32& raster)
{
    const GifImageDesc& frame = gif->Image;
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        Check(DGifGetLine(gif, line.data(), frame.Width));
        TColor32* target = raster.ScanLine(frame.Top + y) + frame.Left;
        for (GifPixelType index : line)
            *target++ = palette[index];
    }
}

}  // namespace

TDecodedPicture ReadGif(std::span<const std::uint8_t> file)
{
    TMemoryInput input{file};
    TGifHandle gif(DGifOpen(&input, ReadFromMemory, nullptr));
    if (!gif)
        ThrowFormatError();
    const int transparentIndex = SkipToFirstImage(gif.get());
    Check(DGifGetImageDesc(gif.get()));

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colorMap = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (frame.Width <= 0 || frame.Height <= 0)
        ThrowFormatError();
    // The raster is the logical screen, grown when the frame reaches beyond it.
    const int width = std::max(gif->SWidth, frame.Left + frame.Width);
    const int height = std::max(gif->SHeight, frame.Top + frame.Height);
    CheckPictureSize(width, height, file.size());
    CheckClaim(std::uint64_t(width) * std::uint64_t(height), file.size(), kLzwBest);

    TDecodedPicture picture;
    picture.Image.SetSize(width, height);
    DrawFrame(gif.get(), MakePalette(colorMap, transparentIndex), picture.Image);
    return picture;
}

}  // namespace licytex
