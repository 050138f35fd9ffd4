/*
 * Checks the icon reader against ImageMagick, against pixel grids written out by hand, and on
 * damaged files. Reading an icon gives two pictures of it, one drawn over white (Image) and one
 * over red (OnRed). The tests compare these passes directly, or join them through IconRaster into
 * one raster whose alpha comes from where they agree. Damaged input is a fixture with one field
 * patched, one byte flipped or its end cut off, and the reader's message is then compared with
 * kInvalid or kTooLarge. Fixtures are read from disk within each test, so the tests share nothing
 * but constants and can run in any order.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/ImageMagick.h"
#include "support/PixelGrid.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

using test::Patched;
using test::PixelGrid;
using test::ReadError;
using test::SamePixels;

constexpr char kInvalid[] = "Icon image is not valid";
// Expected when a header gives a positive size that is merely too big, such as 100000 x 100000;
// the other refusals tested here give kInvalid.
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

// The colours of the hand-made fixtures (tests/data/ico/make_fixtures.py).
constexpr TColor32 kBlack = Color32(0, 0, 0);
constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kRed = Color32(255, 0, 0);
constexpr TColor32 kCyan = Color32(0, 255, 255);
constexpr TColor32 kTeal = Color32(0, 128, 128);
constexpr TColor32 kOlive = Color32(128, 128, 0);
// All three channels differ, so a reader that swapped any two of them would fail wherever plum is
// expected.
constexpr TColor32 kPlum = Color32(142, 69, 133);

// Offsets in a file of one image, which starts right after the directory.
constexpr std::size_t kEntrySizeField = 14;
// The directory header takes 6 bytes and an entry 16. The entry's byte count lies 8 bytes into it
// (6 + 8 = 14) and its image offset 12 bytes in (6 + 12 = 18).
constexpr std::size_t kEntryOffsetField = 18;
// 6 + 16: holds only for a file with a single directory entry, since each further entry moves the
// image data 16 bytes on.
constexpr std::size_t kDib = 22;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("ico/" + name)); }

// One image of an icon file as ImageMagick composes it over an opaque background colour. Its 16-bit result
// is rounded here: asked for 8 bits, ImageMagick 6 rounds some blended channels down.
TBitmap32 FlattenedByImageMagick(const std::string& file, int image, const char* background, int width, int height)
{
    // The number in brackets picks one image of the file, counted from 0. Brackets mean something
    // to the shell too, so the whole argument is quoted below.
    const std::string path = test::DataFile("ico/" + file) + "[" + std::to_string(image) + "]";
    // Raw RGB goes to standard output with no header, the high byte of each sample first. Width
    // and height must therefore come from the caller.
    const test::TToolRun run =
        test::RunTool(std::string(test::kConvert) + " " + test::ShellQuoted(path) + " -background " + background +
                      " -flatten -depth 16 -endian MSB rgb:- 2>/dev/null");
    // Three channels of two bytes each.
    constexpr std::size_t kPixelBytes = 6;
    // A failed run or an image of another size gives an empty bitmap, which cannot match a decoded
    // picture. A 4 x 4 image, for instance, must give exactly 96 bytes. The check also keeps the
    // indexing below within the output.
    if (run.ExitStatus != 0 || run.Output.size() != std::size_t(width) * std::size_t(height) * kPixelBytes)
        return {};
    const auto channel = [&](std::size_t i, int c) {
        const unsigned value = run.Output[i * kPixelBytes + 2 * c] << 8 | run.Output[i * kPixelBytes + 2 * c + 1];
        // An 8-bit value v is 257 * v in 16 bits, so adding 128 before dividing rounds to the
        // nearest: 128 gives 0, 129 gives 1, and 65535 gives 65663 / 257 = 255.
        return std::uint8_t((value + 128) / 257);
    };
    TBitmap32 flattened(width, height);
    for (std::size_t i = 0; i < flattened.PixelCount(); ++i)
        flattened.Bits()[i] = Color32(channel(i, 0), channel(i, 1), channel(i, 2));
    return flattened;
}

TEST(IcoReader, DrawsTheShownImageOverWhiteAndRedAsImageMagickComposesIt)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    const struct {
        const char* File;
        // Index in the file of the image the reader should choose. ImageMagick has to be told
        // which one, while ReadIco picks for itself.
        int ShownImage;
    } cases[] = {
        {"pal1.ico", 0}, {"pal4.ico", 0}, {"pal8.ico", 0}, {"alpha32.ico", 1}, {"png256.ico", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TDecodedPicture decoded = ReadIco(Fixture(c.File));
        // The expected size is taken from the reader's own picture. A wrongly chosen image of
        // another size still fails, because ImageMagick's byte count then does not fit.
        const int width = decoded.Image.Width();
        const int height = decoded.Image.Height();
        EXPECT_TRUE(SamePixels(decoded.Image, FlattenedByImageMagick(c.File, c.ShownImage, "white", width, height)));
        // The next line dereferences OnRed, so a missing second pass has to end the test here.
        ASSERT_TRUE(decoded.OnRed);
        EXPECT_TRUE(SamePixels(*decoded.OnRed, FlattenedByImageMagick(c.File, c.ShownImage, "red", width, height)));
    }
}

// The raster that loading an icon gives: the two passes' agreement decides each alpha.
TBitmap32 IconRaster(TDecodedPicture decoded)
{
    TBitmap32 raster;
    // A pixel that looks the same over white and over red is opaque; one that shows the background
    // differs between the passes and becomes transparent.
    ConvertToRaster(std::move(decoded), TRasterRule::TwoPasses, raster);
    return raster;
}

// Transparent pixels all alike, whatever colour they keep.
TBitmap32 WithoutHiddenColors(TBitmap32 picture)
{
    for (std::size_t i = 0; i < picture.PixelCount(); ++i)
        if (AlphaOf(picture.Bits()[i]) == 0)
            picture.Bits()[i] = 0;
    return picture;
}

TEST(IcoReader, MasksPixelsAsImageMagickDoes)
{
    // ImageMagick turns the AND mask into alpha; inverting pixels, which it does not draw, are
    // transparent in both (they differ between the two passes).
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    for (const char* file : {"rgb24_mask.ico", "mono_mask.ico", "cursor.cur", "table24.ico", "pal4.ico"}) {
        // Under alpha 0 the two sides may keep different colours, so both are cleared first. What
        // is left to compare is the alpha, and the colour of the pixels that can be seen.
        EXPECT_TRUE(
            SamePixels(WithoutHiddenColors(IconRaster(ReadIco(Fixture(file)))),
                       WithoutHiddenColors(test::DecodeWithImageMagick(test::DataFile(std::string("ico/") + file)))))
            << file;
    }
}

TEST(IcoReader, MaskedPixelsShowOrInvertTheBackground)
{
    // Mask bit set: black leaves the background, any other colour XORs into it.
    const TColor32 whiteXorOlive = Color32(127, 127, 255), redXorOlive = Color32(127, 128, 0);
    // Worked channel by channel for plum (142, 69, 133): over white 255 ^ 142 = 113, 255 ^ 69 =
    // 186 and 255 ^ 133 = 122; over red only the first channel is inverted, which leaves 69 and
    // 133.
    const TColor32 whiteXorPlum = Color32(113, 186, 122), redXorPlum = Color32(113, 69, 133);
    const TColor32 whiteXorTeal = Color32(255, 127, 127), redXorTeal = Color32(255, 128, 128);
    const struct {
        const char* File;
        // The two grids have to be read together. White in one and red in the other is masked
        // black, the bare background; black in one and cyan in the other is masked white, the
        // background inverted. The same colour in both is an unmasked pixel.
        TBitmap32 OnWhite;
        TBitmap32 OnRed;
    } cases[] = {
        {"rgb24_mask.ico",
         PixelGrid(5, {kTeal, kWhite, whiteXorOlive, kBlack, kPlum,  //
                       kWhite, kPlum, kTeal, whiteXorOlive, kWhite,  //
                       kOlive, kTeal, kWhite, whiteXorPlum, kBlack}),
         PixelGrid(5, {kTeal, kRed, redXorOlive, kBlack, kPlum,  //
                       kRed, kPlum, kTeal, redXorOlive, kRed,    //
                       kOlive, kTeal, kRed, redXorPlum, kCyan})},
        {"mono_mask.ico",
         PixelGrid(9, {kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite, kBlack, kBlack,  //
                       kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kWhite}),
         PixelGrid(9, {kBlack, kWhite, kRed, kCyan, kBlack, kWhite, kRed, kCyan, kCyan,  //
                       kCyan, kCyan, kRed, kRed, kWhite, kWhite, kBlack, kBlack, kRed})},
        // A CUR file is read as an icon; its hot spot is no concern of the picture.
        {"cursor.cur",
         PixelGrid(9, {kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite, kBlack, kBlack,  //
                       kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kWhite}),
         PixelGrid(9, {kBlack, kWhite, kRed, kCyan, kBlack, kWhite, kRed, kCyan, kCyan,  //
                       kCyan, kCyan, kRed, kRed, kWhite, kWhite, kBlack, kBlack, kRed})},
        // Every alpha byte 0: the mask decides, as for images without alpha.
        {"unused_alpha32.ico",
         PixelGrid(3, {kTeal, kWhite, whiteXorOlive,  //
                       kPlum, kWhite, whiteXorTeal}),
         PixelGrid(3, {kTeal, kRed, redXorOlive,  //
                       kPlum, kWhite, redXorTeal})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TDecodedPicture decoded = ReadIco(Fixture(c.File));
        EXPECT_TRUE(SamePixels(decoded.Image, c.OnWhite));
        ASSERT_TRUE(decoded.OnRed);
        EXPECT_TRUE(SamePixels(*decoded.OnRed, c.OnRed));
    }
}

TEST(IcoReader, ShowsTheLargestImageAndOfThoseTheDeepest)
{
    // choice.ico: 4 x 4 at 4, 24, 24 and 8 bits, and a 2 x 2 image listed as 256 x 256; the first
    // 24-bit image is teal. alpha32.ico lists 16, 24 and 20 pixels square; png256.ico 16 and 256.
    const struct {
        const char* File;
        // Serves as the height as well, since the pictures expected here are square.
        int Width;
        TColor32 Corner;
    } cases[] = {
        {"choice.ico", 4, kTeal},
        {"alpha32.ico", 24, Color32(255, 255, 255)},
        {"png256.ico", 256, Color32(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const TDecodedPicture decoded = ReadIco(Fixture(c.File));
        EXPECT_EQ(decoded.Image.Width(), c.Width) << c.File;
        EXPECT_EQ(decoded.Image.Height(), c.Width) << c.File;
        EXPECT_EQ(decoded.Image.Pixel(0, 0), c.Corner) << c.File;
    }
    // The corner alone would not show a mix of images, so all 16 pixels are checked. Teal also
    // settles the tie: of two 24-bit images of equal size, the first is shown.
    EXPECT_TRUE(SamePixels(ReadIco(Fixture("choice.ico")).Image, PixelGrid(4, std::vector<TColor32>(16, kTeal))));
}

TEST(IcoReader, SkipsTheColorTableOfA24BitImage)
{
    // A 24-bit image needs no palette, yet its header may count one. Its entries lie between
    // header and pixels, so a reader that did not step over them would take palette bytes for
    // colours.
    EXPECT_TRUE(SamePixels(ReadIco(Fixture("table24.ico")).Image, PixelGrid(2, {kTeal, kOlive, kPlum, kWhite})));
}

// The two bytes patched at offset 6 are the first entry's width and height, so the directory
// claims 256 x 256, 1 x 1 and 64 x 64 in turn for an image that stays 2 x 2.
TEST(IcoReader, DirectorySizesAreNotTrusted)
{
    // 0 stands for 256 in the directory; any size there is only a hint, the image header has the real one.
    for (const std::uint64_t size : {0x0000, 0x0101, 0x4040})
        EXPECT_TRUE(SamePixels(ReadIco(Patched(Fixture("table24.ico"), 6, size, 2)).Image,
                               PixelGrid(2, {kTeal, kOlive, kPlum, kWhite})));
}

TEST(IcoReader, RejectsMalformedFiles)
{
    // Width in the low half and height in the high half, as they follow each other in the header
    // from kDib + 4. The height is 200000 because an icon's header counts the rows of the colours
    // and of the mask together.
    constexpr std::uint64_t k100000Square = 100000 | std::uint64_t{200000} << 32;
    const struct {
        const char* Fault;
        const char* File;
        // Mostly a field of the 40-byte image header at kDib: width at 4, height at 8, planes at
        // 12, bit depth at 14, compression at 16, colours used at 32. The last case steps over
        // choice.ico's five directory entries to the depth of its first image, 6 + 5 * 16 + 14 =
        // 100, and expects the whole file to be refused although another image would be shown.
        std::size_t Offset;
        std::uint64_t Value;
        int ByteCount;
        // The oversized cases expect kTooLarge although the small file cannot hold such pixels, so
        // the size has to be judged before the length of the data. Eight rows, a size that could
        // be allocated, give kInvalid instead.
        const char* Message;
    } cases[] = {
        {"reserved", "table24.ico", 0, 1, 2, kInvalid},
        {"type 0", "table24.ico", 2, 0, 2, kInvalid},
        {"type 3", "table24.ico", 2, 3, 2, kInvalid},
        {"no images", "table24.ico", 4, 0, 2, kInvalid},
        {"more images than the file holds", "table24.ico", 4, 7, 2, kInvalid},
        {"65535 images", "table24.ico", 4, 0xFFFF, 2, kInvalid},
        {"image past the end", "table24.ico", kEntryOffsetField, 0x1000, 4, kInvalid},
        {"image larger than the file", "table24.ico", kEntrySizeField, 0x1000, 4, kInvalid},
        {"image end beyond 4 GiB", "table24.ico", kEntryOffsetField, 0xFFFFFFF0, 4, kInvalid},
        {"empty image", "table24.ico", kEntrySizeField, 0, 4, kInvalid},
        {"image shorter than its header", "table24.ico", kEntrySizeField, 30, 4, kInvalid},
        {"image shorter than its mask", "table24.ico", kEntrySizeField, 75, 4, kInvalid},
        {"core header", "table24.ico", kDib, 12, 4, kInvalid},
        {"V5 header", "table24.ico", kDib, 124, 4, kInvalid},
        {"zero width", "table24.ico", kDib + 4, 0, 4, kInvalid},
        {"negative width", "table24.ico", kDib + 4, 0xFFFFFFFE, 4, kInvalid},
        {"zero height", "table24.ico", kDib + 8, 0, 4, kInvalid},
        {"top-down", "table24.ico", kDib + 8, 0xFFFFFFFC, 4, kInvalid},
        {"odd height", "table24.ico", kDib + 8, 3, 4, kInvalid},
        {"two planes", "table24.ico", kDib + 12, 2, 2, kInvalid},
        {"257 colours", "table24.ico", kDib + 32, 257, 4, kInvalid},
        {"colour table past the image", "table24.ico", kDib + 32, 200, 4, kInvalid},
        {"more rows than the image holds", "table24.ico", kDib + 8, 8, 4, kInvalid},
        {"0 bits", "table24.ico", kDib + 14, 0, 2, kInvalid},
        {"2 bits", "table24.ico", kDib + 14, 2, 2, kInvalid},
        {"16 bits", "table24.ico", kDib + 14, 16, 2, kInvalid},
        {"64 bits", "table24.ico", kDib + 14, 64, 2, kInvalid},
        {"RLE8", "table24.ico", kDib + 16, 1, 4, kInvalid},
        {"bit fields", "unused_alpha32.ico", kDib + 16, 3, 4, kInvalid},
        {"100000 x 100000", "table24.ico", kDib + 4, k100000Square, 8, kTooLarge},
        {"widest", "table24.ico", kDib + 4, 0x7FFFFFFF, 4, kTooLarge},
        {"bad depth in an image not shown", "choice.ico", 6 + 16 + 16 + 16 + 16 + 16 + 14, 16, 2, kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadIco, Patched(Fixture(c.File), c.Offset, c.Value, c.ByteCount)), c.Message) << c.Fault;
}

// Offsets in png256.ico, whose second image is the PNG.
constexpr std::size_t kPngEntryOffset = 6 + 16 + 12;

// Joins the low two bytes of the second entry's little-endian offset, so it is right only while
// the PNG starts below 65536.
std::size_t PngStart(const TByteStream& file) { return file[kPngEntryOffset] | file[kPngEntryOffset + 1] << 8; }

TEST(IcoReader, RejectsBrokenPngImages)
{
    const TByteStream file = Fixture("png256.ico");
    const std::size_t png = PngStart(file);
    const struct {
        const char* Fault;
        // Within the PNG, 8 bytes of signature and 4 of chunk length put the chunk's type at 12;
        // width follows at 16, height at 20 and colour type at 25.
        std::size_t Offset;
        // PNG stores numbers high byte first while patches are written low byte first, so
        // 0xA0860100 lands as 00 01 86 A0, which is 100000.
        std::uint64_t Value;
        int ByteCount;
        const char* Message;
    } cases[] = {
        {"first chunk not IHDR", png + 12, 'X', 1, kInvalid},
        {"zero width", png + 16, 0, 4, kInvalid},
        {"100000 x 100000", png + 16, 0xA0860100A0860100, 8, kTooLarge},
        {"bad colour type", png + 25, 5, 1, kInvalid},
        {"broken pixel data", file.size() - 40, 0xFFFFFFFF, 4, kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadIco, Patched(file, c.Offset, c.Value, c.ByteCount)), c.Message) << c.Fault;
}

TEST(IcoReader, RejectsEveryTruncation)
{
    // A fixture suits this test only if its images reach its last byte; with spare bytes at the
    // end, a short cut could leave a readable icon.
    test::ExpectRefusesEveryTruncation(ReadIco, "ico", {"table24.ico", "choice.ico", "png256.ico"}, kInvalid);
}

TEST(IcoReader, EndsOnAnyCorruptedByte)
{
    // The first 200 bytes take in the directory and the start of the image data. Each is changed
    // in its lowest bit, its highest bit and all its bits.
    for (const char* name : {"pal4.ico", "rgb24_mask.ico", "choice.ico", "unused_alpha32.ico"}) {
        const TByteStream file = Fixture(name);
        for (std::size_t offset = 0; offset < std::min<std::size_t>(file.size(), 200); ++offset)
            for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                // A fresh copy each time, so that exactly one byte differs from the fixture.
                TByteStream bytes = file;
                bytes[offset] ^= flip;
                const std::string error = ReadError(ReadIco, bytes);
                // A flipped byte may do no harm, for example in a pixel, so reading without an
                // error passes too. What fails is any other message.
                ASSERT_TRUE(error.empty() || error == kInvalid || error == kTooLarge)
                    << name << " @" << offset << ": " << error;
            }
    }
}

}  // namespace
}  // namespace licytex
