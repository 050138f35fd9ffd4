#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/formats/RowEncoder.h"
#include "engine/io/FileIO.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace licytex {

// One use of a writer: take one raster, then encode it any number of times.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    // Refusing writers fail here, before any file is touched.
    virtual void AssignRaster(const TBitmap32& raster) = 0;
    // Refusing writers fail here too, with the same error, so that a job fails before it decodes anything.
    virtual void CheckTakesRasters() const {}
    // Appends the encoded file to the stream.
    virtual void EncodeToStream(TByteStream& stream) = 0;
    // Writes exactly the bytes EncodeToStream appends, replacing the file only when complete.
    void EncodeToFile(const std::string& path);

    // For formats whose file grows row by row: makes row encoders whose files are those EncodeToStream
    // appends for a raster of the same size and rows. None for the others.
    virtual TRowEncoderFactory RowEncoders() const { return nullptr; }
    // For formats whose file size follows from the raster's size alone. None for the others.
    virtual TFileSizeRule FileSizeRule() const { return nullptr; }
};

// What a reader hands to LoadRaster; how it becomes the raster depends on the class's rule.
struct TDecodedPicture {
    TBitmap32 Image{};
    // Bitmap family: the file held 32 bits per pixel, whose fourth byte is the alpha.
    bool HasAlphaByte = false;
    // Bitmap family: the bitmap is marked transparent; pixels of this colour lose their alpha.
    std::optional<TColor32> TransparentColor{};
    // Drawn pictures (JPEG, GIF, ANI): pixels the picture draws carry alpha 255, the rest 0.
    // Icons and metafiles: Image is the picture drawn onto white, OnRed the same onto red.
    std::optional<TBitmap32> OnRed{};
    // Drawn pictures: every pixel is drawn with alpha 255 (a JPEG), so the rule has nothing to change.
    bool Opaque = false;
};

enum class TRasterRule {
    Bitmap,     // copied one to one
    TwoPasses,  // drawn on white and on red; where they differ is transparent
    Drawn,      // drawn onto the raster, then made opaque
};

using TReader = TDecodedPicture (*)(std::span<const std::uint8_t> file);
// How the format table reads a picture file: its bytes, and its path for the formats that keep part of the
// picture in a file beside it (a Dr. Halo picture's palette).
using TFileReader = TDecodedPicture (*)(std::span<const std::uint8_t> file, const std::string& path);
using TWriterFactory = std::unique_ptr<TGraphic> (*)();

struct TFormatClass {
    std::string_view Name;  // the class name that messages quote, e.g. "TBitmap"
    TRasterRule Rule;
    TFileReader Read;
};

}  // namespace licytex
