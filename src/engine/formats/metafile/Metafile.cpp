#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/metafile/EmfPlayer.h"
#include "engine/formats/metafile/Record.h"
#include "engine/formats/metafile/WmfPlayer.h"

namespace licytex {
namespace {

constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kRed = Color32(255, 0, 0);

template <typename TPicture>
TBitmap32 Played(const TPicture& picture, TColor32 background)
{
    TBitmap32 image;
    image.SetSizeForOverwrite(picture.Width(), picture.Height());
    picture.Play(image, background);
    return image;
}

// The picture played at its own size once onto white and once onto red. Both passes together must
// fit where one raster of the largest size would, and be held by the file as densely as one.
template <typename TPicture>
TDecodedPicture PlayTwice(const TPicture& picture, std::size_t stored)
{
    CheckPictureSize(picture.Width(), 2 * std::int64_t(picture.Height()), stored);
    TDecodedPicture decoded;
    decoded.Image = Played(picture, kWhite);
    decoded.OnRed = Played(picture, kRed);
    return decoded;
}

}  // namespace

TDecodedPicture ReadMetafile(std::span<const std::uint8_t> file)
{
    if (IsEmf(file))
        return PlayTwice(TEmfPicture(file), file.size());
    if (IsWmf(file))
        return PlayTwice(TWmfPicture(file), file.size());
    ThrowInvalidMetafile();
}

}  // namespace licytex
