// Decompression bombs: a small file of each readable format whose header claims a picture far too
// large (100000 × 100000, or the largest size the format can state) is refused with the allocation
// message before any pixel memory is taken. Photo CD pictures have a fixed size and need no such test.
// So is a small file claiming a picture within the size limit that its bytes cannot produce.
#include "engine/formats/ByteWriter.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "support/TiffFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <zlib.h>

namespace licytex {
namespace {

using test::Patched;
using test::PatchedBigEndian;

constexpr std::uint32_t kClaimed = 100000;
constexpr std::uint32_t kLargest16 = 0xFFFF;        // formats with 16-bit sizes
constexpr std::uint32_t kLargestSigned16 = 0x7FFF;  // formats with signed 16-bit coordinates
constexpr std::uint32_t kLargestJpeg = 65500;       // libjpeg's own limit
constexpr std::uint32_t kLargestWebp = 0x3FFF;      // a lossy frame's 14-bit sides

TByteStream Fixture(const std::string& relative) { return ReadWholeFile(test::DataFile(relative)); }

std::size_t Find(const TByteStream& file, std::string_view bytes)
{
    const auto at = std::search(file.begin(), file.end(), bytes.begin(), bytes.end(),
                                [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
    EXPECT_NE(at, file.end()) << "no " << bytes;
    return std::size_t(at - file.begin());
}

// Both sizes of a BITMAPINFOHEADER starting at offset; heightFactor 2 for icon images (mask rows).
TByteStream WithDibSize(TByteStream file, std::size_t header, std::uint32_t heightFactor)
{
    file = Patched(file, header + 4, kClaimed, 4);
    return Patched(file, header + 8, kClaimed * heightFactor, 4);
}

TByteStream PngBomb(std::uint32_t width, std::uint32_t height)
{
    TByteStream file = PatchedBigEndian(Fixture("png/grey1.png"), 16, width, 4);
    file = PatchedBigEndian(file, 20, height, 4);
    // The header chunk's checksum covers the sizes.
    const std::uint32_t crc = std::uint32_t(crc32(0, file.data() + 12, 17));
    return PatchedBigEndian(file, 29, crc, 4);
}

TByteStream JpegBomb()
{
    TByteStream file = Fixture("jpeg/baseline-420.jpg");
    const std::size_t frame = Find(file, "\xFF\xC0");
    file = PatchedBigEndian(file, frame + 5, kLargestJpeg, 2);
    return PatchedBigEndian(file, frame + 7, kLargestJpeg, 2);
}

// The offset of the first image descriptor: after the global colour table and any extension blocks.
std::size_t FirstGifImage(const TByteStream& file)
{
    std::size_t at = 13 + 3 * (std::size_t{2} << (file[10] & 7));
    while (file.at(at) == '!') {
        at += 2;
        while (file.at(at) != 0)
            at += file[at] + 1u;
        ++at;
    }
    return at;
}

TByteStream GifBomb()
{
    TByteStream file = Patched(Fixture("gif/plain.gif"), 6, kLargest16 | kLargest16 << 16, 4);
    return Patched(file, FirstGifImage(file) + 5, kLargest16 | kLargest16 << 16, 4);
}

TByteStream TiffBomb()
{
    return test::WithTiffFields(Fixture("tiff/rgb8.tif"),
                                {{TIFFTAG_IMAGEWIDTH, kClaimed}, {TIFFTAG_IMAGELENGTH, kClaimed}});
}

// A DOS EPS header in front of the TIFF bomb as its preview.
TByteStream EpsBomb()
{
    const TByteStream tiff = TiffBomb();
    TByteStream file(30, 0);
    file = Patched(file, 0, 0xC6D3D0C5, 4);
    file = Patched(file, 20, 30, 4);
    file = Patched(file, 24, tiff.size(), 4);
    file = Patched(file, 28, 0xFFFF, 2);
    file.insert(file.end(), tiff.begin(), tiff.end());
    return file;
}

// The window from 0, 0 to 65533, 65533 with as many bytes per line: 65534 pixels square.
TByteStream PcxBomb()
{
    TByteStream file = Patched(Fixture("pcx/grey8.pcx"), 4, 0, 4);
    file = Patched(file, 8, (kLargest16 - 2) | (kLargest16 - 2) << 16, 4);
    return Patched(file, 66, kLargest16 - 1, 2);
}

TByteStream SgiBomb()
{
    TByteStream file = PatchedBigEndian(Fixture("sgi/grey.sgi"), 6, kLargest16, 2);
    return PatchedBigEndian(file, 8, kLargest16, 2);
}

TByteStream RlaBomb()
{
    TByteStream file = Fixture("rla/rgb.rla");
    for (const std::size_t window : {0, 8})  // the whole window and the active one: left, right, bottom, top
        file = PatchedBigEndian(file, window, kLargestSigned16 | std::uint64_t{kLargestSigned16} << 32, 8);
    return file;
}

TByteStream TgaBomb() { return Patched(Fixture("tga/grey.tga"), 12, kLargest16 | kLargest16 << 16, 4); }

TByteStream PnmBomb()
{
    const std::string text = "P6\n100000 100000\n255\n" + std::string(64, '\x7F');
    return TByteStream(text.begin(), text.end());
}

TByteStream IcoBomb()
{
    TByteStream file = Fixture("ico/pal4.ico");
    return WithDibSize(file, test::LittleEndianAt(file, 18, 4), 2);
}

TByteStream AniBomb()
{
    TByteStream file = Fixture("ani/plain.ani");
    const std::size_t icon = Find(file, "icon") + 8;
    return WithDibSize(file, icon + test::LittleEndianAt(file, icon + 18, 4), 2);
}

// Every stated size ('ispe' box: its header, version and flags, then width and height) of the file's pictures.
TByteStream WithStatedSizes(const TByteStream& file, std::uint32_t width, std::uint32_t height)
{
    const std::string_view ispe = "ispe";
    TByteStream patched = file;
    for (auto box = std::search(file.begin(), file.end(), ispe.begin(), ispe.end()); box != file.end();
         box = std::search(box + 1, file.end(), ispe.begin(), ispe.end()))
        patched =
            PatchedBigEndian(patched, std::size_t(box - file.begin()) + 8, std::uint64_t{width} << 32 | height, 8);
    return patched;
}

// The canvas of an animation: one less than its width and its height, 24 bits each, after the VP8X chunk's flags.
TByteStream WebpCanvas(std::uint32_t width, std::uint32_t height)
{
    return Patched(Fixture("webp/animated.webp"), 24, (width - 1) | std::uint64_t{height - 1} << 24, 6);
}

struct TBomb {
    const char* Extension;
    std::function<TByteStream()> Make;
};

const TBomb kBombs[] = {
    {"bmp", [] { return WithDibSize(Fixture("bmp/argb32.bmp"), 14, 1); }},
    {"ico", IcoBomb},
    {"jpg", JpegBomb},
    {"tga", TgaBomb},
    {"tif", TiffBomb},
    {"eps", EpsBomb},
    {"pcx", PcxBomb},
    {"rla", RlaBomb},
    {"sgi", SgiBomb},
    {"ppm", PnmBomb},
    {"png", [] { return PngBomb(kClaimed, kClaimed); }},
    {"gif", GifBomb},
    {"ani", AniBomb},
    // A placeable metafile of 32767 × 32767 units at one unit per inch, and an enhanced one of a huge frame.
    {"wmf",
     [] {
         return Patched(Patched(Fixture("metafile/rect.wmf"), 10, kLargestSigned16 | kLargestSigned16 << 16, 4), 14, 1,
                        2);
     }},
    {"emf", [] { return Patched(Fixture("metafile/world.emf"), 32, 0x7FFFFFFF | std::uint64_t{0x7FFFFFFF} << 32, 8); }},
    {"psd",
     [] { return PatchedBigEndian(Fixture("psd/rgb_raw.psd"), 14, kClaimed | std::uint64_t{kClaimed} << 32, 8); }},
    {"psp", [] { return Patched(Fixture("psp/composite.psp"), 50, kClaimed | std::uint64_t{kClaimed} << 32, 8); }},
    {"cel", [] { return Patched(Fixture("autodesk/animator.cel"), 2, kLargest16 | kLargest16 << 16, 4); }},
    {"pic", [] { return Patched(Fixture("autodesk/pro.pic"), 6, kLargest16 | kLargest16 << 16, 4); }},
    {"cut", [] { return Patched(Fixture("cut/grey.cut"), 0, kLargest16 | kLargest16 << 16, 4); }},
    {"heic", [] { return WithStatedSizes(Fixture("heic/photo.heic"), kClaimed, kClaimed); }},
    {"avif", [] { return WithStatedSizes(Fixture("avif/photo.avif"), kClaimed, kClaimed); }},
    // A WebP canvas holds fewer than 2^32 pixels.
    {"webp", [] { return WebpCanvas(kLargest16, kLargest16); }},
};

// Loaded from a file of the extension, it is refused with the allocation message and takes no large memory.
void ExpectRefused(const TByteStream& file, const std::string& extension)
{
    test::TTempDir folder;
    const std::string path = folder.File("bomb." + extension);
    WriteFileReplacing(path, file);
    const long peakBefore = test::PeakResidentKiB();
    TBitmap32 raster;
    try {
        FileFormatList().LoadRaster(path, raster);
        ADD_FAILURE() << "decoded";
    } catch (const EImageError& error) {
        EXPECT_EQ(std::string(error.what()), "Can't allocate the DIB handle");
    }
    EXPECT_LT(test::PeakResidentKiB() - peakBefore, 64 * 1024) << "memory taken";
}

TEST(DecompressionBomb, EveryFormatRefusesAHugePictureBeforeTakingItsMemory)
{
    for (const TBomb& bomb : kBombs) {
        SCOPED_TRACE(bomb.Extension);
        const TByteStream file = bomb.Make();
        ExpectRefused(file, bomb.Extension);
        EXPECT_LT(file.size(), 4096u);
    }
}

// Claims of 16384 × 16383 pixels, just under the limit, or of the largest picture under it a format can state.
constexpr std::uint32_t kWide = 16384;
constexpr std::uint32_t kHigh = 16383;

// The header of an 8 × 4 RLE8 or 9 × 3 RLE4 fixture, claiming the picture, then another stream.
TByteStream BmpRle(const char* fixture, const TByteStream& stream)
{
    constexpr std::size_t kPixelOffset = 70;
    TByteStream file = Fixture(fixture);
    file.resize(kPixelOffset);
    file.insert(file.end(), stream.begin(), stream.end());
    return Patched(file, 18, kWide | std::uint64_t{kHigh} << 32, 8);
}

// Deltas straight up past every row, then the end of the picture.
TByteStream DeltasToTheTop()
{
    TByteStream stream;
    for (std::uint32_t row = 0; row < kHigh; row += 255)
        stream.insert(stream.end(), {0, 2, 0, std::uint8_t(std::min(kHigh - row, 255u))});
    stream.insert(stream.end(), {0, 1});
    return stream;
}

// Run packets of at most maxRun samples each that add up to length; a run of n samples has the count n - countBias.
TByteStream Runs(std::uint32_t length, std::uint32_t maxRun, std::uint8_t countBias)
{
    TByteStream runs;
    for (std::uint32_t done = 0; done < length; done += maxRun)
        runs.insert(runs.end(), {std::uint8_t(std::min(length - done, maxRun) - countBias), 0x80});
    return runs;
}

// 65535 × 4096 grey, every line one and the same stored line.
TByteStream SgiSharedLines()
{
    constexpr std::uint32_t kLines = 4096, kTables = 512, kLine = kTables + 8 * kLines;
    TByteStream file = PatchedBigEndian(Fixture("sgi/grey_rle.sgi"), 6, kLargest16 << 16 | kLines, 4);
    file.resize(kTables);
    TByteStream line = Runs(kLargest16, 127, 0);
    line.push_back(0);  // the end of the line
    for (std::uint32_t i = 0; i < kLines; ++i)
        PutU32BE(file, kLine);
    for (std::uint32_t i = 0; i < kLines; ++i)
        PutU32BE(file, std::uint32_t(line.size()));
    file.insert(file.end(), line.begin(), line.end());
    return file;
}

// 32767 × 8192 colour, every line at the same offset.
TByteStream RlaSharedOffsets()
{
    constexpr std::uint32_t kLines = 8192, kHeaderSize = 740, kLine = kHeaderSize + 4 * kLines;
    TByteStream file = Fixture("rla/rgb.rla");
    for (const std::size_t window : {0, 8})  // left, right, bottom, top
        file = PatchedBigEndian(file, window, std::uint64_t{kLargestSigned16 - 1} << 32 | (kLines - 1), 8);
    file.resize(kHeaderSize);
    for (std::uint32_t i = 0; i < kLines; ++i)
        PutU32BE(file, kLine);
    const TByteStream channel = Runs(kLargestSigned16, 128, 1);
    for (int i = 0; i < 3; ++i) {
        PutU16BE(file, std::uint16_t(channel.size()));
        file.insert(file.end(), channel.begin(), channel.end());
    }
    return file;
}

// The frame header starts with its marker; the height and width follow the length and the sample precision.
TByteStream JpegClaiming(const char* fixture, std::string_view frameMarker)
{
    TByteStream file = Fixture(fixture);
    return PatchedBigEndian(file, Find(file, frameMarker) + 5, kHigh << 16 | kWide, 4);
}

// Strips of 1024 rows, which libtiff takes one at a time, but only as many as the fixture has; the others are empty.
TByteStream TiffClaiming(const char* fixture)
{
    return test::WithTiffFields(
        Fixture(fixture), {{TIFFTAG_IMAGEWIDTH, kWide}, {TIFFTAG_IMAGELENGTH, kHigh}, {TIFFTAG_ROWSPERSTRIP, 1024}});
}

// The PNG image of the icon, with its header's checksum left as it was.
TByteStream IcoPngClaiming()
{
    TByteStream file = Fixture("ico/png256.ico");
    const std::size_t header = Find(file, "IHDR") + 4;
    return PatchedBigEndian(file, header, std::uint64_t{kWide} << 32 | kHigh, 8);
}

struct TClaim {
    const char* Name;
    const char* Extension;
    std::function<TByteStream()> Make;
};

const TClaim kClaims[] = {
    {"BMP RLE8 ending at once", "bmp",
     [] {
         return BmpRle("bmp/rle8_delta.bmp", TByteStream{0, 1});
     }},
    {"BMP RLE4 with deltas past every row", "bmp", [] { return BmpRle("bmp/rle4_delta.bmp", DeltasToTheTop()); }},
    {"SGI lines sharing one", "sgi", SgiSharedLines},
    {"RLA lines sharing one", "rla", RlaSharedOffsets},
    {"baseline JPEG", "jpg", [] { return JpegClaiming("jpeg/baseline-420.jpg", "\xFF\xC0"); }},
    {"progressive JPEG", "jpg", [] { return JpegClaiming("jpeg/progressive.jpg", "\xFF\xC2"); }},
    {"GIF", "gif",
     [] {
         TByteStream file = Patched(Fixture("gif/plain.gif"), 6, kWide | kHigh << 16, 4);
         return Patched(file, FirstGifImage(file) + 5, kWide | kHigh << 16, 4);
     }},
    {"TIFF uncompressed", "tif", [] { return TiffClaiming("tiff/rgb8.tif"); }},
    {"TIFF PackBits", "tif", [] { return TiffClaiming("tiff/rgb8-packbits.tif"); }},
    {"TIFF deflate", "tif", [] { return TiffClaiming("tiff/rgb8-deflate.tif"); }},
    {"TIFF JPEG", "tif", [] { return TiffClaiming("tiff/rgb8-jpeg.tif"); }},
    {"TIFF modified Huffman", "tif", [] { return TiffClaiming("tiff/mh.tif"); }},
    {"TIFF Group 3, two-dimensional", "tif", [] { return TiffClaiming("tiff/g3-2d.tif"); }},
    {"TIFF ThunderScan", "tif", [] { return TiffClaiming("tiff/thunderscan.tif"); }},
    {"PNG of one bit a pixel", "png", [] { return PngBomb(kWide, kHigh); }},
    {"ICO holding a PNG", "ico", IcoPngClaiming},
    // The grid's size, after the version and flags of its descriptor and the counts of rows and columns.
    {"HEIC grid far larger than its one tile", "heic",
     [] {
         TByteStream file = Fixture("heic/photo.heic");
         return PatchedBigEndian(file, Find(file, "idat") + 8, kWide << 16 | kHigh, 4);
     }},
    // Frame header: the frame tag, its start code, then the width and the height, 14 bits each.
    {"WebP lossy", "webp",
     [] { return Patched(Fixture("webp/lossy.webp"), 26, kLargestWebp | kLargestWebp << 16, 4); }},
    {"WebP lossy first frame on a large canvas", "webp", [] { return WebpCanvas(kWide, kHigh); }},
    {"PSP layers on a bare canvas", "psp",
     [] { return Patched(Fixture("psp/layered.psp"), 50, kWide | std::uint64_t{kHigh} << 32, 8); }},
};

TEST(DecompressionBomb, EveryCodingRefusesAPictureItsBytesCannotProduce)
{
    for (const TClaim& claim : kClaims) {
        SCOPED_TRACE(claim.Name);
        const TByteStream file = claim.Make();
        ExpectRefused(file, claim.Extension);
        EXPECT_LE(file.size(), 64u * 1024);
    }
}

}  // namespace
}  // namespace licytex
