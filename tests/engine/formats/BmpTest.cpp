/*
 * Checks the bitmap readers and the writer, for whole files and for bare DIBs that lack the file
 * header. Decoding is compared with pixels written out by hand, with reference pictures, or with
 * the same picture in its other form. Refusals start from sound fixtures that are patched,
 * truncated or given another RLE stream, and expect one of two messages. Fixed and random
 * corruption then checks that a reader either decodes or gives such a message, and the writer is
 * held to exact bytes and to a round trip through ReadBmp.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/Netpbm.h"
#include "support/PixelGrid.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <vector>

namespace licytex {
namespace {

using test::BitmapRaster;
using test::DataFile;
using test::Encode;
using test::PixelGrid;
using test::ReadError;
using test::SamePixels;

// Reported for malformed or incomplete files of any kind tested here, whatever the fault.
constexpr char kInvalid[] = "Bitmap image is not valid";
// Reported when the declared dimensions exceed what a raster may have, even if the file is also
// far too short for them.
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

constexpr TColor32 kRed = Color32(255, 0, 0);
constexpr TColor32 kGreen = Color32(0, 255, 0);
constexpr TColor32 kBlue = Color32(0, 0, 255);
constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kBlack = Color32(0, 0, 0);

TByteStream Fixture(const std::string& name) { return ReadWholeFile(DataFile("bmp/" + name)); }

// A picture the fixtures decode to.
TBitmap32 Reference(const std::string& name) { return test::ReadNetpbm(ReadWholeFile(DataFile("bmp/" + name))); }

TEST(BmpReader, DecodesHandMadeBitmapsToTheirKnownPixels)
{
    constexpr TColor32 k0 = kBlack;  // pixels that delta, end of line or end of bitmap skip
    // The grids list the top row first, whatever the row order in the file. The alphas of
    // v5_alpha4.bmp are multiples of 17, the steps of a 4-bit level widened to 8 bits: 8 becomes
    // 136 and 12 becomes 204.
    const struct {
        const char* File;
        TBitmap32 Expected;
    } cases[] = {
        // 10-bit masks round to 8 bits; no alpha bits leave 32-bit pixels opaque.
        {"v2_rgb10.bmp", PixelGrid(3, {Color32(0, 255, 128), Color32(25, 249, 1), Color32(255, 0, 0),  //
                                       Color32(1, 1, 1), Color32(128, 127, 0), Color32(0, 0, 255)})},
        {"v5_alpha4.bmp", PixelGrid(3, {Color32(255, 0, 0, 255), Color32(0, 255, 0, 136), Color32(0, 0, 255, 0),  //
                                        Color32(10, 20, 30, 17), Color32(200, 100, 50, 204), kWhite})},
        {"v3_argb4444.bmp", PixelGrid(3, {Color32(0, 170, 85), Color32(34, 51, 68), kWhite,  //
                                          kBlack, Color32(85, 170, 85), Color32(255, 0, 255)})},
        {"short_palette.bmp", PixelGrid(5, {kRed, kGreen, kBlue, kBlack, kBlack,  //
                                            kBlue, kGreen, kRed, kBlack, kGreen})},
        {"rle8_delta.bmp", PixelGrid(8, {kRed,   kRed,   kRed,   k0,     k0,     k0,     k0,   k0,     //
                                         k0,     k0,     k0,     k0,     k0,     k0,     k0,   kBlue,  //
                                         kWhite, kBlue,  kGreen, kRed,   kWhite, kWhite, k0,   k0,     //
                                         kGreen, kGreen, kGreen, kGreen, kBlue,  kWhite, kRed, k0})},
        {"rle4_delta.bmp", PixelGrid(9, {k0,     kWhite, kWhite, kWhite, k0,     k0,     k0,     k0,    k0,      //
                                         kWhite, kRed,   kGreen, kGreen, kBlue,  kWhite, kRed,   kBlue, kWhite,  //
                                         kGreen, kBlue,  kGreen, kBlue,  kGreen, kRed,   kWhite, k0,    k0})},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SamePixels(BitmapRaster(ReadBmp(Fixture(c.File))), c.Expected)) << c.File;
}

TEST(BmpReader, ReadsEveryWindowsBitmapExtension)
{
    test::TTempDir dir;
    const TBitmap32 expected = Reference("colors.ppm");
    // The same RLE8 file under three names. The upper-case one shows that the case of an extension
    // does not matter.
    for (const char* name : {"x.bmp", "x.RLE", "x.dib"}) {
        std::filesystem::copy_file(DataFile("bmp/rle8.bmp"), dir.File(name));
        TBitmap32 raster;
        FileFormatList().LoadRaster(dir.File(name), raster);
        EXPECT_TRUE(SamePixels(raster, expected)) << name;
    }
}

// Each bare DIB fixture is its bitmap file without the 14-byte file header (tests/data/bmp/make_fixtures.py).
constexpr std::initializer_list<const char*> kBareDibs = {"bare_pal4.dib", "bare_short_palette.dib",
                                                          "bare_bitfields32.dib", "bare_v5_argb32.dib"};

std::string BitmapFileOf(const std::string& bareDib)
{
    // Cuts off the prefix and the extension: "bare_pal4.dib" has 13 characters and "bare_.dib" 9,
    // so the 4 from position 5 on, "pal4", remain and become "pal4.bmp".
    return bareDib.substr(std::string("bare_").size(), bareDib.size() - std::string("bare_.dib").size()) + ".bmp";
}

TEST(BmpReader, DecodesABareDibLikeItsBitmapFile)
{
    // Colour tables of every colour and of those used, masks after a 40-byte header, a 124-byte header.
    for (const char* name : kBareDibs) {
        const TDecodedPicture bare = ReadDib(Fixture(name));
        const TDecodedPicture whole = ReadBmp(Fixture(BitmapFileOf(name)));
        // Whether the fourth byte counts as alpha is reported beside the picture, so equal pixels
        // alone would not show a difference here.
        EXPECT_EQ(bare.HasAlphaByte, whole.HasAlphaByte) << name;
        EXPECT_TRUE(SamePixels(bare.Image, whole.Image)) << name;
    }
}

TEST(BmpReader, OnlyADibFileMayBeABareDib)
{
    test::TTempDir dir;
    // The bytes are the same under each name, so the extension alone decides whether a missing
    // file header is accepted.
    const struct {
        const char* Name;
        bool Reads;
    } cases[] = {{"x.dib", true}, {"x.DIB", true}, {"x.bmp", false}, {"x.rle", false}};
    for (const auto& c : cases) {
        std::filesystem::copy_file(DataFile("bmp/bare_pal4.dib"), dir.File(c.Name));
        TBitmap32 raster;
        if (!c.Reads) {
            EXPECT_THROW(FileFormatList().LoadRaster(dir.File(c.Name), raster), EImageError) << c.Name;
            continue;
        }
        FileFormatList().LoadRaster(dir.File(c.Name), raster);
        EXPECT_TRUE(SamePixels(raster, Reference("sixteen.ppm"))) << c.Name;
    }
}

TEST(BmpReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadBmp, "bmp",
                                       {"pal1.bmp", "pal8.bmp", "rle8.bmp", "core4.bmp", "rgb24.bmp", "bitfields32.bmp",
                                        "v5_argb32.bmp", "rle4_delta.bmp"},
                                       kInvalid);
    // The bare reader has no file header to tell it where the pixels start, so cuts inside its
    // headers and colour tables are tried on their own.
    test::ExpectRefusesEveryTruncation(ReadDib, "bmp", kBareDibs, kInvalid);
}

TEST(BmpReader, RejectsBadBareDibs)
{
    // Offsets count from the info header and so are 14 lower than in a bitmap file: 8 is the
    // height and 32 the number of colours used. A 0 there stands for the full table, 256 * 4 =
    // 1024 bytes at 8 bits, which the short file cannot hold. The 12-byte header is refused here,
    // although ReadBmp accepts it in a whole file.
    const test::TPatchedFixture cases[] = {
        {"OS/2 header", "bare_pal4.dib", 0, 12, 4, kInvalid},
        {"unknown header size", "bare_pal4.dib", 0, 41, 4, kInvalid},
        {"header past the end", "bare_short_palette.dib", 0, 124, 4, kInvalid},
        {"a full 8-bit table past the end", "bare_short_palette.dib", 32, 0, 4, kInvalid},
        {"most colours used", "bare_short_palette.dib", 32, 0xFFFFFFFF, 4, kInvalid},
        {"a table past the end before 32-bit pixels", "bare_bitfields32.dib", 32, 100, 4, kInvalid},
        {"more rows than the file holds", "bare_pal4.dib", 8, 6, 4, kInvalid},
    };
    test::ExpectRefusesPatchedFixtures(ReadDib, "bmp", cases);
}

TEST(BmpReader, RejectsBadHeaders)
{
    // -13 as a signed 32-bit number, 2^32 - 13. A negative height means rows stored from the top
    // down, which RLE does not allow; a negative width is refused in any case.
    constexpr std::uint32_t kNegative13 = 0xFFFFFFF3;
    // In a file with a 40-byte header, 10 holds the pixel offset, 14 the header size, 18 the
    // width, 22 the height, 26 the planes, 28 the bit depth and 30 the compression. An 8-byte
    // patch at 18 sets width and height together; in a core header they have 16 bits each, so 4
    // bytes do. The height 0x80000000 is -2^31, whose magnitude does not fit a signed 32-bit
    // number, so it cannot simply be negated in that type.
    const test::TPatchedFixture cases[] = {
        {"signature", "rgb24.bmp", 0, 'X', 1, kInvalid},
        {"OS/2 2.x header", "rgb24.bmp", 14, 64, 4, kInvalid},
        {"header size", "rgb24.bmp", 14, 41, 4, kInvalid},
        {"header past the end", "pal1.bmp", 14, 124, 4, kInvalid},
        {"planes", "rgb24.bmp", 26, 2, 2, kInvalid},
        {"no bit depth", "rgb24.bmp", 28, 0, 2, kInvalid},
        {"2 bits", "pal4.bmp", 28, 2, 2, kInvalid},
        {"64 bits", "rgb24.bmp", 28, 64, 2, kInvalid},
        {"JPEG inside", "rgb24.bmp", 30, 4, 4, kInvalid},
        {"PNG inside", "rgb24.bmp", 30, 5, 4, kInvalid},
        {"RLE8 of 24 bits", "rgb24.bmp", 30, 1, 4, kInvalid},
        {"RLE4 of 8 bits", "pal8.bmp", 30, 2, 4, kInvalid},
        {"bit fields of 8 bits", "pal8.bmp", 30, 3, 4, kInvalid},
        {"pixels past the end", "rgb24.bmp", 10, 0xFFFF, 4, kInvalid},
        {"pixels inside the header", "rgb24.bmp", 10, 20, 4, kInvalid},
        {"pixels over the masks", "bitfields32.bmp", 10, 60, 4, kInvalid},
        {"zero width", "rgb24.bmp", 18, 0, 4, kInvalid},
        {"negative width", "rgb24.bmp", 18, kNegative13, 4, kInvalid},
        {"zero height", "rgb24.bmp", 22, 0, 4, kInvalid},
        {"top-down RLE", "rle8.bmp", 22, kNegative13, 4, kInvalid},
        {"more rows than the file holds", "rgb24.bmp", 22, 6, 4, kInvalid},
        {"2000 x 2000 in a small file", "rgb24.bmp", 18, 2000 | std::uint64_t{2000} << 32, 8, kInvalid},
        {"100000 x 100000", "rgb24.bmp", 18, 100000 | std::uint64_t{100000} << 32, 8, kTooLarge},
        {"widest", "rgb24.bmp", 18, 0x7FFFFFFF, 4, kTooLarge},
        {"lowest height", "rgb24.bmp", 22, 0x80000000, 4, kTooLarge},
        {"65535 x 65535 core", "core24.bmp", 18, 0xFFFFFFFF, 4, kTooLarge},
        {"100000 x 100000 RLE", "rle8.bmp", 18, 100000 | std::uint64_t{100000} << 32, 8, kTooLarge},
    };
    test::ExpectRefusesPatchedFixtures(ReadBmp, "bmp", cases);
}

// The header of an 8 x 4 RLE8 or 9 x 3 RLE4 fixture followed by another stream.
TByteStream WithRleStream(const char* file, const TByteStream& stream)
{
    constexpr std::size_t kPixelOffset = 70;
    TByteStream bytes = Fixture(file);
    // Drops the fixture's own stream and keeps the headers and the palette before it, so the new
    // stream is decoded with the fixture's dimensions and bit depth.
    bytes.resize(kPixelOffset);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

TEST(BmpReader, RejectsRleStreamsThatLeaveTheRaster)
{
    // A pair is a count and a value. After a count of 0, 0 ends the row, 1 ends the bitmap, 2
    // moves by the next two bytes, and a larger number announces that many literal pixels, padded
    // to an even number of bytes. Overrunning streams still close with 0, 1, so that the overrun
    // and not a missing end is what gets refused. In RLE4 a row of 9 pixels is padded to 8 bytes,
    // or 16 pixels, so 17 is the first count that leaves it.
    const struct {
        const char* Fault;
        const char* File;
        TByteStream Stream;
    } cases[] = {
        {"run past the row end", "rle8_delta.bmp", {9, 0, 0, 1}},
        {"run after a full row", "rle8_delta.bmp", {8, 0, 1, 0, 0, 1}},
        {"absolute run past the row end", "rle8_delta.bmp", {0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}},
        {"delta past the right edge", "rle8_delta.bmp", {0, 2, 9, 0, 0, 1}},
        {"delta past the top", "rle8_delta.bmp", {0, 2, 0, 5, 0, 1}},
        {"pixels above the top row", "rle8_delta.bmp", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}},
        {"no end of bitmap", "rle8_delta.bmp", {2, 0, 0, 0}},
        {"absolute run cut short", "rle8_delta.bmp", {0, 5, 1, 2}},
        {"delta cut short", "rle8_delta.bmp", {0, 2, 1}},
        {"RLE4 run past the padded row end", "rle4_delta.bmp", {17, 0x12, 0, 1}},
        {"RLE4 absolute run past the padded row end", "rle4_delta.bmp", {0, 17, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadBmp, WithRleStream(c.File, c.Stream)), kInvalid) << c.Fault;
}

TEST(BmpReader, EndsOnAnyRleStream)
{
    // The fixed seed gives the same streams on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(7);
    // Mostly escape codes and small counts, so that the streams reach deltas and row ends.
    std::discrete_distribution<int> kind{4, 2, 1};
    // Odd rounds use the RLE8 header and even ones the RLE4 header. Lengths run from 0 to 79, so
    // an empty stream can occur as well.
    for (int round = 0; round < 3000; ++round) {
        TByteStream stream;
        const std::size_t length = random() % 80;
        while (stream.size() < length) {
            const int pick = kind(random);
            // Four picks in seven give 0 to 3, two give 0 to 11, and one gives the low byte of any
            // number.
            stream.push_back(std::uint8_t(pick == 0 ? random() % 4 : pick == 1 ? random() % 12 : random()));
        }
        const TByteStream file = WithRleStream(round % 2 ? "rle8_delta.bmp" : "rle4_delta.bmp", stream);
        const std::string error = ReadError(ReadBmp, file);
        // The header stays intact, so a size error would be wrong here. A stream that happens to
        // be well formed may decode.
        ASSERT_TRUE(error.empty() || error == kInvalid) << error;
    }
}

TEST(BmpReader, EndsOnAnyCorruptedHeader)
{
    // Each fixture is paired with its own reader, because the bare DIBs lack the signature that
    // ReadBmp looks for.
    const struct {
        const char* Name;
        TReader Read;
    } fixtures[] = {{"pal1.bmp", ReadBmp},          {"pal8.bmp", ReadBmp},        {"core4.bmp", ReadBmp},
                    {"rgb555.bmp", ReadBmp},        {"bitfields32.bmp", ReadBmp}, {"v3_argb4444.bmp", ReadBmp},
                    {"v5_argb32.bmp", ReadBmp},     {"bare_pal4.dib", ReadDib},   {"bare_bitfields32.dib", ReadDib},
                    {"bare_v5_argb32.dib", ReadDib}};
    for (const auto& [name, read] : fixtures) {
        const TByteStream file = Fixture(name);
        // 150 bytes reach past the largest headers used here, 14 + 124 = 138. Shorter files are
        // covered to their end.
        for (std::size_t offset = 0; offset < std::min<std::size_t>(file.size(), 150); ++offset)
            for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                TByteStream bytes = file;
                // An exclusive or with a value other than 0 always changes the byte: its lowest
                // bit, its highest bit, or all eight.
                bytes[offset] ^= flip;
                const std::string error = ReadError(read, bytes);
                // The size error is allowed here, unlike for the RLE streams, because the flips
                // also hit width and height. Flips in fields that do not matter leave a readable
                // file.
                ASSERT_TRUE(error.empty() || error == kInvalid || error == kTooLarge) << name << " @" << offset;
            }
    }
}

TEST(BmpWriter, WritesA2x2PictureByteForByte)
{
    // Four different alphas, 0 among them, show that the fourth byte is written as it is and not
    // forced to opaque.
    const TBitmap32 picture = PixelGrid(2, {0x80112233, 0xFF445566,  //
                                            0x00778899, 0x7FAABBCC});
    // 54 bytes of headers and 2 * 2 * 4 = 16 of pixels give the 70 in the size field. A pixel is
    // stored lowest byte first, so 0x00778899 becomes 99 88 77 00.
    const TByteStream expected = {
        'B',  'M',  70,   0,    0,    0,    0,    0,    0, 0, 54, 0, 0, 0,  // file header
        40,   0,    0,    0,    2,    0,    0,    0,    2, 0, 0,  0, 1, 0,
        32,   0,    0,    0,    0,    0,  // size, 2 x 2, 1 plane, 32 bits
        16,   0,    0,    0,    0,    0,    0,    0,    0, 0, 0,  0, 0, 0,
        0,    0,    0,    0,    0,    0,                 // image size, resolution, colours
        0x99, 0x88, 0x77, 0x00, 0xCC, 0xBB, 0xAA, 0x7F,  // bottom row first
        0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF,
    };
    EXPECT_EQ(test::EncodeWith(NewBmpWriter, picture), expected);
}

TEST(BmpWriter, WritesTheSameFileForEveryBitmapExtension)
{
    const TBitmap32 picture = test::PatternBitmap(3, 2);
    const TByteStream expected = test::EncodeWith(NewBmpWriter, picture);
    // The extension does not choose a compression: x.rle gets the same uncompressed file.
    for (const char* name : {"x.rle", "x.DIB"}) {
        const auto writer = FileFormatList().NewEncoder(name);
        // Has to stop the test on failure, since the next line dereferences the encoder.
        ASSERT_TRUE(writer) << name;
        EXPECT_EQ(Encode(*writer, picture), expected) << name;
    }
}

TEST(BmpWriter, RoundTripsThroughTheReader)
{
    // Single pixels, odd widths and long thin shapes in both directions, where swapped dimensions
    // or wrong row lengths would show.
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {131, 2}, {2, 131}};
    for (const auto& [width, height] : sizes) {
        const TBitmap32 picture = test::PatternBitmap(width, height, std::uint32_t(width));
        test::ExpectRepeatableEncoding(NewBmpWriter, picture);
        const TByteStream file = test::EncodeWith(NewBmpWriter, picture);
        // Rows of 32-bit pixels fill whole 4-byte units and need no padding: 7 x 3 takes 54 + 84 =
        // 138 bytes.
        EXPECT_EQ(file.size(), 54 + 4 * std::size_t(width) * std::size_t(height));
        const TDecodedPicture decoded = ReadBmp(file);
        // The reader has to report the fourth byte as alpha, or the alpha that was written would
        // be lost on the way back.
        EXPECT_TRUE(decoded.HasAlphaByte);
        EXPECT_TRUE(SamePixels(decoded.Image, picture)) << width << "x" << height;
    }
}

}  // namespace
}  // namespace licytex
