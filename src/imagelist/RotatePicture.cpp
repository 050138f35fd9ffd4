#include "imagelist/RotatePicture.h"

#include "engine/core/ImageError.h"
#include "engine/core/QuarterTurn.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"
#include "engine/formats/LosslessJpeg.h"
#include "engine/io/FileIO.h"

#include <algorithm>
#include <optional>

namespace licytex {

namespace {

[[noreturn]] void RefuseUnwritableFormat(const TImageRow& row)
{
    std::string extension(FileExtension(row.FileName));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    throw EImageError("Nie można obrócić obrazu " + row.FileName + ": program nie zapisuje plików " +
                      (extension.empty() ? std::string("bez rozszerzenia") : "typu " + extension) +
                      ". Plik pozostał bez zmian.");
}

// A JPEG file is turned without compressing it again, where its size allows.
bool TurnedLosslessly(const TImageRow& row, TQuarterTurn turn)
{
    const std::optional<TByteStream> turned = TransformedLosslessly(
        ReadWholeFile(row.FilePath), turn == TQuarterTurn::Left ? TOrientation::TurnLeft : TOrientation::TurnRight);
    if (turned)
        WriteFileReplacing(row.FilePath, *turned);
    return turned.has_value();
}

}  // namespace

void RotatePicture(const TImageRow& row, TQuarterTurn turn)
{
    const TFileFormatList& formats = FileFormatList();
    // Writing another format's bytes, or nothing, under the file's name would destroy the picture.
    std::unique_ptr<TGraphic> encoder = formats.NewEncoder(row.FileName);
    if (!encoder || formats.IsReadOnly(row.FileName))
        RefuseUnwritableFormat(row);
    if (IsJpegWriter(*encoder) && TurnedLosslessly(row, turn))
        return;
    // The picture is read upright and written without any orientation tag, so it is never turned twice.
    TBitmap32 picture;
    formats.LoadRaster(row.FilePath, picture);
    picture = turn == TQuarterTurn::Left ? TurnedLeft(picture) : TurnedRight(picture);
    encoder->AssignRaster(picture);
    encoder->EncodeToFile(row.FilePath);
}

}  // namespace licytex
