#pragma once

#include "engine/core/Color32.h"
#include "engine/core/Size.h"
#include "engine/formats/Graphic.h"
#include "engine/io/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace licytex {

// Decodes a JPEG file exactly as the JPEG reader does, a few rows at a time, into a raster of the
// caller's, so that a caller can use the rows decoded so far. Every pixel comes out with alpha 255.
// The rows are those the file stores: unlike the reader, the decoder leaves the Exif orientation alone.
class TJpegDecoder {
public:
    // Reads the header; fails as the reader does. The file must outlive the decoder. With a cover size
    // the picture decodes at the smallest of libjpeg's reduced scales (1/8, 1/4, 1/2) that, fitted into
    // cover with its proportions kept, needs no enlarging: a fast decoding for the screen only.
    explicit TJpegDecoder(std::span<const std::uint8_t> file, std::optional<TSize> cover = std::nullopt);
    ~TJpegDecoder();
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

    int Width() const;  // of the decoded raster
    int Height() const;
    TSize StoredSize() const;  // of the picture the file holds
    int RowsDecoded() const;

    // Decodes up to count more rows, top down, into raster, which is Width() × Height(). Fails as
    // the reader does.
    void DecodeRows(TBitmap32& raster, int count);
    // Once every row is decoded, reads the rest of the file. Fails as the reader does.
    void Finish();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// How a file is coded: the writer's own baseline at quality 90, or the quality and the progressive
// scans (with Huffman tables optimised for the picture) that a search for the best file under a
// budget chooses. Colour is always sampled 4:2:0.
struct TJpegCoding {
    int Quality = 90;  // 1-100, libjpeg's scale
    bool Progressive = false;
};

// Compresses a picture row by row, by default exactly as the JPEG writer does. The bytes produced
// so far are always the start of the finished file.
class TJpegCompressor final : public TRowEncoder {
public:
    TJpegCompressor(int width, int height, TJpegCoding coding = {});  // neither side may be 0
    ~TJpegCompressor() override;
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;

    void WriteRows(const TColor32* rows, int count) override;
    std::size_t BytesWritten() const override;
    TByteStream Finish() override;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// The picture decoded for the screen (see TJpegDecoder) and brought upright, with every pixel's alpha
// 255, and the size of the whole upright picture.
struct TJpegForDisplay {
    TDecodedPicture Picture;
    TSize FullSize;
};
TJpegForDisplay ReadJpegForDisplay(std::span<const std::uint8_t> file, TSize cover);

// Reads the header and fails as the reader does for a file it refuses before decoding anything.
void CheckJpegHeader(std::span<const std::uint8_t> file);

// Whether the format class reads its files with the JPEG reader, as TJpegDecoder does.
bool ReadsJpeg(const TFormatClass& formatClass);

// Whether the writer is the one the format table hands out for JPEG files, whose files
// TJpegCompressor can make row by row.
bool IsJpegWriter(const TGraphic& writer);

}  // namespace licytex
