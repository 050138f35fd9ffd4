/*
 * Checks which TIFF files ReadTiff refuses, with which message, and how it treats odd but harmless
 * tags. Fixtures are loaded whole and then given new tag values or raw bytes in memory, so one
 * good file serves many cases. The refusals cover compression, truncation, headers and sizes; the
 * accepted cases compare pixels with an intact picture. The last test flips bytes throughout ten
 * files and allows only success or a known message, with nothing printed.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/Netpbm.h"
#include "support/TestData.h"
#include "support/TiffFields.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tiffio.h>
#include <utility>

namespace licytex {
namespace {

using test::FirstDirectory;
using test::ReadError;
using test::SamePixels;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected TIF/TIFF image format.";
constexpr char kTruncated[] = "Stream read error in TIF/TIFF file.";
constexpr char kBadColors[] = "Invalid color format in TIF/TIFF file.";
constexpr char kRefusedCompression[] = "Cannot load image. The compression scheme is not supported for TIF/TIFF files.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("tiff/" + name)); }

// Changes several tags in one go, for cases where a single changed tag would run into a different
// refusal.
TByteStream WithFields(const std::string& name, std::initializer_list<test::TTiffField> fields)
{
    return test::WithTiffFields(Fixture(name), fields);
}

TByteStream WithField(const std::string& name, std::uint16_t tag, std::uint32_t value)
{
    return WithFields(name, {{tag, value}});
}

TEST(TiffReader, RefusesEveryCompressionOutsideTheReadableSet)
{
    // These files really use the refused schemes. The loop after it changes only the tag of a
    // plain file, so the refusal there has to come from the scheme number; 12345 stands for a
    // number that names no scheme.
    for (const char* name : {"lzw.tif", "g4.tif", "zstd.tif"})
        EXPECT_EQ(ReadError(ReadTiff, Fixture(name)), kRefusedCompression) << name;
    for (const std::uint32_t scheme : {COMPRESSION_CCITTFAX4, COMPRESSION_LZW, COMPRESSION_OJPEG, COMPRESSION_LZMA,
                                       COMPRESSION_ZSTD, COMPRESSION_JP2000, COMPRESSION_NEXT, 12345})
        EXPECT_EQ(ReadError(ReadTiff, WithField("rgb8.tif", TIFFTAG_COMPRESSION, scheme)), kRefusedCompression)
            << "compression " << scheme;
}

TEST(TiffReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadTiff, "tiff",
                                       {"rgb8.tif", "rgb8-bigendian.tif", "rgb8-tiles.tif", "rgb8-jpeg.tif",
                                        "palette4.tif", "rgba16.tif", "g3-2d.tif", "page.fax", "mh-word.tif",
                                        "thunderscan.tif"},
                                       kTruncated);
}

TEST(TiffReader, RejectsBadHeaders)
{
    // Raw patches are used where the damage lies outside a tag's value: the byte order mark at 0,
    // the magic number at 2, the directory offset at 4 and the entry count that opens the
    // directory.
    const TByteStream rgb8 = Fixture("rgb8.tif");
    const std::size_t directory = FirstDirectory(rgb8);
    const std::string gif = "GIF89a, not a TIFF";
    // A patched tag may hold a value or an offset. Three BitsPerSample numbers do not fit in the
    // entry's 4 bytes, so in the RGB file 0xFFFFFF00 becomes a position past the end, while in the
    // one-sample grey file the 3 is the depth itself. The expected message shows which check has
    // to answer: missing data is a read error, and a layout that cannot be turned into colours is
    // a colour format error.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"another format", TByteStream(gif.begin(), gif.end()), kInvalid},
        {"unknown byte order", test::Patched(rgb8, 0, 'X' | 'X' << 8, 2), kInvalid},
        {"BigTIFF", test::Patched(rgb8, 2, 43, 2), kInvalid},
        {"wrong magic number", test::Patched(rgb8, 2, 0, 2), kInvalid},
        {"directory past the end", test::Patched(rgb8, 4, rgb8.size(), 4), kTruncated},
        {"more entries than the file holds", test::Patched(rgb8, directory, 0xFFFF, 2), kTruncated},
        {"values past the end", WithField("rgb8.tif", TIFFTAG_BITSPERSAMPLE, 0xFFFFFF00), kTruncated},
        {"strip past the end", WithField("rgb8.tif", TIFFTAG_STRIPOFFSETS, 0x10000), kTruncated},
        {"strip longer than the file", WithField("g3-2d.tif", TIFFTAG_STRIPBYTECOUNTS, 0x10000), kTruncated},
        {"more pixels than raw data", WithField("rgb8.tif", TIFFTAG_IMAGEWIDTH, 100000), kTruncated},
        {"zero width", WithField("rgb8.tif", TIFFTAG_IMAGEWIDTH, 0), kInvalid},
        {"zero height", WithField("rgb8.tif", TIFFTAG_IMAGELENGTH, 0), kInvalid},
        {"raw data said to be deflated", WithField("rgb8.tif", TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE),
         kInvalid},
        {"3-bit grey", WithField("grey8.tif", TIFFTAG_BITSPERSAMPLE, 3), kBadColors},
        {"CMYK with three samples", WithField("rgb8.tif", TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED), kBadColors},
        {"LogL without SGI compression", WithField("grey8.tif", TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_LOGL), kBadColors},
        {"unknown photometric", WithField("rgb8.tif", TIFFTAG_PHOTOMETRIC, 99), kBadColors},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadTiff, c.File), c.Message) << c.Fault;
}

TEST(TiffReader, RefusesAbsurdSizesBeforeAllocating)
{
    // Both sides are changed together, since a width of 100000 alone is reported as missing data
    // in the test above.
    EXPECT_EQ(
        ReadError(ReadTiff, WithFields("rgb8.tif", {{TIFFTAG_IMAGEWIDTH, 100000}, {TIFFTAG_IMAGELENGTH, 100000}})),
        kTooLarge);
    // 16384 × 16384 fits the raster, but its one deflated strip would make libtiff take 1.5 GB at once.
    const TByteStream oneHugeStrip = WithFields(
        "rgb16.tif", {{TIFFTAG_IMAGEWIDTH, 16384}, {TIFFTAG_IMAGELENGTH, 16384}, {TIFFTAG_ROWSPERSTRIP, 16384}});
    // 16384 × 16384 pixels of three 16-bit samples take 6 bytes each, 1,610,612,736 bytes in all.
    // RowsPerStrip equals the height, which is what puts them in a single strip.
    EXPECT_EQ(ReadError(ReadTiff, oneHugeStrip), kTooLarge);
}

TEST(TiffReader, AnOrientationOutsideOneToEightReadsAsStored)
{
    const TBitmap32 stored = ReadTiff(Fixture("rgb8.tif")).Image;
    const TByteStream oriented = Fixture("rgb8-orientation-6.tif");
    // 0 and 9 lie just outside the valid range, and 0xFFFF is the largest value the 16-bit field
    // can hold.
    for (const std::uint16_t value : {0, 9, 0xFFFF}) {
        // A directory entry is 12 bytes: tag, type, count, then the value at offset 8. Orientation
        // is a 16-bit number, so two bytes are replaced.
        const TByteStream file = test::Patched(oriented, test::EntryOf(oriented, TIFFTAG_ORIENTATION) + 8, value, 2);
        EXPECT_TRUE(SamePixels(ReadTiff(file).Image, stored)) << value;
    }
}

TEST(TiffReader, IgnoresExtraSamplesThatAreNotAlpha)
{
    // The file still has four samples a pixel; only the meaning of the fourth changes. The colours
    // must therefore match the reference with its alpha made opaque.
    TDecodedPicture decoded = ReadTiff(WithField("rgba8.tif", TIFFTAG_EXTRASAMPLES, EXTRASAMPLE_UNSPECIFIED));
    // Has to be checked before decoded is moved from below.
    EXPECT_FALSE(decoded.HasAlphaByte);
    EXPECT_TRUE(
        SamePixels(test::BitmapRaster(std::move(decoded)), test::Opaque(test::ReadNetpbm(Fixture("rgba8.pam")))));
}

TEST(TiffReader, EndsOnAnyCorruptionWithoutPrinting)
{
    // libtiff prints its errors and warnings to stderr by default, so capturing starts before the
    // first read.
    testing::internal::CaptureStderr();
    for (const char* name :
         {"rgb8-packbits.tif", "rgb8-deflate.tif", "rgb8-jpeg.tif", "rgb8-tiles.tif", "rgba8-associated.tif",
          "palette2.tif", "g3-2d.tif", "page.fax", "mh.tif", "thunderscan.tif"}) {
        const TByteStream file = Fixture(name);
        for (std::size_t offset = 0; offset < file.size(); ++offset)
            for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                TByteStream bytes = file;
                bytes[offset] ^= flip;
                const std::string error = ReadError(ReadTiff, bytes);
                // An empty string means the damaged file was still read, which is fine: a flipped
                // bit in pixel data may only change a colour.
                ASSERT_TRUE(error.empty() || error == kInvalid || error == kTruncated || error == kBadColors ||
                            error == kRefusedCompression || error == kTooLarge)
                    << name << " @" << offset << ": " << error;
            }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace licytex
