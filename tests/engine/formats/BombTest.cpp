// Decompression bombs: a small file of each readable format whose header claims a picture far too
// large (100000 × 100000, or the largest size the format can state) is refused with the allocation
// message before any pixel memory is taken. Photo CD pictures have a fixed size and need no such test.
#include "engine/FileIO.h"
#include "engine/formats/FileFormatList.h"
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
#include <zlib.h>

namespace licytex {
namespace {

using test::Patched;
using test::PatchedBigEndian;

constexpr std::uint32_t kClaimed = 100000;
constexpr std::uint32_t kLargest16 = 0xFFFF;        // formats with 16-bit sizes
constexpr std::uint32_t kLargestSigned16 = 0x7FFF;  // formats with signed 16-bit coordinates
constexpr std::uint32_t kLargestJpeg = 65500;       // libjpeg's own limit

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

TByteStream PngBomb()
{
    TByteStream file = PatchedBigEndian(Fixture("png/grey1.png"), 16, kClaimed, 4);
    file = PatchedBigEndian(file, 20, kClaimed, 4);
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
    {"png", PngBomb},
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
};

TEST(DecompressionBomb, EveryFormatRefusesAHugePictureBeforeTakingItsMemory)
{
    test::TTempDir folder;
    for (const TBomb& bomb : kBombs) {
        const std::string path = folder.File(std::string("bomb.") + bomb.Extension);
        const TByteStream file = bomb.Make();
        WriteFileReplacing(path, file);
        const long peakBefore = test::PeakResidentKiB();
        TBitmap32 raster;
        try {
            FileFormatList().LoadRaster(path, raster);
            ADD_FAILURE() << bomb.Extension << ": decoded";
        } catch (const EImageError& error) {
            EXPECT_EQ(std::string(error.what()), "Can't allocate the DIB handle") << bomb.Extension;
        }
        EXPECT_LT(test::PeakResidentKiB() - peakBefore, 64 * 1024) << bomb.Extension << ": memory taken";
        EXPECT_LT(file.size(), 4096u) << bomb.Extension;
    }
}

}  // namespace
}  // namespace licytex
