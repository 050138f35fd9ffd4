#pragma once

#include "engine/formats/Graphic.h"

#include <memory>

namespace licytex {

using TRasterEncoder = TByteStream (*)(const TBitmap32& raster);

// A writer that encodes the raster as soon as it is assigned and keeps only the file's bytes,
// so that every EncodeToStream appends the same file. A format with a file size rule gives it.
std::unique_ptr<TGraphic> NewEncodingWriter(TRasterEncoder encode, TFileSizeRule fileSize = nullptr);

// The same for a format whose file grows row by row: the file is every row of the raster through one
// of its row encoders, so that the files of both ways are the same by construction.
std::unique_ptr<TGraphic> NewRowEncodingWriter(TRowEncoderFactory rowEncoders);

// Every row of the raster through a row encoder of its size.
TByteStream EncodeRows(const TBitmap32& raster, TRowEncoderFactory rowEncoders);

}  // namespace licytex
