/*
 * Gets the picture from the captioned preview or the plain raster loader, then derives the
 * screen-sized copy from that same image. A std::exception thrown on the way becomes the Error
 * text beside two null images.
 */
#include "shell/ShownPicture.h"

#include "engine/formats/FileFormatList.h"
#include "imagelist/PreviewCaption.h"
#include "shell/RasterImage.h"

#include <exception>

namespace licytex {

QImage ReducedToFit(const QImage& image, QSize area)
{
    // Nothing is enlarged; 4000x3000 for a 1920x1080 area becomes 1440x1080.
    if (image.width() <= area.width() && image.height() <= area.height())
        return image;
    return image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

TShownPicture LoadShownPicture(const std::string& path, QSize cover, QSize screen, bool captioned)
{
    const TSize coverSize{cover.width(), cover.height()};
    QImage image;
    try {
        if (captioned) {
            image = OpaqueImage(LoadPreview(path, coverSize));
        } else {
            TBitmap32 picture;
            FileFormatList().LoadDisplayRaster(path, coverSize, picture);
            image = OpaqueImage(std::move(picture));
        }
    } catch (const std::exception& error) {
        return {{}, {}, QString::fromStdString(error.what())};
    }
    return {image, ReducedToFit(image, screen), {}};
}

}  // namespace licytex
