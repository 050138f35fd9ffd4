/*
 * Checks ReadMetafile against pictures worked out in the tests themselves. Files whose pixels are
 * fully known are compared whole: a TInk function gives the colour the file lays on a pixel,
 * Painted turns that into a bitmap, and the comparison runs once over white and once over red, to
 * match the reader's two passes. Curved shapes are checked at chosen points, and text by the
 * bounds of its ink. Refusals are checked by their message, on fixtures cut or patched at known
 * offsets and on a WMF assembled here record by record.
 */
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace licytex {
namespace {

using test::Patched;
using test::ReadError;
using test::SamePixels;

constexpr char kInvalid[] = "Metafile is not valid";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kRed = Color32(255, 0, 0);
constexpr TColor32 kGreen = Color32(0, 255, 0);
constexpr TColor32 kDarkGreen = Color32(0, 128, 0);
constexpr TColor32 kBlue = Color32(0, 0, 255);
constexpr TColor32 kBlack = Color32(0, 0, 0);
constexpr TColor32 kOrange = Color32(255, 128, 0);
constexpr TColor32 kMagenta = Color32(255, 0, 255);

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("metafile/" + name)); }

// Right and bottom lie outside: Box(2, 3, 12, 8) covers columns 2 to 11 and rows 3 to 7, which is
// 10 × 5 pixels.
bool Inside(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// The colour a fixture gives pixel (x, y) over the background; none where it leaves the background.
using TInk = std::function<std::optional<TColor32>(int x, int y, TColor32 background)>;

TInk Box(int left, int top, int right, int bottom, TColor32 color)
{
    // Captures by value, because the function outlives this call: the case table keeps it for the
    // whole run.
    return [=](int x, int y, TColor32) -> std::optional<TColor32> {
        if (Inside(x, y, left, top, right, bottom))
            return color;
        return std::nullopt;
    };
}

// Asks the ink about each pixel and falls back on the background where it answers none. The ink is
// told the background as well, since a raster operation, as in rop.wmf, mixes it into the result.
TBitmap32 Painted(int width, int height, TColor32 background, const TInk& ink)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Pixel(x, y) = ink(x, y, background).value_or(background);
    return picture;
}

// Hand-made files (tests/data/metafile/make_fixtures.py) whose every pixel is known: aliased shapes
// on whole pixels.
struct TExactCase {
    const char* File;
    int Width;
    int Height;
    TInk Ink;
};

// Built at run time, as std::function is not a constant expression; the colours it uses are
// constexpr and so are ready whatever the order of initialisation.
const TExactCase kExactCases[] = {
    {"rect.wmf", 20, 10, Box(2, 3, 12, 8, kBlue)},
    {"outline.wmf", 10, 8,
     [](int x, int y, TColor32) -> std::optional<TColor32> {
         if (!Inside(x, y, 1, 1, 9, 7))
             return std::nullopt;
         // The box spans columns 1 to 8 and rows 1 to 6, so these are its outermost pixels: an
         // outline one pixel wide around a green inside.
         return (x == 1 || x == 8 || y == 1 || y == 6) ? kBlack : kGreen;
     }},
    {"clip_save.wmf", 16, 16,
     [](int x, int y, TColor32) -> std::optional<TColor32> {
         if (Inside(x, y, 0, 0, 2, 2))
             return kBlue;
         // The hole takes columns and rows 6 and 7 out of the red square: (7, 7) keeps the
         // background, (8, 8) is red again.
         if (Inside(x, y, 4, 4, 12, 12) && !Inside(x, y, 6, 6, 8, 8))
             return kRed;
         return std::nullopt;
     }},
    {"mapping.wmf", 96, 48, Box(24, 10, 48, 38, kDarkGreen)},
    {"flipped.wmf", 20, 10, Box(0, 8, 5, 10, kBlack)},
    {"polygon.wmf", 20, 10,
     [](int x, int y, TColor32) -> std::optional<TColor32> {
         // Row 0 is filled up to x = 18 and each row below ends two pixels sooner, down to the
         // single pixel x = 0 in row 9.
         if (x + 2 * y <= 18)
             return kOrange;
         return std::nullopt;
     }},
    {"polypolygon.wmf", 22, 10,
     [](int x, int y, TColor32) -> std::optional<TColor32> {
         // The left square keeps a hole of 4 × 4 pixels, the right one is filled throughout.
         const bool alternateWithHole = Inside(x, y, 0, 0, 10, 10) && !Inside(x, y, 3, 3, 7, 7);
         if (alternateWithHole || Inside(x, y, 12, 0, 22, 10))
             return kBlack;
         return std::nullopt;
     }},
    {"stretch_dib.wmf", 12, 12,
     [](int x, int y, TColor32) -> std::optional<TColor32> {
         if (!Inside(x, y, 2, 2, 10, 10))
             return std::nullopt;
         const TColor32 quarters[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
         // Each quarter is 4 × 4 pixels: (7, 3) gives row (3 - 2) / 4 = 0 and column (7 - 2) / 4 =
         // 1, hence green.
         return quarters[(y - 2) / 4][(x - 2) / 4];
     }},
    {"rop.wmf", 12, 4,
     [](int x, int, TColor32 background) -> std::optional<TColor32> {
         // Red, then blue XORed over its right half and the background beyond.
         const TColor32 under = x < 8 ? kRed : background;
         // XOR of two opaque colours cancels their alpha, so it is put back. Red becomes magenta
         // in columns 4 to 7; beyond them a white background becomes yellow and a red one magenta.
         return x < 4 ? under : ((under ^ kBlue) | kAlphaMask);
     }},
    {"world.emf", 40, 20, Box(2, 2, 10, 8, kBlue)},
    {"mapping.emf", 40, 20, Box(20, 0, 40, 10, kDarkGreen)},
    {"path_clip.emf", 20, 10, Box(4, 2, 16, 8, kMagenta)},
    {"bezier16.emf", 21, 11, Box(0, 5, 20, 6, kBlack)},
};

TEST(MetafileReader, DrawsHandMadeFilesPixelExactOnBothBackgrounds)
{
    for (const TExactCase& c : kExactCases) {
        SCOPED_TRACE(c.File);
        const TDecodedPicture decoded = ReadMetafile(Fixture(c.File));
        EXPECT_TRUE(SamePixels(decoded.Image, Painted(c.Width, c.Height, kWhite, c.Ink)));
        // The second pass is optional and must be there before it is dereferenced. A pixel the
        // file leaves alone is white in one pass and red in the other, while plain ink is the same
        // in both.
        ASSERT_TRUE(decoded.OnRed);
        EXPECT_TRUE(SamePixels(*decoded.OnRed, Painted(c.Width, c.Height, kRed, c.Ink)));
    }
}

// Richer shapes: probes where GDI's geometry decides the colour (the file maps 200 × 150 units 1:1).
TEST(MetafileReader, FillsEllipsesRoundRectsAndPiesInsideTheirOutlines)
{
    const TDecodedPicture decoded = ReadMetafile(Fixture("shapes.wmf"));
    const TBitmap32& image = decoded.Image;
    // A wrong size ends the test here, before the probes read pixels as far out as x = 175 and y =
    // 110.
    ASSERT_EQ(image.Width(), 200);
    ASSERT_EQ(image.Height(), 150);
    const struct {
        int X, Y;
        TColor32 Color;
    } probes[] = {
        {50, 70, Color32(255, 200, 0)},  // ellipse centre
        {12, 12, kWhite},                // inside the ellipse's box, outside the ellipse
        {50, 10, Color32(0, 0, 128)},    // top of the ellipse's outline
        {145, 40, Color32(0, 160, 80)},  // round rectangle
        {101, 11, kWhite},               // its rounded-off corner
        {175, 110, Color32(200, 0, 0)},  // the pie's wedge, which opens to the right
        {115, 110, kWhite},              // the rest of the pie's ellipse
    };
    for (const auto& probe : probes)
        EXPECT_EQ(test::HexPixel(image.Pixel(probe.X, probe.Y)), test::HexPixel(probe.Color))
            << "at " << probe.X << ", " << probe.Y;
}

// Black 20-pixel DejaVu Sans on a transparent background: the ink's bounds are where the alignment puts
// them, within a couple of pixels for other versions of the font.
TEST(MetafileReader, DrawsTextWhereItsAlignmentPutsIt)
{
    constexpr int kTolerance = 2;
    const struct {
        const char* File;
        int Left, Top, Right, Bottom;  // of the ink, inclusive
    } cases[] = {
        {"text.wmf", 12, 14, 59, 28},  // "Hello" with its cell's top left at 10,10: the capitals start below
        {"text.emf", 42, 15, 58, 29},  // "Hi" centred on 50 with its baseline on row 30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TBitmap32 image = ReadMetafile(Fixture(c.File)).Image;
        // The bounds start inside out, so that the first ink pixel sets all four. If nothing is
        // drawn they stay that way, with right and bottom at -1, and the checks below fail.
        int left = image.Width(), top = image.Height(), right = -1, bottom = -1;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                if (image.Pixel(x, y) == kWhite)
                    continue;
                // Text must be aliased: a grey edge pixel would fail here, and it would also widen
                // the bounds.
                EXPECT_EQ(image.Pixel(x, y), kBlack) << "at " << x << ", " << y;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        EXPECT_NEAR(left, c.Left, kTolerance);
        EXPECT_NEAR(top, c.Top, kTolerance);
        EXPECT_NEAR(right, c.Right, kTolerance);
        EXPECT_NEAR(bottom, c.Bottom, kTolerance);
    }
}

// Goes through the format list rather than ReadMetafile, to see the two passes merged into one
// raster: the box stays opaque blue, and the rest is white with its alpha bits cleared.
TEST(MetafileReader, BackgroundTheFileLeavesBecomesTransparentWhenLoaded)
{
    TBitmap32 raster;
    FileFormatList().LoadRaster(test::DataFile("metafile/rect.wmf"), raster);
    // The colours are those of the pass on white.
    EXPECT_TRUE(SamePixels(raster, Painted(20, 10, kWhite & kColorMask, Box(2, 3, 12, 8, kBlue))));
}

// A placeable WMF of the size with the records after its headers.
TByteStream PlaceableWmf(std::int16_t width, std::int16_t height, std::uint16_t unitsPerInch,
                         const TByteStream& records, std::uint16_t objects)
{
    // The placeable header takes 22 bytes: the key, six words (a handle, left, top, right, bottom,
    // units per inch), a reserved double word and the checksum. The standard header of 18 bytes
    // follows. The malformed cases below patch fixtures at these same offsets, such as 10 for
    // right and 14 for the units.
    TByteStream file;
    PutU32LE(file, 0x9AC6CDD7);
    for (const std::uint16_t word : {std::uint16_t(0), std::uint16_t(0), std::uint16_t(0), std::uint16_t(width),
                                     std::uint16_t(height), unitsPerInch})
        PutU16LE(file, word);
    PutU32LE(file, 0);
    PutU16LE(file, 0);  // checksum, not checked
    for (const int word : {1, 9, 0x300})
        PutU16LE(file, std::uint16_t(word));
    // The file size counts 16-bit words from the standard header on: 9 for that header, the
    // records, and 3 for the closing record. Records must therefore have an even number of bytes.
    PutU32LE(file, std::uint32_t(9 + records.size() / 2 + 3));
    PutU16LE(file, objects);
    PutU32LE(file, 0);
    PutU16LE(file, 0);
    file.insert(file.end(), records.begin(), records.end());
    PutU32LE(file, 3);  // end of file record
    PutU16LE(file, 0);
    return file;
}

// Appends one record. Its size is in words and includes the three words of the size and function
// fields, so a rectangle with four parameters is written as 7.
void PutWmfRecord(TByteStream& out, std::uint16_t function, std::initializer_list<std::uint16_t> words)
{
    PutU32LE(out, std::uint32_t(3 + words.size()));
    PutU16LE(out, function);
    for (const std::uint16_t word : words)
        PutU16LE(out, word);
}

TEST(MetafileReader, RefusesAFileThatAsksForTooMuchDrawing)
{
    // The picture itself, 2048 × 2048, is small enough to allocate, and the file takes only about
    // 56 KB. Its 4000 rectangles would however fill some 16.8 thousand million pixels, so the
    // refusal has to come from a limit on drawing work, with the message for an invalid file and
    // not the one for size.
    TByteStream records;
    PutWmfRecord(records, 0x02FC, {0, 0x00FF, 0, 0});  // a solid brush
    PutWmfRecord(records, 0x012D, {0});
    for (int i = 0; i < 4000; ++i)
        PutWmfRecord(records, 0x041B, {2048, 2048, 0, 0});  // a rectangle over the whole picture
    EXPECT_EQ(ReadError(ReadMetafile, PlaceableWmf(2048, 2048, 96, records, 1)), kInvalid);
}

struct TMalformedCase {
    const char* Name;
    TByteStream File;
    const char* Message;
};

// The size must not exceed the file's, as the iterators are not checked.
TByteStream Prefix(const TByteStream& file, std::size_t size)
{
    return {file.begin(), file.begin() + std::ptrdiff_t(size)};
}
// The offset must lie within the file. Dropping the 22 bytes of a placeable header leaves a plain
// WMF, which no longer states its bounding box.
TByteStream Suffix(const TByteStream& file, std::size_t from)
{
    return {file.begin() + std::ptrdiff_t(from), file.end()};
}

TEST(MetafileReader, RefusesMalformedFilesWithItsMessage)
{
    // rect.wmf: placeable header (22 bytes), header (18), a null pen (16), SelectObject 0 (8)...
    const TByteStream wmf = Fixture("rect.wmf");
    // world.emf: header (88), CreateBrushIndirect 1 (24)...; bezier16.emf: header, MoveToEx (16), PolyBezierTo16.
    const TByteStream emf = Fixture("world.emf");
    const TByteStream bezier = Fixture("bezier16.emf");
    // Patched takes the offset, the new value and its width in bytes. In rect.wmf the first record
    // starts at 22 + 18 = 40 with its size, and SelectObject's index is at 40 + 16 + 6 = 62. In
    // world.emf the first record's size is at 88 + 4 = 92. In bezier16.emf the point count is at
    // 88 + 16 + 24 = 128. The two absurd sizes are well-formed headers, hence the other message.
    const TMalformedCase cases[] = {
        {"empty", {}, kInvalid},
        {"not a metafile", {'h', 'e', 'l', 'l', 'o'}, kInvalid},
        {"placeable header only", Prefix(wmf, 30), kInvalid},
        {"record cut short", Prefix(wmf, 45), kInvalid},
        {"record cut inside its parameters", Prefix(wmf, 60), kInvalid},
        {"zero units per inch", Patched(wmf, 14, 0, 2), kInvalid},
        {"empty bounding box", Patched(wmf, 10, 0, 2), kInvalid},
        {"unknown header type", Patched(wmf, 22, 3, 2), kInvalid},
        {"record of size 0", Patched(wmf, 40, 0, 4), kInvalid},
        {"record past the end", Patched(wmf, 40, 0xFFFF, 4), kInvalid},
        {"object index out of range", Patched(wmf, 62, 9, 2), kInvalid},
        {"object table too small", Patched(wmf, 32, 1, 2), kInvalid},
        {"plain file without a window extent", Suffix(wmf, 22), kInvalid},
        {"absurd placeable size", Patched(Patched(wmf, 10, 32767, 2), 14, 1, 2), kTooLarge},
        {"EMF without its signature", Patched(emf, 40, 0, 4), kInvalid},
        {"EMF header past the end", Patched(emf, 4, 4096, 4), kInvalid},
        {"EMF without a reference device", Patched(emf, 72, 0, 4), kInvalid},
        {"EMF record size not a multiple of 4", Patched(emf, 92, 13, 4), kInvalid},
        {"EMF cut inside a record", Prefix(emf, 100), kInvalid},
        {"EMF object index beyond its handles", Patched(emf, 56, 1, 2), kInvalid},
        {"EMF more points than the record holds", Patched(bezier, 128, 1000, 4), kInvalid},
        {"EMF absurd frame", Patched(emf, 32, 0x7FFFFFFF, 4), kTooLarge},
    };
    for (const TMalformedCase& c : cases)
        EXPECT_EQ(ReadError(ReadMetafile, c.File), c.Message) << c.Name;
}

}  // namespace
}  // namespace licytex
