/*
 * Checks the TGA reader's refusals and the exact bytes of the TGA writer. Reader tests cut, patch
 * or corrupt fixture files and compare the error text. Writer tests build one-row pictures,
 * describe the expected run-length packets as a header byte with its pixels, and turn that
 * description into bytes for comparison. A round trip then joins both sides, and the last test
 * fixes the largest side the writer takes.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace licytex {
namespace {

using test::SamePixels;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected TGA image format.";
constexpr char kTruncated[] = "Stream read error in TGA file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";
constexpr std::size_t kHeaderSize = 18;

TEST(TgaReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadTga, "tga",
                                       {"true24.tga", "true32_rle.tga", "map24_rle.tga", "map16_first_rle.tga",
                                        "rgb555.tga", "id_rle.tga", "rle_across_rows.tga", "grey_alpha16.tga"},
                                       kTruncated);
}

TEST(TgaReader, RejectsBadHeaders)
{
    // Each case gives a fixture, a byte offset, a value, the number of bytes to overwrite and the
    // expected message. Four bytes at offset 12 cover width and height together, so 4000 | 4000 <<
    // 16 sets both sides. That size is tried on raw and RLE data, since the reader has to notice
    // the shortage in either.
    const test::TPatchedFixture cases[] = {
        {"no image data", "true24.tga", 2, 0, 1, kInvalid},
        {"unknown type", "true24.tga", 2, 4, 1, kInvalid},
        {"compressed black and white", "true24.tga", 2, 32, 1, kInvalid},
        {"unknown colour map type", "true24.tga", 1, 2, 1, kInvalid},
        {"colour-mapped without a map", "map24.tga", 1, 0, 1, kInvalid},
        {"8-bit map entries", "map24.tga", 7, 8, 1, kInvalid},
        {"24-bit indices", "map24.tga", 16, 24, 1, kInvalid},
        {"8-bit true colour", "true24.tga", 16, 8, 1, kInvalid},
        {"12-bit true colour", "true24.tga", 16, 12, 1, kInvalid},
        {"24-bit grey", "grey.tga", 16, 24, 1, kInvalid},
        {"zero width", "true24.tga", 12, 0, 2, kInvalid},
        {"zero height", "true24_rle.tga", 14, 0, 2, kInvalid},
        {"65535 x 65535", "true24.tga", 12, 0xFFFFFFFF, 4, kTooLarge},
        {"4000 x 4000 in a small file", "true24.tga", 12, 4000 | 4000 << 16, 4, kTruncated},
        {"4000 x 4000 RLE in a small file", "true24_rle.tga", 12, 4000 | 4000 << 16, 4, kTruncated},
        {"colour map past the end", "map24.tga", 5, 0xFFFF, 2, kTruncated},
        {"image ID past the end", "true24.tga", 0, 255, 1, kTruncated},
    };
    test::ExpectRefusesPatchedFixtures(ReadTga, "tga", cases);
}

TEST(TgaReader, EndsOnAnyCorruption)
{
    for (const char* name : {"true24_rle.tga", "true32.tga", "map24_rle.tga", "map15_rle.tga", "map16_first_rle.tga",
                             "grey_rle.tga", "rgb555.tga", "rle_across_rows.tga"})
        test::ExpectEndsOnAnyCorruption(ReadTga, "TGA", std::string("tga/") + name);
}

TEST(TgaWriter, WritesTheHeaderAndTopRowFirst)
{
    TBitmap32 picture(3, 2);
    picture.Clear(0x80112233);
    // This pixel differs from its row and has zero alpha, so the bottom row must split into two
    // packets and the alpha byte must be written as it is.
    picture.Pixel(2, 1) = 0x00445566;
    // Pixels are stored blue, green, red, alpha, so 0x80112233 becomes 33 22 11 80. The whole file
    // is compared, so nothing may follow the last packet.
    const TByteStream expected = {
        0,    0,    10,   0,    0,    0,    1,    24,   0,    0,
        0,    0,    3,    0,    2,    0,    32,   0x20,              // RLE true colour, 32 bits, top-down
        0x82, 0x33, 0x22, 0x11, 0x80,                                // top row: one run of 3
        0x81, 0x33, 0x22, 0x11, 0x80, 0x00, 0x66, 0x55, 0x44, 0x00,  // then a run of 2 and a single pixel
    };
    EXPECT_EQ(test::EncodeWith(NewTgaWriter, picture), expected);
}

// The low seven bits of Header hold the pixel count less one. With the high bit set it is a run
// and Pixels holds the one repeated colour; otherwise Pixels holds every pixel of the packet. So
// 0x82 is a run of 3 and 0x01 is two raw pixels.
struct TPacket {
    std::uint8_t Header;
    std::vector<TColor32> Pixels;
};

TBitmap32 Row(const std::vector<TColor32>& pixels)
{
    TBitmap32 row(int(pixels.size()), 1);
    std::copy(pixels.begin(), pixels.end(), row.Bits());
    return row;
}

std::vector<TColor32> Repeated(TColor32 pixel, int count) { return std::vector<TColor32>(std::size_t(count), pixel); }

// Consecutive values guarantee that no two neighbours are equal, so the writer finds no run.
// Distinct(130) ends with 0x10000080 and 0x10000081.
std::vector<TColor32> Distinct(int count, TColor32 first = 0x10000000)
{
    std::vector<TColor32> pixels;
    for (int i = 0; i < count; ++i)
        pixels.push_back(first + TColor32(i));
    return pixels;
}

std::vector<TColor32> Joined(std::initializer_list<std::vector<TColor32>> parts)
{
    std::vector<TColor32> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TByteStream Packets(const std::vector<TPacket>& packets)
{
    TByteStream bytes;
    for (const TPacket& packet : packets) {
        bytes.push_back(packet.Header);
        for (const TColor32 pixel : packet.Pixels)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(std::uint8_t(pixel >> shift));
    }
    return bytes;
}

TEST(TgaWriter, EncodesRowsIntoTheExpectedPackets)
{
    constexpr TColor32 A = 0xFF0000AA, B = 0x7F00BB00, C = 0x00CC0000, D = 0xFF0000AB;
    // These are the writer's exact choices, not just any valid encoding. A packet holds at most
    // 128 pixels, so a run of 130 becomes 0xFF (128) and 0x81 (2). A raw packet stops before a
    // pair, and a last pixel that belongs to no run gets a packet of its own: A, B, C gives 0x01
    // with A and B, then 0x00 with C. A change that joins them would still decode but fails here.
    const struct {
        const char* Shape;
        std::vector<TColor32> Row;
        std::vector<TPacket> Expected;
    } cases[] = {
        {"one pixel", {A}, {{0x00, {A}}}},
        {"two different", {A, B}, {{0x00, {A}}, {0x00, {B}}}},
        {"pair then single", {A, A, B}, {{0x81, {A}}, {0x00, {B}}}},
        {"raw stops before a pair", {A, B, C, C}, {{0x01, {A, B}}, {0x81, {C}}}},
        {"raw keeps the last pixel apart", {A, B, C}, {{0x01, {A, B}}, {0x00, {C}}}},
        {"single then run", {A, B, B, B}, {{0x00, {A}}, {0x82, {B}}}},
        {"alpha alone differs", {A, D, D}, {{0x00, {A}}, {0x81, {D}}}},
        {"run of 128", Repeated(A, 128), {{0xFF, {A}}}},
        {"run of 129", Repeated(A, 129), {{0xFF, {A}}, {0x00, {A}}}},
        {"run of 130", Repeated(A, 130), {{0xFF, {A}}, {0x81, {A}}}},
        {"raw of 128 then two", Distinct(130), {{0x7F, Distinct(128)}, {0x00, {0x10000080}}, {0x00, {0x10000081}}}},
        {"raw of 128 then a run", Joined({Distinct(128), Repeated(A, 3)}), {{0x7F, Distinct(128)}, {0x82, {A}}}},
    };
    for (const auto& c : cases) {
        const TByteStream file = test::EncodeWith(NewTgaWriter, Row(c.Row));
        // The packets are taken to start right after the 18-byte header, which holds because the
        // writer stores neither an image ID nor a colour map.
        EXPECT_EQ(TByteStream(file.begin() + kHeaderSize, file.end()), Packets(c.Expected)) << c.Shape;
    }
}

TEST(TgaWriter, RoundTripsThroughTheReader)
{
    TBitmap32 runs(300, 3);
    for (int x = 0; x < runs.Width(); ++x)
        for (int y = 0; y < runs.Height(); ++y)
            runs.Pixel(x, y) = TColor32(x < 140 ? y : x / 7 + (y == 1 ? x % 2 : 0));
    for (const TBitmap32& picture :
         {test::PatternBitmap(1, 1), test::PatternBitmap(7, 3), test::PatternBitmap(131, 2), runs}) {
        test::ExpectRepeatableEncoding(NewTgaWriter, picture);
        const TDecodedPicture decoded = ReadTga(test::EncodeWith(NewTgaWriter, picture));
        // The writer stores 32 bits a pixel, and the reader has to report the fourth byte as alpha
        // even where it is zero.
        EXPECT_TRUE(decoded.HasAlphaByte);
        EXPECT_TRUE(SamePixels(decoded.Image, picture)) << picture.Width() << "x" << picture.Height();
    }
}

TEST(TgaWriter, RefusesPicturesWiderOrHigherThan65535)
{
    // Each side in turn is one more than the header's 16-bit field can hold.
    for (const auto& [width, height] : {std::pair{65536, 1}, std::pair{1, 65536}}) {
        const auto writer = NewTgaWriter();
        EXPECT_THROW(writer->AssignRaster(TBitmap32(width, height)), EImageError);
    }
    const auto writer = NewTgaWriter();
    EXPECT_NO_THROW(writer->AssignRaster(TBitmap32(65535, 1)));
}

}  // namespace
}  // namespace licytex
