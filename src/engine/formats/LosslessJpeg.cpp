/*
 * Moves a JPEG's coefficient blocks through TurboJPEG. After the header check, the file's Exif
 * orientation and the requested transform merge into one operation, and the result is marked
 * upright.
 */
#include "engine/formats/LosslessJpeg.h"

#include "engine/formats/ExifOrientation.h"
#include "engine/formats/Jpeg.h"

#include <array>
#include <memory>

#include <turbojpeg.h>

namespace licytex {
namespace {

// TurboJPEG's operation for each orientation, in the orientations' order from Upright.
constexpr std::array<int, 8> kOperations = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180,     TJXOP_VFLIP,
                                            TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

int OperationOf(TOrientation orientation) { return kOperations[std::size_t(orientation) - 1]; }

}  // namespace

std::optional<TByteStream> TransformedLosslessly(std::span<const std::uint8_t> jpeg, TOrientation transform)
{
    // TurboJPEG would hold every coefficient of whatever size the header claims.
    CheckJpegHeader(jpeg);
    const std::unique_ptr<void, decltype(&tjDestroy)> transformer(tjInitTransform(), tjDestroy);
    if (!transformer)
        return std::nullopt;
    tjtransform options{};
    // The stored picture may lie on its side, so its Exif turn comes first and the request then
    // applies to the upright picture.
    options.op = OperationOf(Then(JpegOrientation(jpeg), transform));
    options.options = TJXOPT_PERFECT;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int failed =
        tjTransform(transformer.get(), jpeg.data(), jpeg.size(), 1, &output, &outputSize, &options, TJFLAG_LIMITSCANS);
    // Owned before the failure check, so a buffer TurboJPEG allocated is freed on either return.
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(output, tjFree);
    if (failed)
        return std::nullopt;
    TByteStream transformed(output, output + outputSize);
    // The coefficients now include the Exif turn; keeping the old tag would apply it twice.
    MarkJpegUpright(transformed);
    return transformed;
}

}  // namespace licytex
