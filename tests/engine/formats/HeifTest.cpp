// HEIC and AVIF pictures, both read through libheif: compared with the command-line decoders of libheif and libavif.
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/FixtureChecks.h"
#include "support/ImageMagick.h"
#include "support/PixelsWithin.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>

namespace licytex {
namespace {

using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kHeifConvert[] = "/usr/bin/heif-convert";
constexpr char kAvifdec[] = "/usr/bin/avifdec";

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile(name)); }

struct TReferenceDecoder {
    const char* Tool;
    const char* Package;
    const char* Options;  // before the input file
};

const TReferenceDecoder kHeifConvertTool{kHeifConvert, "libheif-examples", ""};
const TReferenceDecoder kAvifdecTool{kAvifdec, "libavif-bin", ""};
// libheif 1.15 brings 4:2:0 chroma to full size by repeating each sample, which avifdec does when told so.
const TReferenceDecoder kAvifdecNearestTool{kAvifdec, "libavif-bin", "-u nearest "};

// The picture the tool writes as PNG, read back by ImageMagick (16-bit samples rounded to 8 bits).
TBitmap32 DecodedBy(const TReferenceDecoder& decoder, const std::string& path)
{
    const test::TTempDir folder;
    const std::string png = folder.File("reference.png");
    const test::TToolRun run = test::RunTool(std::string(decoder.Tool) + " " + decoder.Options +
                                             test::ShellQuoted(path) + " " + test::ShellQuoted(png) + " >/dev/null");
    EXPECT_EQ(run.ExitStatus, 0) << decoder.Tool;
    return test::DecodeWithImageMagick(png);
}

TEST(HeifReader, DecodesLikeTheLibrariesOwnDecoders)
{
    // heif-convert goes through libheif as the reader does, but gives a 10-bit picture 16-bit samples, which round to
    // 8 bits up to a step apart from libheif's own 8 bits; libavif converts to RGB its own way, rounding some samples
    // a step apart.
    const struct {
        const char* File;
        const TReferenceDecoder& Decoder;
        bool HasAlpha;
        int Tolerance;
    } cases[] = {
        {"heic/photo.heic", kHeifConvertTool, false, 0}, {"heic/alpha.heic", kHeifConvertTool, true, 0},
        {"heic/deep.heic", kHeifConvertTool, false, 1},  {"heic/turned.heic", kHeifConvertTool, false, 0},
        {"avif/photo.avif", kAvifdecTool, false, 1},     {"avif/photo420.avif", kAvifdecNearestTool, false, 1},
        {"avif/alpha.avif", kAvifdecTool, true, 1},      {"avif/deep.avif", kAvifdecTool, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(test::ToolInstalled(c.Decoder.Tool, c.Decoder.Package));
        TDecodedPicture decoded = ReadHeif(Fixture(c.File));
        EXPECT_EQ(decoded.HasAlphaByte, c.HasAlpha);
        const TBitmap32 reference = DecodedBy(c.Decoder, test::DataFile(c.File));
        EXPECT_TRUE(test::PixelsWithin(test::BitmapRaster(std::move(decoded)), reference, c.Tolerance));
    }
}

TEST(HeifReader, AppliesTheFilesTransformations)
{
    // A quarter turn and a mirror make the 43 × 29 picture 29 × 43, with the photo's own pixels.
    const TBitmap32 photo = ReadHeif(Fixture("heic/photo.heic")).Image;
    const TBitmap32 turned = ReadHeif(Fixture("heic/turned.heic")).Image;
    ASSERT_EQ(turned.Width(), photo.Height());
    ASSERT_EQ(turned.Height(), photo.Width());
    std::multiset<TColor32> photoColors(photo.Bits(), photo.Bits() + photo.PixelCount());
    std::multiset<TColor32> turnedColors(turned.Bits(), turned.Bits() + turned.PixelCount());
    EXPECT_EQ(turnedColors, photoColors);
}

TEST(HeifReader, AlphaIsKeptAsTheFileHoldsIt)
{
    // The fixture's alpha falls from opaque at the top row to transparent at the bottom one.
    for (const char* name : {"heic/alpha.heic", "avif/alpha.avif"}) {
        SCOPED_TRACE(name);
        const TBitmap32 picture = ReadHeif(Fixture(name)).Image;
        EXPECT_GE(AlphaOf(picture.Pixel(20, 0)), 250);
        EXPECT_LE(AlphaOf(picture.Pixel(20, picture.Height() - 1)), 5);
    }
}

// The picture with the pixels under three quarters of full opacity cleared.
TBitmap32 MostlyOpaquePart(TBitmap32 picture)
{
    for (std::size_t i = 0; i < picture.PixelCount(); ++i)
        if (AlphaOf(picture.Bits()[i]) < 192)
            picture.Bits()[i] = 0;
    return picture;
}

TEST(HeifReader, ColoursStoredPremultipliedComeOutStraight)
{
    // Both files of one picture: its colours as they are, and multiplied by its alpha. heif-enc's lossless coding
    // still moves samples by a step, which dividing by the alpha enlarges: where that is at least three quarters,
    // the colours come back within three steps.
    const TBitmap32 straight = ReadHeif(Fixture("heic/straight.heic")).Image;
    const TBitmap32 premultiplied = ReadHeif(Fixture("heic/premultiplied.heic")).Image;
    EXPECT_TRUE(test::PixelsWithin(MostlyOpaquePart(premultiplied), MostlyOpaquePart(straight), 3));
}

TEST(HeifReader, EveryTruncationFailsWithLibheifsMessage)
{
    for (const char* name : {"heic/photo.heic", "avif/photo.avif"}) {
        const TByteStream whole = Fixture(name);
        for (std::size_t length = 0; length < whole.size(); ++length)
            EXPECT_THAT([&] { ReadHeif(std::span(whole).first(length)); },
                        ThrowsMessage<EImageError>(StartsWith("HEIF error: ")))
                << name << " cut to " << length;
    }
}

// The file's coded data, after the header of its media data box, all zero bytes.
TByteStream WithZeroData(TByteStream file)
{
    const std::string mdat = "mdat";
    const auto box = std::search(file.begin(), file.end(), mdat.begin(), mdat.end());
    std::fill(box + std::ptrdiff_t(mdat.size()), file.end(), 0);
    return file;
}

TEST(HeifReader, MalformedFilesFailWithLibheifsMessage)
{
    const std::string png = "\x89PNG\r\n\x1A\n";
    const TByteStream photo = Fixture("heic/photo.heic");
    const struct {
        const char* Name;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"empty file", {}, "HEIF error: Invalid input: No 'ftyp' box"},
        {"a PNG", TByteStream(png.begin(), png.end()), "HEIF error: Invalid input: No 'ftyp' box"},
        {"only the file type box", TByteStream(photo.begin(), photo.begin() + 24),
         "HEIF error: Invalid input: No 'meta' box"},
        {"coded data cut short", TByteStream(photo.begin(), photo.end() - 1),
         "HEIF error: Invalid input: Unexpected end of file: Extent in iloc box references data outside of file bounds "
         "(points to file position 461)"},
        {"HEVC data of zeros", WithZeroData(photo), "HEIF error: Decoder plugin generated an error: Unspecified"},
        {"AV1 data of zeros", WithZeroData(Fixture("avif/photo.avif")),
         "HEIF error: Decoder plugin generated an error: Unspecified"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { ReadHeif(c.File); }, ThrowsMessage<EImageError>(StrEq(c.Message))) << c.Name;
}

TEST(HeifReader, EndsCleanlyOnAnyCorruption)
{
    for (const char* name : {"heic/photo.heic", "avif/photo.avif"})
        test::ExpectEndsOnAnyCorruption(ReadHeif, "HEIF", name);
}

}  // namespace
}  // namespace licytex
