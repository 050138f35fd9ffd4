/*
 * Tests the CUT reader with and without its separate palette file, both on byte buffers and
 * through loading from disk. Inputs are fixtures, patched copies of them or tiny hand-made files;
 * the decoded rasters are compared with each other or with listed indices, and refusals by their
 * exact message. Decoding without a palette gives the reference picture, since its grey levels are
 * the colour indices themselves.
 */
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/PixelsWithin.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace licytex {
namespace {

using test::Patched;
using test::ReadError;
using test::SamePixels;

// A zero side or a line with too few pixels is invalid, while data that ends early is a read
// error, so the tests tell the two apart by message.
constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected CUT image format.";
constexpr char kTruncated[] = "Stream read error in CUT file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("cut/" + name)); }

// Gives the shared test helpers a reader that takes the file alone.
TDecodedPicture ReadWithoutPalette(std::span<const std::uint8_t> file) { return ReadCut(file, std::nullopt); }

TDecodedPicture ReadWith(const TByteStream& cut, const std::optional<TByteStream>& palette)
{
    // No palette and an empty palette file stay distinct here: the first passes nullopt, the
    // second a span of no bytes. The span only views the caller's bytes.
    return ReadCut(cut, palette ? std::optional(std::span<const std::uint8_t>(*palette)) : std::nullopt);
}

TBitmap32 Decoded(const TByteStream& cut, const std::optional<TByteStream>& palette)
{
    return test::BitmapRaster(ReadWith(cut, palette));
}

TEST(CutReader, LoadingTakesThePaletteFileBesideThePicture)
{
    test::TTempDir folder;
    const std::string picture = folder.File("VGA.CUT");
    WriteFileReplacing(picture, Fixture("vga.cut"));
    TBitmap32 raster;
    FileFormatList().LoadRaster(picture, raster);
    EXPECT_TRUE(SamePixels(raster, Decoded(Fixture("vga.cut"), std::nullopt)));

    // Written after the first load, so the same path is loaded once without a palette and once
    // with it. The picture's extension is in capitals and the palette's is not, and the two must
    // still be paired.
    WriteFileReplacing(folder.File("VGA.pal"), Fixture("vga.pal"));
    FileFormatList().LoadRaster(picture, raster);
    EXPECT_TRUE(SamePixels(raster, Decoded(Fixture("vga.cut"), Fixture("vga.pal"))));
}

// A .pal beside the picture may belong to another program: the picture then shows in grey.
TEST(CutReader, ShowsGreyWhenThePaletteFileIsNotAPlainDrHaloOne)
{
    const TByteStream cut = Fixture("pal8.cut");
    const TByteStream palette = Fixture("pal8.pal");
    const TBitmap32 grey = Decoded(cut, std::nullopt);
    // Each case spoils one thing in a working palette file. The reader must then drop the whole
    // palette and not throw or keep part of it, so the result has to equal the grey picture
    // exactly.
    const struct {
        const char* Fault;
        TByteStream Palette;
    } cases[] = {
        {"another signature", Patched(palette, 0, 'J', 1)},
        {"not a palette file", Patched(palette, 6, 0x0B, 1)},
        {"hardware registers", Patched(palette, 7, 1, 1)},
        {"a zero maximum green", Patched(palette, 0x10, 0, 2)},
        {"the last colour cut short", TByteStream(palette.begin(), palette.end() - 1)},
        {"the header cut short", TByteStream(palette.begin(), palette.begin() + 39)},
        {"an empty file", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SamePixels(Decoded(cut, c.Palette), grey)) << c.Fault;
}

TEST(CutReader, ShowsBlackPastThePalettesLastColourAndClampsLevelsAboveTheMaximum)
{
    const TByteStream cut = Fixture("vga.cut");
    const TByteStream palette = Fixture("vga.pal");
    const TBitmap32 full = Decoded(cut, palette);
    const TBitmap32 indices = Decoded(cut, std::nullopt);  // grey level i shows index i

    TBitmap32 expected = full;
    for (std::size_t i = 0; i < expected.PixelCount(); ++i) {
        const std::uint8_t index = BlueOf(indices.Bits()[i]);
        // Matches the palette patched below to end at index 3: indices 0 to 3 keep their colours
        // and 4 is the first to turn black, with alpha still 255.
        if (index >= 4)
            expected.Bits()[i] = 0xFF000000;
    }
    // The field at 0x0C holds the last colour's index, not a count, so 3 leaves four colours.
    EXPECT_TRUE(SamePixels(Decoded(cut, Patched(palette, 0x0C, 3, 2)), expected));

    // Red levels of 0 stay 0; every other one is at or above a maximum of 1.
    for (std::size_t i = 0; i < expected.PixelCount(); ++i)
        expected.Bits()[i] = RedOf(full.Bits()[i]) == 0 ? full.Bits()[i] : full.Bits()[i] | 0xFF0000;
    // The field at 0x0E is the maximum red level. Lowered to 1, it makes a stored level of 1 or
    // more full red, which the OR with 0xFF0000 above reproduces; green and blue keep their own
    // maximums.
    EXPECT_TRUE(SamePixels(Decoded(cut, Patched(palette, 0x0E, 1, 2)), expected));
}

// A picture one row high: width and height as little-endian words, two zero bytes, then the line.
// The line must begin with its own two-byte length, which counts the packets and the end code
// after it.
TByteStream HandMade(std::uint16_t width, std::initializer_list<std::uint8_t> line)
{
    TByteStream file = {std::uint8_t(width), std::uint8_t(width >> 8), 1, 0, 0, 0};
    for (const std::uint8_t byte : line)
        file.push_back(byte);
    return file;
}

TEST(CutReader, DecodesPacketsUpToTheLinesEndCode)
{
    // A packet byte with the top bit set repeats the next byte, and one without it copies that
    // many bytes: 0x83, 7 is three sevens, cut to two at width 2, and 0x03, 1, 2, 3 is three
    // literals. 0x80 is a run of none but still takes its value byte, here 5. In the last case the
    // length of 2 covers just 0x82 and 7, so the line stops before any end code.
    const struct {
        const char* Shape;
        TByteStream File;
        std::vector<std::uint8_t> Indices;
        const char* Message;
    } cases[] = {
        {"a run past the width is cut there", HandMade(2, {3, 0, 0x83, 7, 0}), {7, 7}, ""},
        {"literal bytes past the width are cut there", HandMade(2, {5, 0, 0x03, 1, 2, 3, 0}), {1, 2}, ""},
        {"empty packets add nothing", HandMade(1, {5, 0, 0x80, 5, 1, 9, 0}), {9}, ""},
        {"a line short of the width", HandMade(3, {3, 0, 0x82, 7, 0}), {}, kInvalid},
        {"a line without its end code", HandMade(2, {2, 0, 0x82, 7, 0x81}), {}, kTruncated},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadError(ReadWithoutPalette, c.File), c.Message) << c.Shape;
        // No indices marks a refused file, which has no picture to compare.
        if (c.Indices.empty())
            continue;
        const TBitmap32 grey = Decoded(c.File, std::nullopt);
        std::vector<std::uint8_t> indices;
        for (std::size_t i = 0; i < grey.PixelCount(); ++i)
            indices.push_back(BlueOf(grey.Bits()[i]));
        EXPECT_EQ(indices, c.Indices) << c.Shape;
    }
}

TEST(CutReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadWithoutPalette, "cut", {"pal8.cut", "vga.cut", "grey.cut"}, kTruncated);
}

TEST(CutReader, RejectsBadHeaders)
{
    const TByteStream file = Fixture("grey.cut");
    // The four-byte patches set both sides at once, width in the low half. A claim of 4000 x 4000
    // is not too large in itself, so it must fail as a read error when the lines run out.
    const struct {
        const char* Fault;
        std::size_t Offset;
        std::uint64_t Value;
        int ByteCount;
        const char* Message;
    } cases[] = {
        {"zero width", 0, 0, 2, kInvalid},
        {"zero height", 2, 0, 2, kInvalid},
        {"65535 x 65535", 0, 0xFFFFFFFF, 4, kTooLarge},
        {"4000 x 4000 in a small file", 0, 4000 | 4000 << 16, 4, kTruncated},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadWithoutPalette, Patched(file, c.Offset, c.Value, c.ByteCount)), c.Message) << c.Fault;
}

TEST(CutReader, EndsOnAnyCorruption)
{
    for (const char* fixture : {"cut/pal8.cut", "cut/vga.cut"})
        test::ExpectEndsOnAnyCorruption(ReadWithoutPalette, "CUT", fixture);
}

TEST(CutReader, DecodesWhateverThePaletteFileHolds)
{
    const TByteStream cut = Fixture("vga.cut");
    const TByteStream palette = Fixture("pal8.pal");
    for (std::size_t offset = 0; offset < palette.size(); ++offset)
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            // A fresh copy each time keeps the damage to one byte. Pixels are not compared, since
            // a flip may yield other colours as well as grey; a bad palette must just never cost
            // the picture.
            TByteStream bytes = palette;
            bytes[offset] ^= flip;
            ASSERT_NO_THROW(ReadCut(cut, bytes)) << "@" << offset;
        }
}

}  // namespace
}  // namespace licytex
