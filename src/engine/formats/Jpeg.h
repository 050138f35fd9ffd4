#pragma once

#include "engine/Color32.h"
#include "engine/FileIO.h"
#include "engine/formats/Graphic.h"

#include <cstddef>
#include <memory>

namespace licytex {

// Compresses a picture row by row exactly as the JPEG writer does. The bytes produced so far are
// always the start of the finished file, so a caller may give up as soon as they pass a limit.
class TJpegCompressor {
public:
    TJpegCompressor(int width, int height);  // neither side may be 0
    ~TJpegCompressor();
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;

    // The next count rows of the picture, width pixels each, one after another.
    void WriteRows(const TColor32* rows, int count);
    std::size_t BytesWritten() const;
    // The whole file, once every row is written.
    TByteStream Finish();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Whether the writer is the one the format table hands out for JPEG files, whose files
// TJpegCompressor can make row by row.
bool IsJpegWriter(const TGraphic& writer);

}  // namespace licytex
