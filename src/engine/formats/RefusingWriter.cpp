/*
 * Supplies a graphic that can be created normally but throws EImageError with the message given at
 * creation once a raster is assigned, checked or encoded.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"

namespace licytex {
namespace {

class TRefusingGraphic final : public TGraphic {
public:
    explicit TRefusingGraphic(std::string message) : message_(std::move(message)) {}
    // The check always throws, so the raster is never looked at.
    void AssignRaster(const TBitmap32&) override { CheckTakesRasters(); }
    void CheckTakesRasters() const override { throw EImageError(message_); }
    void EncodeToStream(TByteStream&) override { throw EImageError(message_); }

private:
    std::string message_;
};

}  // namespace

std::unique_ptr<TGraphic> NewRefusingWriter(std::string message)
{
    return std::make_unique<TRefusingGraphic>(std::move(message));
}

}  // namespace licytex
