#pragma once

#include "engine/core/Color32.h"
#include "engine/core/Size.h"
#include "engine/io/FileIO.h"

#include <cstddef>
#include <memory>

namespace licytex {

// Encodes a picture of a size given up front from its rows, top down. The bytes only ever grow:
// BytesWritten is never more than the finished file, so a caller may give up as soon as it passes
// a limit.
class TRowEncoder {
public:
    virtual ~TRowEncoder() = default;

    // The next count rows of the picture, its width pixels each, one after another.
    virtual void WriteRows(const TColor32* rows, int count) = 0;
    virtual std::size_t BytesWritten() const = 0;
    // The whole file, once every row is written.
    virtual TByteStream Finish() = 0;
};

// A row encoder for a picture of this size; fails, as encoding the whole picture would, for a size
// the format refuses. None for a size larger than the format can store at all: no file of it fits a
// budget, and the shrinking goes on to sizes that it can store.
using TRowEncoderFactory = std::unique_ptr<TRowEncoder> (*)(TSize size);

// The size of the file of a picture of this size, for formats where nothing else decides it; fails,
// as encoding would, for a size the format refuses.
using TFileSizeRule = std::size_t (*)(TSize size);

}  // namespace licytex
