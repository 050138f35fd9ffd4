#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Size.h"
#include "engine/formats/Graphic.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace licytex {

struct TClassEntry {
    const TFormatClass* FormatClass;
    std::string SharedDescription;
};

struct TExtensionEntry {
    std::string Extension;  // lower case, no dot
    std::string Description;
    std::size_t ClassRow;
    TWriterFactory NewWriter;  // nullptr: the format is read-only and refuses every raster
};

// Photos of phones and of the web: read, and offered by the open dialogs beside the rows, but in no row, so never an
// output type.
inline constexpr std::string_view kPhoneAndWebExtensions[] = {"heic", "heif", "webp", "avif"};

// Why a read-only format's writer refuses a raster, e.g. "Format EPS jest obsługiwany tylko do odczytu. ...".
std::string ReadOnlyMessage(std::string_view extension);

// The table of registered picture formats. Its order is stored in settings files: row 0 is
// "bmp", row 5 "jpg", row 38 "png".
class TFileFormatList {
public:
    TFileFormatList();  // registers the 39 rows and the decoder table

    void Register(std::string_view extension, std::string_view description, std::string_view sharedDescription,
                  const TFormatClass& formatClass, TWriterFactory newWriter);

    const std::vector<TExtensionEntry>& Rows() const { return rows_; }
    const std::vector<TClassEntry>& Classes() const { return classes_; }
    std::string_view ShownDescription(const TExtensionEntry& row) const;
    // Whether the row's writer takes a raster; icons and metafiles refuse every one, as the read-only rows do.
    static bool CanWrite(const TExtensionEntry& row);
    // The row's extension as the lists of output types show it, with " (tylko odczyt)" when it cannot be written.
    static std::string ShownOutputType(const TExtensionEntry& row);

    void ListExtensions(std::vector<std::string>& list) const;
    // Every row and the photos of phones and of the web, first all together, then those photos, then row by row.
    std::string BuildOpenFilter() const;
    // A name with one of kPhoneAndWebExtensions, in any case.
    static bool IsPhoneOrWebPicture(std::string_view fileName);
    // A type that is read but in no row, so never written: GIF, animated cursors and the photos of phones
    // and of the web.
    bool IsDecoderOnly(std::string_view fileName) const;
    // A file the open dialogs offer: one of a row, or a photo of a phone or of the web.
    bool IsOffered(std::string_view fileName) const;
    // None (nullptr) for a name without an extension or with an unregistered one.
    const TFormatClass* FindFormatClass(std::string_view fileName) const;
    // A fresh writer of the row FindFormatClass matches; nullptr where it finds none.
    std::unique_ptr<TGraphic> NewEncoder(std::string_view fileName) const;
    // A registered row that reads its format but has no writer for it; unlike CanWrite, it counts the
    // refusing writers of icons and metafiles as writers.
    bool IsReadOnly(std::string_view fileName) const;
    // Decodes the file into raster, replacing its size and pixels; on failure raster is untouched. A picture
    // whose file says it is stored turned or mirrored (a JPEG's Exif orientation, a TIFF's) comes out upright.
    void LoadRaster(const std::string& fileName, TBitmap32& raster) const;
    // LoadRaster for the screen: a JPEG decodes at a reduced scale that still fills cover (the other
    // formats decode whole). Returns the size of the whole upright picture.
    TSize LoadDisplayRaster(const std::string& fileName, TSize cover, TBitmap32& raster) const;

private:
    const TExtensionEntry* FindRow(std::string_view fileName) const;
    const TFormatClass& FindDecoder(std::string_view fileName) const;

    std::vector<TExtensionEntry> rows_;
    std::vector<TClassEntry> classes_;
    std::map<std::string, const TFormatClass*, std::less<>> decoders_;
};

const TFileFormatList& FileFormatList();

}  // namespace licytex
