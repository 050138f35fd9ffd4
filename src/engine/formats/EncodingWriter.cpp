/*
 * Turns an encoding function into a picture writer that does all its work when the raster is
 * assigned and later only copies out the bytes it kept. One class serves whole-raster and row
 * encoders: each factory function sets one of the two pointers and leaves the other null.
 */
#include "engine/formats/EncodingWriter.h"

namespace licytex {
namespace {

class TEncodingWriter final : public TGraphic {
public:
    TEncodingWriter(TRasterEncoder encode, TRowEncoderFactory rowEncoders, TFileSizeRule fileSize)
        : encode_(encode), rowEncoders_(rowEncoders), fileSize_(fileSize)
    {
    }

    void AssignRaster(const TBitmap32& raster) override
    {
        // With a row encoder factory encode_ is null, so the factory is tested first. A second
        // raster replaces the bytes of the first.
        bytes_ = rowEncoders_ ? EncodeRows(raster, rowEncoders_) : encode_(raster);
    }
    void EncodeToStream(TByteStream& stream) override { stream.insert(stream.end(), bytes_.begin(), bytes_.end()); }
    TRowEncoderFactory RowEncoders() const override { return rowEncoders_; }
    TFileSizeRule FileSizeRule() const override { return fileSize_; }

private:
    TRasterEncoder encode_;
    TRowEncoderFactory rowEncoders_;
    TFileSizeRule fileSize_;
    TByteStream bytes_;
};

}  // namespace

std::unique_ptr<TGraphic> NewEncodingWriter(TRasterEncoder encode, TFileSizeRule fileSize)
{
    return std::make_unique<TEncodingWriter>(encode, nullptr, fileSize);
}

std::unique_ptr<TGraphic> NewRowEncodingWriter(TRowEncoderFactory rowEncoders)
{
    return std::make_unique<TEncodingWriter>(nullptr, rowEncoders, nullptr);
}

TByteStream EncodeRows(const TBitmap32& raster, TRowEncoderFactory rowEncoders)
{
    const std::unique_ptr<TRowEncoder> encoder = rowEncoders({raster.Width(), raster.Height()});
    encoder->WriteRows(raster.Bits(), raster.Height());
    return encoder->Finish();
}

}  // namespace licytex
