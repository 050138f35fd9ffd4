/*
 * Checks that ReadSgi answers damaged files with a fixed message, and that it accepts a line that
 * ends early. Fixtures are loaded whole, then cut short, patched at known header or table offsets,
 * or corrupted, and the error text is compared with the constants below. The early-ending line is
 * judged by its pixels instead, against a reference picture.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using test::PatchedBigEndian;
using test::ReadError;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected SGI image format.";
constexpr char kColorFormat[] = "Invalid color format in SGI file.";
constexpr char kTruncated[] = "Stream read error in SGI file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";
constexpr std::size_t kHeaderSize = 512;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("sgi/" + name)); }

TEST(SgiReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(
        ReadSgi, "sgi",
        {"rgb.sgi", "rgba_rle.sgi", "grey_rle.sgi", "rgb16.sgi", "deep16_rle.sgi", "grey_alpha_rle.sgi", "row.sgi"},
        kTruncated);
}

TEST(SgiReader, RejectsBadHeadersAndLineTables)
{
    const TByteStream rgb = Fixture("rgb.sgi");
    const TByteStream rle = Fixture("rgb_rle.sgi");
    // An RLE file has a table of 4-byte line starts after the header, then an equal table of line
    // lengths. With 15 lines the lengths begin at 512 + 60 = 572.
    constexpr std::size_t kLengthTable = kHeaderSize + 4 * 15;  // 5 rows of 3 channels
    // Takes the low 16 bits of the first big-endian line start, which is enough only while that
    // line begins below byte 65536.
    const std::size_t firstLine = std::size_t(rle[kHeaderSize + 2]) << 8 | rle[kHeaderSize + 3];
    // A 4-byte patch at offset 6 sets width and height together. The 4000 x 4000 size is tried on
    // both storage kinds because different data runs out: samples in the plain file, the tables
    // themselves in the RLE one. In the last two cases the control byte asks for a run of 127
    // (0x7F) or 14 literal bytes (0x8E, high bit set).
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"bad magic", PatchedBigEndian(rgb, 0, 475, 2), kInvalid},
        {"unknown storage", PatchedBigEndian(rgb, 2, 2, 1), kInvalid},
        {"dimension 0", PatchedBigEndian(rgb, 4, 0, 2), kInvalid},
        {"dimension 4", PatchedBigEndian(rgb, 4, 4, 2), kInvalid},
        {"zero width", PatchedBigEndian(rgb, 6, 0, 2), kInvalid},
        {"zero height", PatchedBigEndian(rle, 8, 0, 2), kInvalid},
        {"no bytes a sample", PatchedBigEndian(rgb, 3, 0, 1), kColorFormat},
        {"3 bytes a sample", PatchedBigEndian(rgb, 3, 3, 1), kColorFormat},
        {"no channels", PatchedBigEndian(rgb, 10, 0, 2), kColorFormat},
        {"five channels", PatchedBigEndian(rle, 10, 5, 2), kColorFormat},
        {"colour-mapped", PatchedBigEndian(rgb, 104, 3, 4), kColorFormat},
        {"65535 x 65535", PatchedBigEndian(rgb, 6, 0xFFFFFFFF, 4), kTooLarge},
        {"4000 x 4000 in a small file", PatchedBigEndian(rgb, 6, 4000u << 16 | 4000, 4), kTruncated},
        {"4000 x 4000 tables in a small file", PatchedBigEndian(rle, 6, 4000u << 16 | 4000, 4), kTruncated},
        {"a line past the end", PatchedBigEndian(rle, kHeaderSize, 0xFFFFFF00, 4), kTruncated},
        {"a line length past the end", PatchedBigEndian(rle, kLengthTable, 0x10000, 4), kTruncated},
        {"a run past the row", PatchedBigEndian(rle, firstLine, 0x7F, 1), kInvalid},
        {"a literal past the row", PatchedBigEndian(rle, firstLine, 0x8E, 1), kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadSgi, c.File), c.Message) << c.Fault;
}

// A zero count ends a line early; the samples it leaves out are black.
TEST(SgiReader, EndsALineAtItsZeroCount)
{
    TByteStream file = Fixture("grey_rle.sgi");
    const std::size_t firstLine = std::size_t(file[kHeaderSize + 2]) << 8 | file[kHeaderSize + 3];
    // The line's first control byte becomes the end mark, so none of its samples are stored.
    file[firstLine] = 0;
    const TBitmap32 decoded = test::BitmapRaster(ReadSgi(file));
    const TBitmap32 reference = test::ReadNetpbm(ReadWholeFile(test::DataFile("bmp/grey.ppm")));
    TBitmap32 expected = reference;
    // SGI stores lines bottom up, so the first line in the file is the last row of the bitmap.
    for (int x = 0; x < expected.Width(); ++x)
        expected.Pixel(x, expected.Height() - 1) = Color32(0, 0, 0);
    EXPECT_TRUE(test::SamePixels(decoded, expected));
}

TEST(SgiReader, EndsOnAnyCorruption)
{
    for (const char* fixture :
         {"sgi/rgb_rle.sgi", "sgi/rgba.sgi", "sgi/deep16_rle.sgi", "sgi/grey_alpha_rle.sgi", "sgi/shared_lines.sgi"})
        test::ExpectEndsOnAnyCorruption(ReadSgi, "SGI", fixture);
}

}  // namespace
}  // namespace licytex
