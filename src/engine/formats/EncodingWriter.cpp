#include "engine/formats/EncodingWriter.h"

namespace licytex {
namespace {

class TEncodingWriter final : public TGraphic {
public:
    explicit TEncodingWriter(TRasterEncoder encode) : encode_(encode) {}

    void AssignRaster(const TBitmap32& raster) override { bytes_ = encode_(raster); }
    void EncodeToStream(TByteStream& stream) override { stream.insert(stream.end(), bytes_.begin(), bytes_.end()); }

private:
    TRasterEncoder encode_;
    TByteStream bytes_;
};

}  // namespace

std::unique_ptr<TGraphic> NewEncodingWriter(TRasterEncoder encode) { return std::make_unique<TEncodingWriter>(encode); }

}  // namespace licytex
