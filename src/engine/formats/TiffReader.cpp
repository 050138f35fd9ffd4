#include "engine/core/ImageError.h"
#include "engine/core/Orientation.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/TiffMemoryFile.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <tiffio.h>

namespace licytex {
namespace {

constexpr char kFormatName[] = "TIF/TIFF";
constexpr char kInvalidTiff[] = "Cannot load image. Invalid or unexpected TIF/TIFF image format.";
constexpr char kUnsupportedColors[] = "Invalid color format in TIF/TIFF file.";
constexpr char kRefusedCompression[] = "Cannot load image. The compression scheme is not supported for TIF/TIFF files.";
constexpr char kTruncated[] = "Stream read error in TIF/TIFF file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

constexpr std::array<std::uint16_t, 9> kReadableCompressions = {
    COMPRESSION_NONE,      COMPRESSION_PACKBITS,  COMPRESSION_CCITTRLE,
    COMPRESSION_CCITTRLEW, COMPRESSION_CCITTFAX3, COMPRESSION_ADOBE_DEFLATE,
    COMPRESSION_DEFLATE,   COMPRESSION_JPEG,      COMPRESSION_THUNDERSCAN,
};

// The most libtiff may take in one piece. A strip or tile that needs more is refused like an oversized raster.
constexpr std::uint64_t kLargestLibtiffBlock = std::uint64_t{256} << 20;
// libtiff's RGBA reader holds one block of each of up to four planes at once.
constexpr std::uint64_t kMostPlanesHeld = 4;

constexpr std::uint16_t kLittleEndianMark = 0x4949;  // "II"
constexpr std::uint16_t kBigEndianMark = 0x4D4D;     // "MM"
constexpr std::uint16_t kClassicTiffMagic = 42;
constexpr std::uint64_t kInlineValueBytes = 4;

[[noreturn]] void ThrowInvalidTiff() { throw EImageError(kInvalidTiff); }

// Bytes per value of a directory entry's field type; 0 for types libtiff skips.
std::uint64_t FieldTypeSize(std::uint16_t type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_ASCII:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
        return 1;
    case TIFF_SHORT:
    case TIFF_SSHORT:
        return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD:
        return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// libtiff writers put the first directory after the pixels, so a file cut short loses it or the values it points
// to. Such a file fails here as truncated, before libtiff would call it malformed.
void CheckFirstDirectoryInsideFile(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const std::uint16_t mark = reader.U16LE();
    if (mark != kLittleEndianMark && mark != kBigEndianMark)
        ThrowInvalidTiff();
    const bool bigEndian = mark == kBigEndianMark;
    const auto u16 = [&] { return bigEndian ? reader.U16BE() : reader.U16LE(); };
    const auto u32 = [&] { return bigEndian ? reader.U32BE() : reader.U32LE(); };
    if (u16() != kClassicTiffMagic)
        ThrowInvalidTiff();
    reader.Seek(u32());
    const std::uint16_t entryCount = u16();
    for (std::uint16_t i = 0; i < entryCount; ++i) {
        reader.Skip(2);  // tag
        const std::uint64_t typeSize = FieldTypeSize(u16());
        const std::uint64_t valueBytes = typeSize * u32();
        const std::uint64_t valueOffset = u32();
        if (valueBytes > kInlineValueBytes && valueOffset + valueBytes > file.size())
            reader.ThrowReadError();
    }
    reader.Skip(4);  // offset of the next directory
}

void IgnoreMessage(const char*, const char*, va_list) {}

// libtiff prints its complaints on standard error unless told otherwise; a malformed file is reported by the
// exception alone. The handlers are process-wide, so they are set once.
void SilenceLibtiff()
{
    static const bool silenced = [] {
        TIFFSetErrorHandler(IgnoreMessage);
        TIFFSetWarningHandler(IgnoreMessage);
        return true;
    }();
    (void)silenced;
}

using TTiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;
using TOpenOptions = std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)>;

// Reads the header and the first directory.
TTiffHandle OpenTiff(TTiffMemoryFile& source)
{
    SilenceLibtiff();
    const TOpenOptions options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        throw EImageError("Out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kLargestLibtiffBlock));
    TTiffHandle tiff(OpenTiffInMemory(source, "TIFF", "rm", options.get()), TIFFClose);
    if (!tiff)
        ThrowInvalidTiff();
    return tiff;
}

struct TTiffHeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint16_t Compression = COMPRESSION_NONE;
    std::uint16_t PlanarConfig = PLANARCONFIG_CONTIG;
    std::uint16_t SamplesPerPixel = 1;
    // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA when the first extra sample is an alpha, otherwise 0.
    std::uint16_t Alpha = 0;
};

std::uint16_t AlphaKind(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0)
        return 0;
    const bool alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
    return alpha ? kinds[0] : 0;
}

TTiffHeader ReadHeader(TIFF* tiff)
{
    TTiffHeader header;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &header.Width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &header.Height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &header.Compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &header.PlanarConfig);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &header.SamplesPerPixel);
    header.Alpha = AlphaKind(tiff);
    return header;
}

void ValidateHeader(const TTiffHeader& header, std::size_t fileSize)
{
    if (std::find(kReadableCompressions.begin(), kReadableCompressions.end(), header.Compression) ==
        kReadableCompressions.end())
        throw EImageError(kRefusedCompression);
    if (header.Width == 0 || header.Height == 0)
        ThrowInvalidTiff();
    CheckPictureSize(header.Width, header.Height, fileSize);
}

// Every strip or tile must lie inside the file; one reaching past its end means the file was cut short. Blocks may
// share their stored bytes, which then count once.
std::uint64_t StoredBlockBytes(TIFF* tiff, std::uint64_t fileSize)
{
    const std::uint32_t blockCount = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::vector<TByteRange> blocks;
    blocks.reserve(blockCount);
    for (std::uint32_t block = 0; block < blockCount; ++block) {
        int failed = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, block, &failed);
        const std::uint64_t byteCount = TIFFGetStrileByteCountWithErr(tiff, block, &failed);
        if (failed)
            ThrowInvalidTiff();
        if (offset > fileSize || byteCount > fileSize - offset)
            throw EImageError(kTruncated);
        blocks.push_back({offset, byteCount});
    }
    return DistinctBytes(std::move(blocks));
}

// What the stored blocks must unpack to, counted in the units of the coding's best ratio.
struct TClaim {
    std::uint64_t Units = 0;
    TBestRatio Best;
};

// Measured before the RGBA reader is set up, which makes libtiff's JPEG decoder deliver more bytes than stored.
TClaim ClaimOf(TIFF* tiff, const TTiffHeader& header)
{
    // Planes stored apart each take the rows' bytes of one sample.
    const std::uint64_t planes = header.PlanarConfig == PLANARCONFIG_SEPARATE ? header.SamplesPerPixel : 1;
    const std::uint64_t bytes = TIFFVStripSize64(tiff, header.Height) * planes;
    const std::uint64_t pixels = std::uint64_t(header.Width) * header.Height;
    switch (header.Compression) {
    case COMPRESSION_PACKBITS:
        return {bytes, {128, 2}};  // a run packet, a count and one byte, repeats it at most 128 times
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return {bytes, kDeflateBest};
    case COMPRESSION_JPEG:
        return {(pixels + 63) / 64, kJpegBlocksBest};  // the full-size blocks alone: chroma may be subsampled
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
        return {pixels, {1664 * 8, 6}};  // the white make-up code of 1664 pixels, 6 bits long, is the best
    case COMPRESSION_CCITTFAX3:
        return {header.Height, {8, 1}};  // two-dimensional coding may repeat the line above in one bit
    case COMPRESSION_THUNDERSCAN:
        return {pixels, {63, 1}};  // a run byte repeats the last pixel at most 63 times
    default:
        return {bytes, {1, 1}};  // stored as they are
    }
}

// Measured once the RGBA reader is set up: it makes libtiff's JPEG decoder deliver RGB, which changes the sizes.
void RefuseOversizedBlocks(TIFF* tiff, const TTiffHeader& header)
{
    const std::uint64_t blockBytes = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    if (blockBytes == 0)
        ThrowInvalidTiff();
    const std::uint64_t planes = header.PlanarConfig == PLANARCONFIG_SEPARATE
                                     ? std::min<std::uint64_t>(header.SamplesPerPixel, kMostPlanesHeld)
                                     : 1;
    if (blockBytes > kLargestLibtiffBlock / planes)
        throw EImageError(kTooLarge);
}

// libtiff's RGBA reader premultiplies unassociated alpha; called associated, the samples pass through as stored.
void KeepStraightAlpha(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || kinds[0] != EXTRASAMPLE_UNASSALPHA)
        return;
    std::vector<std::uint16_t> relabelled(kinds, kinds + count);
    relabelled[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, relabelled.data());
}

// libtiff's RGBA reader undoes the mirrors of orientations 2 to 4 but not the turns of 5 to 8, which it only
// mirrors. It is told the rows are stored upright, and the orientation the file states is applied afterwards.
TOrientation TakeOrientation(TIFF* tiff)
{
    std::uint16_t value = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &value);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    return OrientationFromTag(value);
}

// libtiff's reader of every colour model into 8-bit RGBA, released when it goes out of scope.
class TRgbaReader {
public:
    explicit TRgbaReader(TIFF* tiff)
    {
        std::array<char, 1024> unusedReason{};
        if (!TIFFRGBAImageBegin(&image_, tiff, 1, unusedReason.data()))
            throw EImageError(kUnsupportedColors);
        image_.req_orientation = ORIENTATION_TOPLEFT;
    }
    ~TRgbaReader() { TIFFRGBAImageEnd(&image_); }
    TRgbaReader(const TRgbaReader&) = delete;
    TRgbaReader& operator=(const TRgbaReader&) = delete;

    // Rows top down, each pixel R, G, B, A from the lowest byte up.
    void ReadInto(TBitmap32& image)
    {
        if (!TIFFRGBAImageGet(&image_, image.Bits(), std::uint32_t(image.Width()), std::uint32_t(image.Height())))
            ThrowInvalidTiff();
    }

private:
    TIFFRGBAImage image_{};
};

// libtiff's R and B sit where TColor32 has B and R; associated alpha is divided out of the colours.
void ConvertLibtiffPixels(TBitmap32& image, bool premultiplied)
{
    TColor32* const end = image.Bits() + image.PixelCount();
    for (TColor32* pixel = image.Bits(); pixel != end; ++pixel) {
        const std::uint32_t abgr = *pixel;
        const std::uint8_t alpha = std::uint8_t(TIFFGetA(abgr));
        std::uint8_t red = std::uint8_t(TIFFGetR(abgr)), green = std::uint8_t(TIFFGetG(abgr)),
                     blue = std::uint8_t(TIFFGetB(abgr));
        if (premultiplied && alpha != 0 && alpha != 255) {
            red = Unpremultiplied(red, alpha);
            green = Unpremultiplied(green, alpha);
            blue = Unpremultiplied(blue, alpha);
        }
        *pixel = Color32(red, green, blue, alpha);
    }
}

}  // namespace

TDecodedPicture ReadTiff(std::span<const std::uint8_t> file)
{
    CheckFirstDirectoryInsideFile(file);
    TTiffMemoryFile source{nullptr, file};
    const TTiffHandle tiff = OpenTiff(source);
    const TTiffHeader header = ReadHeader(tiff.get());
    ValidateHeader(header, file.size());
    const TClaim claim = ClaimOf(tiff.get(), header);
    CheckClaim(claim.Units, StoredBlockBytes(tiff.get(), file.size()), claim.Best);
    KeepStraightAlpha(tiff.get());
    const TOrientation orientation = TakeOrientation(tiff.get());
    TRgbaReader reader(tiff.get());
    RefuseOversizedBlocks(tiff.get(), header);

    TDecodedPicture decoded;
    decoded.Image.SetSize(int(header.Width), int(header.Height));
    reader.ReadInto(decoded.Image);
    ConvertLibtiffPixels(decoded.Image, header.Alpha == EXTRASAMPLE_ASSOCALPHA);
    if (orientation != TOrientation::Upright)
        decoded.Image = Oriented(decoded.Image, orientation);
    decoded.HasAlphaByte = header.Alpha != 0;
    return decoded;
}

}  // namespace licytex
