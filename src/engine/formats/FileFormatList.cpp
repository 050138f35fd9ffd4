/*
 * Ties each file extension to a decoder, a writer and the words a file dialog shows for it. The
 * constructor fills two tables: rows_, in registration order, for the extensions that are listed
 * and may have a writer, and decoders_, keyed by lower-case extension, for those that can be
 * loaded. Loading looks in decoders_ and converts the result by the decoder's raster rule;
 * encoding looks in rows_. An extension can thus be readable without having a row, as gif is.
 */
#include "engine/formats/FileFormatList.h"

#include "engine/core/AsciiCase.h"
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/Jpeg.h"
#include "engine/formats/RasterConversion.h"

#include <algorithm>
#include <cctype>

namespace licytex {
namespace {

// Most formats need nothing but the file's bytes.
template <TReader kRead>
TDecodedPicture FromBytes(std::span<const std::uint8_t> file, const std::string&)
{
    // The reader is a template argument, so each format gets a plain function of its own with the
    // two parameters a format class expects; the path is ignored.
    return kRead(file);
}

// A Dr. Halo picture takes its colours from the palette file of its name beside it, when there is one.
TDecodedPicture ReadCutWithPalette(std::span<const std::uint8_t> file, const std::string& path)
{
    // The span passed on only views these bytes, so the palette has to stay alive until ReadCut
    // returns. Without a palette file ReadCut falls back to a grey ramp.
    const std::optional<TByteStream> palette = ReadFileBeside(path, "pal");
    return ReadCut(file, palette ? std::optional(std::span<const std::uint8_t>(*palette)) : std::nullopt);
}

// The tables keep pointers to these constants and tell classes apart by address, not by the name
// in quotes: kBitmap and kDib share a name and are still two classes.
const TFormatClass kBitmap{"TBitmap", TRasterRule::Bitmap, FromBytes<ReadBmp>};
const TFormatClass kDib{"TBitmap", TRasterRule::Bitmap, FromBytes<ReadDib>};
const TFormatClass kIcon{"TIcon", TRasterRule::TwoPasses, FromBytes<ReadIco>};
const TFormatClass kMetafile{"TMetafile", TRasterRule::TwoPasses, FromBytes<ReadMetafile>};
const TFormatClass kJpeg{"TJPEGImage", TRasterRule::Drawn, FromBytes<ReadJpeg>};
const TFormatClass kTarga{"TTargaGraphic", TRasterRule::Bitmap, FromBytes<ReadTga>};
const TFormatClass kTiff{"TTIFFGraphic", TRasterRule::Bitmap, FromBytes<ReadTiff>};
const TFormatClass kEps{"TEPSGraphic", TRasterRule::Bitmap, FromBytes<ReadEps>};
const TFormatClass kPcx{"TPCXGraphic", TRasterRule::Bitmap, FromBytes<ReadPcx>};
const TFormatClass kRla{"TRLAGraphic", TRasterRule::Bitmap, FromBytes<ReadRla>};
const TFormatClass kSgi{"TSGIGraphic", TRasterRule::Bitmap, FromBytes<ReadSgi>};
const TFormatClass kPsd{"TPSDGraphic", TRasterRule::Bitmap, FromBytes<ReadPsd>};
const TFormatClass kPpm{"TPPMGraphic", TRasterRule::Bitmap, FromBytes<ReadPnm>};
const TFormatClass kAutodesk{"TAutodeskGraphic", TRasterRule::Bitmap, FromBytes<ReadAutodesk>};
const TFormatClass kPcd{"TPCDGraphic", TRasterRule::Bitmap, FromBytes<ReadPcd>};
const TFormatClass kCut{"TCUTGraphic", TRasterRule::Bitmap, ReadCutWithPalette};
const TFormatClass kPsp{"TPSPGraphic", TRasterRule::Bitmap, FromBytes<ReadPsp>};
const TFormatClass kPng{"TPNGGraphic", TRasterRule::Bitmap, FromBytes<ReadPng>};
const TFormatClass kGif{"TGIFImage", TRasterRule::Drawn, FromBytes<ReadGif>};
const TFormatClass kAni{"TAnimatedCursor", TRasterRule::Drawn, FromBytes<ReadAni>};
const TFormatClass kHeif{"THeifImage", TRasterRule::Bitmap, FromBytes<ReadHeif>};
const TFormatClass kWebp{"TWebPImage", TRasterRule::Bitmap, FromBytes<ReadWebp>};

constexpr char kPhoneAndWebDescription[] = "Zdjęcia z telefonu i z sieci";

// These two stand in the table as writers but refuse the raster with a message of their own.
// CanWrite recognises them by address, so another refusing factory would have to be added there
// too.
std::unique_ptr<TGraphic> RefuseIcon() { return NewRefusingWriter("Cannot assign a TBitmap to a TIcon"); }
std::unique_ptr<TGraphic> RefuseMetafile() { return NewRefusingWriter("Cannot assign a TBitmap to a TMetafile"); }

// The decoder table's key for a file name.
std::string LowerExtension(std::string_view fileName)
{
    // Keys in decoders_ are matched exactly, so a name such as PHOTO.JPG must be brought to "jpg"
    // before the lookup.
    std::string extension(FileExtension(fileName));
    std::transform(extension.begin(), extension.end(), extension.begin(), AsciiLower);
    return extension;
}

}  // namespace

std::string ReadOnlyMessage(std::string_view extension)
{
    // Works on a copy, so "eps" gives a message that starts "Format EPS".
    std::string name(extension);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::toupper(c)); });
    return "Format " + name + " jest obsługiwany tylko do odczytu. Wybierz inny typ pliku wyjściowego.";
}

TFileFormatList::TFileFormatList()
{
    // The order of these calls is the order of the extension list and of the filter entries. The
    // first text is the extension's own description, the second the one its whole class shares.
    Register("bmp", "Windows bitmaps", "Windows bitmaps", kBitmap, NewBmpWriter);
    Register("ico", "Windows icons", "Windows icons", kIcon, RefuseIcon);
    Register("wmf", "Windows metafiles", "Windows metafiles", kMetafile, RefuseMetafile);
    // An empty shared description leaves the one the class already has, here "Windows metafiles"
    // from the row before.
    Register("emf", "Windows enhanced meta files", "", kMetafile, RefuseMetafile);
    Register("jfif", "JFIF images", "JPG images", kJpeg, NewJpegWriter);
    Register("jpg", "JPG images", "", kJpeg, NewJpegWriter);
    Register("jpe", "JPE images", "", kJpeg, NewJpegWriter);
    Register("jpeg", "JPEG images", "", kJpeg, NewJpegWriter);
    Register("rle", "Run length encoded Windows bitmaps", "", kBitmap, NewBmpWriter);
    Register("dib", "Device independant Windows bitmaps", "", kBitmap, NewBmpWriter);
    // With no description of their own, these five rows all show "Truevision images".
    for (const char* extension : {"win", "vst", "vda", "tga", "icb"})
        Register(extension, "", "Truevision images", kTarga, NewTgaWriter);
    Register("tiff", "Macintosh TIFF images", "Tagged image file format images", kTiff, NewTiffWriter);
    Register("tif", "PC TIF images", "", kTiff, NewTiffWriter);
    // A null writer makes the single extension read-only, even where others of its class can be
    // written, as tif can.
    Register("fax", "GFI fax images", "", kTiff, nullptr);
    Register("eps", "Encapsulated Postscript images", "Encapsulated Postscript images", kEps, nullptr);
    Register("pcx", "", "ZSoft Paintbrush images", kPcx, NewPcxWriter);
    Register("pcc", "", "ZSoft Paintbrush images", kPcx, NewPcxWriter);
    Register("scr", "Word 5.x screen capture images", "", kPcx, nullptr);
    Register("rpf", "", "Alias/Wavefront images", kRla, nullptr);
    Register("rla", "", "Alias/Wavefront images", kRla, nullptr);
    Register("sgi", "SGI true color images", "SGI images", kSgi, NewSgiRgbWriter);
    Register("rgba", "SGI true color images with alpha", "", kSgi, NewSgiRgbaWriter);
    Register("rgb", "SGI true color images", "", kSgi, NewSgiRgbWriter);
    Register("bw", "SGI black/white images", "", kSgi, NewSgiGreyWriter);
    Register("psd", "", "Photoshop images", kPsd, NewPsdWriter);
    Register("pdd", "", "Photoshop images", kPsd, NewPsdWriter);
    // One class reads all three portable map extensions, while the writer is chosen per extension:
    // ppm and pgm have different ones and pbm has none.
    Register("ppm", "Portable pixel map images", "Portable map images", kPpm, NewPpmWriter);
    Register("pgm", "Portable gray map images", "", kPpm, NewPgmWriter);
    Register("pbm", "Portable bitmap images", "", kPpm, nullptr);
    Register("cel", "", "Autodesk images", kAutodesk, nullptr);
    Register("pic", "", "Autodesk images", kAutodesk, nullptr);
    Register("pcd", "", "Kodak Photo-CD images", kPcd, nullptr);
    Register("cut", "", "Dr. Halo images", kCut, nullptr);
    Register("psp", "", "Paintshop Pro images", kPsp, nullptr);
    Register("png", "", "Portable network graphic images", kPng, NewPngWriter);

    // Runs after the last Register call, so every row has a decoder. The entries set below must
    // follow it: the one for "dib" replaces the kBitmap this loop has just stored.
    for (const TExtensionEntry& row : rows_)
        decoders_[row.Extension] = classes_[row.ClassRow].FormatClass;
    decoders_["dib"] = &kDib;  // only .dib files may be bare DIBs, so a .bmp still needs its "BM"
    // From here on the extensions have a decoder but no row: they can be loaded, but
    // ListExtensions leaves them out and NewEncoder returns null for them.
    decoders_["gif"] = &kGif;
    decoders_["ani"] = &kAni;
    for (const char* extension : {"heic", "heif", "avif"})
        decoders_[extension] = &kHeif;
    decoders_["webp"] = &kWebp;
}

void TFileFormatList::Register(std::string_view extension, std::string_view description,
                               std::string_view sharedDescription, const TFormatClass& formatClass,
                               TWriterFactory newWriter)
{
    // The extension is stored as given, not converted, so callers must pass it in lower case:
    // FindDecoder looks up lower-case keys only.
    const std::string lower(extension);
    if (std::any_of(rows_.begin(), rows_.end(), [&](const TExtensionEntry& row) { return row.Extension == lower; }))
        throw EImageError("Attempt to register " + lower + " twice.");
    // A class gets one entry however many extensions use it, made at its first registration.
    auto classRow = std::find_if(classes_.begin(), classes_.end(),
                                 [&](const TClassEntry& entry) { return entry.FormatClass == &formatClass; });
    if (classRow == classes_.end())
        classRow = classes_.insert(classes_.end(), TClassEntry{&formatClass, ""});
    // The last text that is not empty wins, for rows registered earlier as well, since they look
    // it up only when shown.
    if (!sharedDescription.empty())
        classRow->SharedDescription = sharedDescription;
    // The row keeps an index rather than a pointer or iterator, because classes_ may move its
    // entries when a later class is added.
    rows_.push_back({lower, std::string(description), std::size_t(classRow - classes_.begin()), newWriter});
}

std::string_view TFileFormatList::ShownDescription(const TExtensionEntry& row) const
{
    // The extension's own words come first: jpg shows "JPG images" of its own, while pcx has none
    // and shows "ZSoft Paintbrush images" from its class.
    return row.Description.empty() ? std::string_view(classes_[row.ClassRow].SharedDescription)
                                   : std::string_view(row.Description);
}

void TFileFormatList::ListExtensions(std::vector<std::string>& list) const
{
    list.clear();
    for (const TExtensionEntry& row : rows_)
        list.push_back(row.Extension);
}

std::string TFileFormatList::BuildOpenFilter() const
{
    // The filter is a chain of description and pattern pairs parted by '|': first one pair for all
    // pictures, then one for the phone and web formats, then one for each row.
    std::string filter = "All images|";
    for (std::size_t i = 0; i < rows_.size(); ++i)
        filter += (i ? "; *." : "*.") + rows_[i].Extension;
    std::string phoneAndWeb;  // "*.heic;*.heif;..."
    // One pass feeds both the pattern for all pictures, which already holds the rows, and the
    // separate phone and web entry.
    for (const std::string_view extension : kPhoneAndWebExtensions) {
        filter += "; *." + std::string(extension);
        phoneAndWeb += (phoneAndWeb.empty() ? "*." : ";*.") + std::string(extension);
    }
    filter += std::string("|") + kPhoneAndWebDescription + " (" + phoneAndWeb + ")|" + phoneAndWeb + '|';
    for (const TExtensionEntry& row : rows_)
        filter += std::string(ShownDescription(row)) + " (*." + row.Extension + ")|*." + row.Extension + '|';
    // Each pair ends in '|', so the last one has to go; otherwise the filter would end in an empty
    // item.
    filter.pop_back();
    return filter;
}

bool TFileFormatList::CanWrite(const TExtensionEntry& row)
{
    // Stricter than a test for null: ico, wmf and emf have a factory, but its writer takes no
    // raster.
    return row.NewWriter && row.NewWriter != RefuseIcon && row.NewWriter != RefuseMetafile;
}

std::string TFileFormatList::ShownOutputType(const TExtensionEntry& row)
{
    return CanWrite(row) ? row.Extension : row.Extension + " (tylko odczyt)";
}

// Finds the row for a name in any letter case, or null when the name has no extension or an
// unregistered one. The pointer leads into rows_, so it is valid only as long as the list is
// unchanged.
const TExtensionEntry* TFileFormatList::FindRow(std::string_view fileName) const
{
    const std::string_view extension = FileExtension(fileName);
    if (extension.empty())
        return nullptr;
    for (const TExtensionEntry& row : rows_)
        if (EqualsIgnoringAsciiCase(row.Extension, extension))
            return &row;
    return nullptr;
}

bool TFileFormatList::IsPhoneOrWebPicture(std::string_view fileName)
{
    // Goes by the fixed extension list alone and looks at neither rows_ nor decoders_.
    const std::string_view extension = FileExtension(fileName);
    return std::any_of(std::begin(kPhoneAndWebExtensions), std::end(kPhoneAndWebExtensions),
                       [&](std::string_view phoneOrWeb) { return EqualsIgnoringAsciiCase(phoneOrWeb, extension); });
}

bool TFileFormatList::IsDecoderOnly(std::string_view fileName) const
{
    // True for "a.gif", which has a decoder and no row; false for "a.bmp", which has both, and for
    // an unknown extension, which has neither.
    return !FindRow(fileName) && decoders_.contains(LowerExtension(fileName));
}

bool TFileFormatList::IsOffered(std::string_view fileName) const
{
    // Having a decoder is not enough: the name needs a row or a place among the phone and web
    // extensions.
    return FindRow(fileName) || IsPhoneOrWebPicture(fileName);
}

const TFormatClass* TFileFormatList::FindFormatClass(std::string_view fileName) const
{
    // This is the class of the row, which for dib is kBitmap, while FindDecoder gives kDib for the
    // same name.
    const TExtensionEntry* row = FindRow(fileName);
    return row ? classes_[row->ClassRow].FormatClass : nullptr;
}

std::unique_ptr<TGraphic> TFileFormatList::NewEncoder(std::string_view fileName) const
{
    // There are three outcomes: null for a name without a row, a writer that refuses with the
    // read-only message for a row without a factory (eps), and otherwise whatever the factory
    // makes, which for ico is again a refusing writer.
    const TExtensionEntry* row = FindRow(fileName);
    if (!row)
        return nullptr;
    if (!row->NewWriter)
        return NewRefusingWriter(ReadOnlyMessage(row->Extension));
    return row->NewWriter();
}

bool TFileFormatList::IsReadOnly(std::string_view fileName) const
{
    const TExtensionEntry* row = FindRow(fileName);
    // Says false for ico, wmf and emf, unlike a negated CanWrite, and also for names without a
    // row.
    return row && !row->NewWriter;
}

const TFormatClass& TFileFormatList::FindDecoder(std::string_view fileName) const
{
    const std::string extension = LowerExtension(fileName);
    const auto decoder = decoders_.find(extension);
    if (decoder == decoders_.end())
        throw EImageError("Unknown picture file extension (." + extension + ")");
    return *decoder->second;
}

void TFileFormatList::LoadRaster(const std::string& fileName, TBitmap32& raster) const
{
    // The decoder is looked up first, so an unknown extension fails before the file is read.
    const TFormatClass& decoder = FindDecoder(fileName);
    const TByteStream file = ReadWholeFile(fileName);
    ConvertToRaster(decoder.Read(file, fileName), decoder.Rule, raster);
}

// Fills the raster for showing on screen and returns the picture's full size, which can differ
// from the raster's: a JPEG is read with the wanted cover size in hand. Other formats are loaded
// whole, and there the two sizes agree.
TSize TFileFormatList::LoadDisplayRaster(const std::string& fileName, TSize cover, TBitmap32& raster) const
{
    const TFormatClass& decoder = FindDecoder(fileName);
    if (!ReadsJpeg(decoder)) {
        LoadRaster(fileName, raster);
        return {raster.Width(), raster.Height()};
    }
    const TByteStream file = ReadWholeFile(fileName);
    TJpegForDisplay reduced = ReadJpegForDisplay(file, cover);
    // Only the picture is moved out of the result; FullSize is a separate member and can still be
    // returned.
    ConvertToRaster(std::move(reduced.Picture), decoder.Rule, raster);
    return reduced.FullSize;
}

const TFileFormatList& FileFormatList()
{
    // Built on the first call and shared from then on. The language makes that first construction
    // happen once even when several threads arrive together, and the list is const afterwards.
    static const TFileFormatList list;
    return list;
}

}  // namespace licytex
