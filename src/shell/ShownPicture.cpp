#include "shell/ShownPicture.h"

#include "engine/formats/FileFormatList.h"
#include "imagelist/PreviewCaption.h"
#include "shell/RasterImage.h"

#include <exception>

namespace licytex {

TShownPicture LoadShownPicture(const std::string& path, QSize cover, bool captioned)
{
    const TSize coverSize{cover.width(), cover.height()};
    try {
        if (captioned)
            return {OpaqueImage(LoadPreview(path, coverSize)), {}};
        TBitmap32 picture;
        FileFormatList().LoadDisplayRaster(path, coverSize, picture);
        return {OpaqueImage(std::move(picture)), {}};
    } catch (const std::exception& error) {
        return {{}, QString::fromStdString(error.what())};
    }
}

}  // namespace licytex
