/*
 * Exercises the Netpbm reader and the PPM and PGM writers. Reader tests feed fixtures or short
 * in-memory files to ReadPnm and compare either the pixels or the whole error message. Writer
 * tests loop over kWriters, which pairs each writer with its magic digit, its bytes per pixel and
 * the function that predicts what its file can still hold. What the writers produce is read back
 * by ReadPnm and also by netpbm's own tool, so a mistake shared by our reader and writer still
 * shows.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace licytex {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The length comes from the string, so a literal with a zero byte inside needs the s suffix:
// converted from a plain const char* it would end at the first zero.
TByteStream AsBytes(const std::string& text) { return TByteStream(text.begin(), text.end()); }

std::string FormatError(const std::string& name)
{
    return "Cannot load image. Invalid or unexpected " + name + " image format.";
}

std::string ReadError(const std::string& name) { return "Stream read error in " + name + " file."; }

TBitmap32 FromRows(const std::vector<std::vector<TColor32>>& rows)
{
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter.
    TBitmap32 bitmap(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Pixel(x, y) = rows[std::size_t(y)][std::size_t(x)];
    return bitmap;
}

TColor32 Grey(std::uint8_t level) { return Color32(level, level, level); }

// colors*.ppm: pixel (x, y) is (50x + 3, 100y + 7, 255 − 40x − 30y).
TBitmap32 Colors()
{
    // With x up to 4 and y up to 2, red and green peak at 203 and 207 and blue bottoms out at 35,
    // so none of the casts to a byte wraps.
    TBitmap32 bitmap(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.Pixel(x, y) =
                Color32(std::uint8_t(50 * x + 3), std::uint8_t(100 * y + 7), std::uint8_t(255 - 40 * x - 30 * y));
    return bitmap;
}

// checker*.pbm: 11×3, black where x + y is odd.
TBitmap32 Checker()
{
    // Eleven pixels take two bytes in a raw row and leave five padding bits, which must not turn
    // up as pixels.
    TBitmap32 bitmap(11, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            bitmap.Pixel(x, y) = (x + y) % 2 ? Color32(0, 0, 0) : Color32(255, 255, 255);
    return bitmap;
}

// The picture as the caller keeps it: a Netpbm file has no alpha, so every pixel becomes opaque.
TBitmap32 Read(const TByteStream& file) { return test::Opaque(ReadPnm(file).Image); }

TEST(PnmReader, ReadsEveryKind)
{
    // The 8-bit truth of the ramps is what netpbm's own "pamdepth 255" gives for them.
    const TBitmap32 ramp = FromRows({{Grey(0), Grey(42), Grey(85), Grey(127), Grey(170), Grey(212), Grey(255)}});
    // A step of a maxval 15 file is 255 / 15 = 17 levels, so these are the samples 0, 2, 5, 7, 10,
    // 12 and 15 scaled without rounding.
    const TBitmap32 ramp15 = FromRows({{Grey(0), Grey(34), Grey(85), Grey(119), Grey(170), Grey(204), Grey(255)}});
    const struct {
        const char* File;
        TBitmap32 Expected;
    } cases[] = {
        {"colors.ppm", Colors()},          // P6
        {"colors-plain.ppm", Colors()},    // P3
        {"colors-1000.ppm", Colors()},     // P6, two bytes a sample, maxval 1000
        {"ramp.pgm", ramp},                // P5, maxval 65535
        {"ramp-plain.pgm", ramp15},        // P2, maxval 15
        {"checker.pbm", Checker()},        // P4, rows padded to a byte
        {"checker-plain.pbm", Checker()},  // P1, digits without separators
        {"comments.pgm", FromRows({{Grey(0), Grey(128), Grey(255)}, {Grey(64), Grey(32), Grey(16)}})},
        // Raw samples that look like whitespace and a comment start right after the header.
        {"comments.ppm", FromRows({{Color32(10, 35, 32), Color32(13, 9, 255)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TDecodedPicture picture = ReadPnm(ReadWholeFile(test::DataFile("pnm/"s + c.File)));
        // The fourth byte of these images is not alpha, as the next check confirms, so it is made
        // opaque before the comparison.
        EXPECT_TRUE(test::SamePixels(test::Opaque(picture.Image), c.Expected));
        EXPECT_FALSE(picture.HasAlphaByte);
        EXPECT_FALSE(picture.TransparentColor);
    }
}

TEST(PnmReader, RawBitmapRowsOfWholeBytesHaveNoPadding)
{
    const TColor32 black = Grey(0), white = Grey(255);
    // A set bit is black and the highest bit is the leftmost pixel: 0xa5 is 10100101, 0x0f is
    // 00001111. A reader that added a padding byte to a full row would run out of data on the
    // second one.
    EXPECT_TRUE(test::SamePixels(Read(AsBytes("P4\n8 2\n\xa5\x0f")),
                                 FromRows({{black, white, black, white, white, black, white, black},
                                           {white, white, white, white, black, black, black, black}})));
}

TEST(PnmReader, ReadsOnlyTheFirstImage)
{
    // The two samples 0x10 and 0x20 complete the first image. What follows is the header of a
    // second one without any pixels, so trying to read it as well could not succeed.
    EXPECT_TRUE(
        test::SamePixels(Read(AsBytes("P5\n2 1\n255\n\x10\x20P6\n3 3\n255\n"s)), FromRows({{Grey(0x10), Grey(0x20)}})));
}

TEST(PnmReader, MalformedFilesFail)
{
    // The magic number decides which format the message names, and an unknown or missing one
    // counts as PPM. Bad headers and samples give the format message, data that runs out gives the
    // read error, and sizes beyond what a bitmap can hold give the allocation message. Among the
    // widths, 2147483648 is one more than a 32-bit int holds and 4294967297 would wrap to 1. In
    // the raw cases the data is one byte short: 2 x 1 pixels at maxval 65535 need 2 * 3 * 2 = 12
    // bytes and get 11.
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {"", FormatError("PPM")},
        {"P7\n1 1\n255\n\0\0\0"s, FormatError("PPM")},
        {"p6\n1 1\n255\n\0\0\0"s, FormatError("PPM")},
        {"P6\n1 1\n", FormatError("PPM")},                             // no maxval
        {"P5\n2 1\n\x10\x20", FormatError("PGM")},                     // raw data where the maxval belongs
        {"P2\n1 1\n0\n0\n", FormatError("PGM")},                       // maxval 0
        {"P2\n1 1\n70000\n0\n", FormatError("PGM")},                   // maxval above 65535
        {"P2\n2 1\n100\n50 101\n", FormatError("PGM")},                // plain sample above maxval
        {"P5\n2 1\n100\n\x32\x65", FormatError("PGM")},                // raw sample above maxval
        {"P6\n1 1\n1000\n\x03\xe8\x03\xe9\0\0"s, FormatError("PPM")},  // 1001 in two bytes
        {"P2\n1 1\n255\n99999999999999999999\n", FormatError("PGM")},
        {"P3\n1 1\n255\n1 2 x\n", FormatError("PPM")},
        {"P1\n3 1\n102\n", FormatError("PBM")},
        {"P2\n2x 1\n255\n0 0\n", FormatError("PGM")},
        {"P6\n0 5\n255\n", FormatError("PPM")},
        {"P6\n5 0\n255\n", FormatError("PPM")},
        {"P6\n-1 5\n255\n", FormatError("PPM")},
        {"P6\n2147483648 1\n255\n", FormatError("PPM")},
        {"P6\n4294967297 1\n255\n", FormatError("PPM")},
        {"P6\n99999999999999999999 1\n255\n", FormatError("PPM")},
        {"P6 # the header ends inside a comment", FormatError("PPM")},
        {"P6\n100000 100000\n255\n", "Can't allocate the DIB handle"},
        {"P1\n100000 100000\n", "Can't allocate the DIB handle"},
        {"P6\n1 1\n255", ReadError("PPM")},
        {"P6\n2 2\n255\n" + std::string(11, 'x'), ReadError("PPM")},
        {"P6\n2 1\n65535\n" + std::string(11, 'x'), ReadError("PPM")},
        {"P5\n3 3\n255\n" + std::string(8, 'x'), ReadError("PGM")},
        {"P4\n9 2\n\xff\x80\xff", ReadError("PBM")},
        {"P3\n2 1\n255\n1 2 3 4 5", ReadError("PPM")},
        {"P3\n10000 10000\n255\n1 2 3\n", ReadError("PPM")},
        {"P2\n2 2\n15\n1 2 3 # the last sample is missing\n", ReadError("PGM")},
        {"P1\n3 2\n101 01", ReadError("PBM")},
    };
    // The matcher wants both the type EImageError and the complete text, so any other exception
    // fails the case too.
    for (const auto& c : cases)
        EXPECT_THAT([&] { ReadPnm(AsBytes(c.File)); }, ThrowsMessage<EImageError>(StrEq(c.Message))) << c.File;
}

std::string Header(char magicDigit, const TBitmap32& raster)
{
    // The s suffix makes this string concatenation; adding a char to a bare literal would move a
    // pointer instead. A 7 x 5 PPM gives "P6\n7 5\n255\n", and the writers must match this spacing
    // exactly.
    return "P"s + magicDigit + "\n" + std::to_string(raster.Width()) + " " + std::to_string(raster.Height()) +
           "\n255\n";
}

// ITU-R BT.601 luma, rounded.
TBitmap32 ToLuma(TBitmap32 bitmap)
{
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
        // The weights add up to 1000, so greys keep their level, and the 500 rounds to nearest:
        // pure red gives (76245 + 500) / 1000 = 76. The bitmap is a by-value copy, so the caller's
        // raster stays as it was.
        const TColor32 color = bitmap.Bits()[i];
        bitmap.Bits()[i] =
            Grey(std::uint8_t((299 * RedOf(color) + 587 * GreenOf(color) + 114 * BlueOf(color) + 500) / 1000));
    }
    return bitmap;
}

// Expected models what each format loses: PPM drops the alpha, PGM also reduces the colours to one
// grey sample. A new writer needs a row here to be covered by the loops below.
const struct {
    TWriterFactory NewWriter;
    char MagicDigit;
    int BytesPerPixel;
    TBitmap32 (*Expected)(TBitmap32 written);  // what reading the file back gives
} kWriters[] = {{NewPpmWriter, '6', 3, test::Opaque}, {NewPgmWriter, '5', 1, ToLuma}};

TEST(NetpbmWriters, RoundTripOddSizes)
{
    for (const auto& writer : kWriters)
        for (const auto& [width, height] : {std::pair{1, 1}, {7, 5}, {3, 13}}) {
            SCOPED_TRACE(testing::Message() << "P" << writer.MagicDigit << " " << width << "x" << height);
            const TBitmap32 raster = test::PatternBitmap(width, height);
            const TByteStream bytes = test::EncodeWith(writer.NewWriter, raster);
            const std::string header = Header(writer.MagicDigit, raster);
            // There is no padding between rows, so a 7 x 5 PPM is 11 header bytes plus 3 * 35, 116
            // in all. This has to be an ASSERT: the next check slices the header off the front and
            // would run past the end of a shorter stream.
            ASSERT_EQ(bytes.size(), header.size() + std::size_t(writer.BytesPerPixel) * raster.PixelCount());
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size())), header);
            EXPECT_TRUE(test::SamePixels(Read(bytes), writer.Expected(raster)));
        }
}

TEST(PgmWriter, WritesRoundedLuma)
{
    // Green is the case that needs rounding: 587 * 255 / 1000 is 149.685, which truncation would
    // make 149. The last pixel, (1, 1, 1), would fall to 0 if each weighted channel were truncated
    // before the sum.
    const TBitmap32 primaries = FromRows({{Color32(255, 255, 255), Color32(255, 0, 0), Color32(0, 255, 0),
                                           Color32(0, 0, 255), Color32(0, 0, 0), Color32(1, 1, 1)}});
    EXPECT_TRUE(test::SamePixels(Read(test::EncodeWith(NewPgmWriter, primaries)),
                                 FromRows({{Grey(255), Grey(76), Grey(150), Grey(29), Grey(0), Grey(1)}})));
}

TEST(NetpbmWriters, EncodeRepeatably)
{
    for (const auto& writer : kWriters)
        test::ExpectRepeatableEncoding(writer.NewWriter, test::PatternBitmap(17, 9));
}

TEST(NetpbmWriters, RefuseAnEmptyRaster)
{
    // The refusal comes from AssignRaster, before anything is encoded, and either side being zero
    // is enough.
    for (const auto& writer : kWriters)
        for (const TBitmap32& empty : {TBitmap32(0, 3), TBitmap32(3, 0)})
            EXPECT_THAT([&] { writer.NewWriter()->AssignRaster(empty); },
                        ThrowsMessage<EImageError>(HasSubstr("zero width or height")));
}

// The numbers of netpbm's plain form of a file: width, height, maxval, then every sample.
std::vector<int> NetpbmPlainNumbers(const std::string& path)
{
    // The path is quoted because the command goes through a shell.
    const test::TToolRun run = test::RunTool("/usr/bin/pnmtoplainpnm " + test::ShellQuoted(path) + " 2>/dev/null");
    // An empty list cannot equal the expected numbers, which start with the width, the height and
    // 255, so a failed run fails the caller's comparison.
    if (run.ExitStatus != 0)
        return {};
    std::istringstream text(std::string(run.Output.begin(), run.Output.end()));
    std::string magic;
    // The magic number has to be taken off as text first; its letter would stop the number loop at
    // once.
    text >> magic;
    std::vector<int> numbers;
    for (int number; text >> number;)
        numbers.push_back(number);
    return numbers;
}

TEST(NetpbmWriters, NetpbmReadsTheOutput)
{
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE(test::ToolInstalled("/usr/bin/pnmtoplainpnm", "netpbm"));
    test::TTempDir folder;
    const TBitmap32 raster = test::PatternBitmap(5, 3);
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.MagicDigit);
        // Both writers use the same name, so the second one overwrites the first one's file.
        const std::string path = folder.File("out.pnm");
        const std::unique_ptr<TGraphic> graphic = writer.NewWriter();
        graphic->AssignRaster(raster);
        graphic->EncodeToFile(path);

        // For the 5 x 3 raster this grows to 3 + 15 numbers for PGM and 3 + 45 for PPM, in the
        // order the file stores the samples.
        std::vector<int> expected = {raster.Width(), raster.Height(), 255};
        const TBitmap32 pixels = writer.Expected(raster);
        for (std::size_t i = 0; i < pixels.PixelCount(); ++i) {
            const TColor32 pixel = pixels.Bits()[i];
            if (writer.BytesPerPixel == 1)
                expected.push_back(RedOf(pixel));
            else
                expected.insert(expected.end(), {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)});
        }
        EXPECT_EQ(NetpbmPlainNumbers(path), expected);
    }
}

}  // namespace
}  // namespace licytex
