#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/FixtureChecks.h"
#include "support/ImageMagick.h"
#include "support/Netpbm.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "support/TiffFields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <ostream>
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

constexpr char kPamdepth[] = "/usr/bin/pamdepth";
constexpr char kTiff2rgba[] = "/usr/bin/tiff2rgba";

std::string FixturePath(const std::string& name) { return test::DataFile("tiff/" + name); }
TByteStream Fixture(const std::string& name) { return ReadWholeFile(FixturePath(name)); }

// ImageMagick decodes at 16 bits per sample and netpbm rounds to 8, so deep samples are reduced as round(v / 257).
// ImageMagick leaves the Orientation field to -auto-orient.
TBitmap32 DecodeWithImageMagick(const std::string& path, const std::string& options = "")
{
    const test::TToolRun run =
        test::RunTool(std::string(test::kConvert) + " " + test::ShellQuoted(path) + options +
                      " -depth 16 -type TrueColorAlpha pam:- 2>/dev/null | " + kPamdepth + " 255 2>/dev/null");
    return run.ExitStatus == 0 ? test::ReadNetpbm(run.Output) : TBitmap32();
}

// libtiff's own conversion to RGB: the reference where it and ImageMagick legitimately differ (16-bit grey and
// colour maps keep their high byte, CMYK is inverted ink times inverted black, orientation is applied).
TBitmap32 DecodeWithTiff2rgba(const std::string& path)
{
    const test::TTempDir folder;
    const std::string converted = folder.File("rgb.tif");
    const test::TToolRun run = test::RunTool(std::string(kTiff2rgba) + " -n -c none " + test::ShellQuoted(path) + " " +
                                             test::ShellQuoted(converted) + " 2>/dev/null");
    return run.ExitStatus == 0 ? DecodeWithImageMagick(converted) : TBitmap32();
}

enum class TReference { ImageMagick, ImageMagickUpright, Tiff2rgba };

TBitmap32 DecodeWith(TReference reference, const std::string& path)
{
    switch (reference) {
    case TReference::ImageMagick:
        return DecodeWithImageMagick(path);
    case TReference::ImageMagickUpright:
        return DecodeWithImageMagick(path, " -auto-orient");
    case TReference::Tiff2rgba:
        return DecodeWithTiff2rgba(path);
    }
    return {};
}

struct TTiffCase {
    const char* File;
    TReference Reference;
    bool HasAlphaByte;
    const char* ReferenceFile = nullptr;  // when not the file itself
};

void PrintTo(const TTiffCase& param, std::ostream* out) { *out << param.File; }

std::string TiffCaseName(const testing::TestParamInfo<TTiffCase>& info)
{
    std::string name = info.param.File;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class TiffReaderFixture : public testing::TestWithParam<TTiffCase> {};

TEST_P(TiffReaderFixture, DecodesLikeAnIndependentReader)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    ASSERT_TRUE(test::ToolInstalled(kPamdepth, "netpbm"));
    ASSERT_TRUE(test::ToolInstalled(kTiff2rgba, "libtiff-tools"));
    const TTiffCase& param = GetParam();
    const std::string reference = FixturePath(param.ReferenceFile ? param.ReferenceFile : param.File);
    const TBitmap32 expected = DecodeWith(param.Reference, reference);
    ASSERT_FALSE(expected.Empty());
    test::ExpectDecodesTo(ReadTiff, Fixture(param.File), expected, param.HasAlphaByte);
}

// How each fixture was made is in tests/data/tiff/README.md.
const TTiffCase kTiffCases[] = {
    TTiffCase{"rgb8.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-bigendian.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-packbits.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-deflate.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-old-deflate.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-jpeg.tif", TReference::Tiff2rgba, false},
    TTiffCase{"rgb8-separate.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-tiles.tif", TReference::ImageMagick, false},
    TTiffCase{"rgb8-bottom-left.tif", TReference::Tiff2rgba, false},
    TTiffCase{"rgb8-orientation-2.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-3.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-4.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-5.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-6.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-7.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb8-orientation-8.tif", TReference::ImageMagickUpright, false},
    TTiffCase{"rgb16.tif", TReference::ImageMagick, false},
    TTiffCase{"rgba8.tif", TReference::ImageMagick, true},
    TTiffCase{"rgba8-associated.tif", TReference::ImageMagick, true},
    TTiffCase{"rgba16.tif", TReference::ImageMagick, true},
    TTiffCase{"cmyk8.tif", TReference::Tiff2rgba, false},
    TTiffCase{"ycbcr.tif", TReference::Tiff2rgba, false},
    TTiffCase{"grey2.tif", TReference::ImageMagick, false},
    TTiffCase{"grey4.tif", TReference::ImageMagick, false},
    TTiffCase{"grey8.tif", TReference::ImageMagick, false},
    TTiffCase{"grey8-min-is-white.tif", TReference::ImageMagick, false},
    TTiffCase{"grey16.tif", TReference::Tiff2rgba, false},
    TTiffCase{"palette1.tif", TReference::Tiff2rgba, false},
    TTiffCase{"palette2.tif", TReference::Tiff2rgba, false},
    TTiffCase{"palette4.tif", TReference::Tiff2rgba, false},
    TTiffCase{"palette8.tif", TReference::ImageMagick, false},
    TTiffCase{"bilevel.tif", TReference::ImageMagick, false},
    TTiffCase{"mh.tif", TReference::ImageMagick, false},
    TTiffCase{"mh-word.tif", TReference::ImageMagick, false},
    TTiffCase{"g3-1d.tif", TReference::ImageMagick, false},
    TTiffCase{"g3-2d.tif", TReference::ImageMagick, false},
    TTiffCase{"page.fax", TReference::ImageMagick, false},
    TTiffCase{"thunderscan.tif", TReference::ImageMagick, false},
    TTiffCase{"two-pages.tif", TReference::ImageMagick, false, "rgb8.tif"},
};

INSTANTIATE_TEST_SUITE_P(Tiff, TiffReaderFixture, testing::ValuesIn(kTiffCases), TiffCaseName);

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
    const TByteStream rgb8 = Fixture("rgb8.tif");
    const std::size_t directory = FirstDirectory(rgb8);
    const std::string gif = "GIF89a, not a TIFF";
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
    EXPECT_EQ(
        ReadError(ReadTiff, WithFields("rgb8.tif", {{TIFFTAG_IMAGEWIDTH, 100000}, {TIFFTAG_IMAGELENGTH, 100000}})),
        kTooLarge);
    // 16384 × 16384 fits the raster, but its one deflated strip would make libtiff take 1.5 GB at once.
    const TByteStream oneHugeStrip = WithFields(
        "rgb16.tif", {{TIFFTAG_IMAGEWIDTH, 16384}, {TIFFTAG_IMAGELENGTH, 16384}, {TIFFTAG_ROWSPERSTRIP, 16384}});
    EXPECT_EQ(ReadError(ReadTiff, oneHugeStrip), kTooLarge);
}

TEST(TiffReader, AnOrientationOutsideOneToEightReadsAsStored)
{
    const TBitmap32 stored = ReadTiff(Fixture("rgb8.tif")).Image;
    const TByteStream oriented = Fixture("rgb8-orientation-6.tif");
    for (const std::uint16_t value : {0, 9, 0xFFFF}) {
        const TByteStream file = test::Patched(oriented, test::EntryOf(oriented, TIFFTAG_ORIENTATION) + 8, value, 2);
        EXPECT_TRUE(SamePixels(ReadTiff(file).Image, stored)) << value;
    }
}

TEST(TiffReader, IgnoresExtraSamplesThatAreNotAlpha)
{
    TDecodedPicture decoded = ReadTiff(WithField("rgba8.tif", TIFFTAG_EXTRASAMPLES, EXTRASAMPLE_UNSPECIFIED));
    EXPECT_FALSE(decoded.HasAlphaByte);
    EXPECT_TRUE(SamePixels(test::BitmapRaster(std::move(decoded)),
                           test::Opaque(DecodeWithImageMagick(FixturePath("rgba8.tif")))));
}

TEST(TiffReader, EndsOnAnyCorruptionWithoutPrinting)
{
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
                ASSERT_TRUE(error.empty() || error == kInvalid || error == kTruncated || error == kBadColors ||
                            error == kRefusedCompression || error == kTooLarge)
                    << name << " @" << offset << ": " << error;
            }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace licytex
