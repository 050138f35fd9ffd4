#include "engine/formats/Jpeg.h"
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/Netpbm.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <string>
#include <utility>
#include <vector>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kCjpeg[] = "/usr/bin/cjpeg";
constexpr char kDjpeg[] = "/usr/bin/djpeg";
constexpr char kToolsPackage[] = "libjpeg-turbo-progs";

std::string FixturePath(const std::string& name) { return test::DataFile("jpeg/" + name); }

TByteStream Fixture(const std::string& name) { return ReadWholeFile(FixturePath(name)); }

std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

// Baseline frame header: FF C0, length, precision, then height and width (big-endian).
void SetFrameSize(TByteStream& jpeg, int width, int height)
{
    const std::uint8_t marker[] = {0xFF, 0xC0};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
    ASSERT_LT(frame + 9, jpeg.end());
    frame[5] = std::uint8_t(height >> 8);
    frame[6] = std::uint8_t(height);
    frame[7] = std::uint8_t(width >> 8);
    frame[8] = std::uint8_t(width);
}

TEST(JpegWriter, WritesTheBytesCjpegWrites)
{
    // cjpeg reads RGB from the PPM while the writer hands libjpeg B,G,R,X rows; the pattern's random alpha
    // bytes must vanish without touching the colours.
    ASSERT_TRUE(test::ToolInstalled(kCjpeg, kToolsPackage));
    const test::TTempDir folder;
    const std::pair<const char*, TBitmap32> pictures[] = {
        {"1x1", test::PatternBitmap(1, 1)},
        {"17x9", test::PatternBitmap(17, 9, 2)},
        {"64x48", test::PatternBitmap(64, 48, 3)},
        {"photo", ReadJpeg(Fixture("baseline-444.jpg")).Image},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const std::string ppm = folder.File(std::string(name) + ".ppm");
        WriteFileReplacing(ppm, test::PpmOf(picture));
        const test::TToolRun cjpeg =
            test::RunTool(std::string(kCjpeg) + " -quality 90 -dct float -baseline " + test::ShellQuoted(ppm));
        ASSERT_EQ(cjpeg.ExitStatus, 0);
        const TByteStream ours = test::EncodeWith(NewJpegWriter, picture);
        ASSERT_EQ(ours.size(), cjpeg.Output.size());
        EXPECT_TRUE(ours == cjpeg.Output);
    }
}

// The coding a search under a budget asks for: cjpeg's file at that quality with progressive scans.
TEST(JpegWriter, CodesAQualityProgressivelyAsCjpegDoes)
{
    ASSERT_TRUE(test::ToolInstalled(kCjpeg, kToolsPackage));
    const test::TTempDir folder;
    const TBitmap32 photo = ReadJpeg(Fixture("baseline-444.jpg")).Image;
    const std::string ppm = folder.File("photo.ppm");
    WriteFileReplacing(ppm, test::PpmOf(photo));
    const TJpegCoding codings[] = {{40, true}, {71, true}, {95, true}, {71, false}};
    for (const TJpegCoding coding : codings) {
        SCOPED_TRACE(std::to_string(coding.Quality) + (coding.Progressive ? " progressive" : " baseline"));
        const test::TToolRun cjpeg =
            test::RunTool(std::string(kCjpeg) + " -quality " + std::to_string(coding.Quality) + " -dct float " +
                          (coding.Progressive ? "-progressive -optimize " : "-baseline ") + test::ShellQuoted(ppm));
        ASSERT_EQ(cjpeg.ExitStatus, 0);
        TJpegCompressor compressor(photo.Width(), photo.Height(), coding);
        compressor.WriteRows(photo.Bits(), photo.Height());
        const TByteStream ours = compressor.Finish();
        ASSERT_EQ(ours.size(), cjpeg.Output.size());
        EXPECT_TRUE(ours == cjpeg.Output);
    }
}

TEST(JpegWriter, EncodesRepeatably) { test::ExpectRepeatableEncoding(NewJpegWriter, test::PatternBitmap(17, 9)); }

TEST(JpegWriter, EmptyPictureEncodesToNothing)
{
    for (const auto& [width, height] : {std::pair{0, 0}, {0, 5}, {5, 0}})
        EXPECT_TRUE(test::EncodeWith(NewJpegWriter, TBitmap32(width, height)).empty()) << width << "x" << height;
}

// How djpeg decodes the file: libjpeg's plain RGB output (grey for greyscale files, CMYK turned into RGB by
// Adobe's inverted convention), with the same float IDCT and block smoothing as the reader.
TBitmap32 DecodedByDjpeg(const std::string& path, int expectedExitStatus)
{
    // Its warning about a truncated file would only clutter the test log.
    const std::string command = std::string(kDjpeg) + " -dct float -ppm " + test::ShellQuoted(path) + " 2>/dev/null";
    const test::TToolRun djpeg = test::RunTool(command);
    EXPECT_EQ(djpeg.ExitStatus, expectedExitStatus);
    return test::ReadNetpbm(djpeg.Output);
}

constexpr int kDjpegSucceeded = 0;
constexpr int kDjpegWarned = 2;

TEST(JpegReader, DecodesLikeDjpeg)
{
    // The reader's B,G,R,A output must give the very colours of libjpeg's RGB output.
    ASSERT_TRUE(test::ToolInstalled(kDjpeg, kToolsPackage));
    for (const char* name : {"baseline-420.jpg", "baseline-444.jpg", "progressive.jpg", "grey.jpg", "cmyk.jpg",
                             "flat-optimized.jpg", "flat-progressive.jpg"}) {
        SCOPED_TRACE(name);
        const TDecodedPicture picture = ReadJpeg(Fixture(name));
        EXPECT_TRUE(test::SamePixels(picture.Image, DecodedByDjpeg(FixturePath(name), kDjpegSucceeded)));
        EXPECT_FALSE(picture.HasAlphaByte);
        // Every pixel drawn opaque: the raster rule takes the picture as it is.
        EXPECT_TRUE(picture.Opaque);
        EXPECT_EQ(picture.Image, test::Opaque(picture.Image));
    }
}

// The job decodes its source a few rows at a time while it already resamples the rows decoded.
TEST(JpegReader, DecodingAFewRowsAtATimeGivesThePictureOfTheReader)
{
    for (const char* name : {"baseline-420.jpg", "progressive.jpg", "grey.jpg", "cmyk.jpg"}) {
        for (const int step : {1, 7}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(step));
            const TByteStream file = Fixture(name);
            TJpegDecoder decoder(file);
            TBitmap32 picture;
            picture.SetSizeForOverwrite(decoder.Width(), decoder.Height());
            while (decoder.RowsDecoded() < decoder.Height()) {
                const int before = decoder.RowsDecoded();
                decoder.DecodeRows(picture, step);
                ASSERT_EQ(decoder.RowsDecoded(), std::min(before + step, decoder.Height()));
            }
            decoder.Finish();
            EXPECT_EQ(picture, ReadJpeg(file).Image);
        }
    }
}

TEST(JpegReader, TruncatedFileDecodesAtFullSize)
{
    // libjpeg warns and makes up the missing part; the picture is as large as the complete one, all of it drawn.
    // Flat pictures cost about two bits an 8 × 8 block, what is left of them still more than one.
    ASSERT_TRUE(test::ToolInstalled(kDjpeg, kToolsPackage));
    const test::TTempDir folder;
    for (const char* name : {"baseline-420.jpg", "progressive.jpg", "flat-optimized.jpg", "flat-progressive.jpg"}) {
        SCOPED_TRACE(name);
        const TByteStream whole = Fixture(name);
        const TByteStream head(whole.begin(), whole.begin() + whole.size() * 6 / 10);
        const std::string headPath = folder.File(name);
        WriteFileReplacing(headPath, head);
        const TBitmap32 picture = ReadJpeg(head).Image;
        EXPECT_TRUE(test::SamePixels(picture, DecodedByDjpeg(headPath, kDjpegWarned)));
        EXPECT_EQ(picture, test::Opaque(picture));
        EXPECT_FALSE(picture == ReadJpeg(whole).Image);
    }
}

TEST(JpegReader, FailsWithLibjpegsMessageCode)
{
    const TByteStream whole = Fixture("baseline-420.jpg");
    const std::string garbage = "GIF89a, not a JPEG";
    const struct {
        const char* Name;
        TByteStream File;
        int Code;
    } cases[] = {
        {"garbage", TByteStream(garbage.begin(), garbage.end()), JERR_NO_SOI},
        {"empty", {}, JERR_INPUT_EMPTY},
        {"cut inside the header", TByteStream(whole.begin(), whole.begin() + 30), JERR_NO_IMAGE},
    };
    for (const auto& [name, file, code] : cases)
        EXPECT_THAT([&] { ReadJpeg(file); }, ThrowsMessage<EImageError>(StrEq(JpegError(code)))) << name;
}

TEST(JpegReader, RefusesAHugeFrameBeforeAllocating)
{
    TByteStream jpeg = Fixture("baseline-420.jpg");
    SetFrameSize(jpeg, 65000, 65000);
    EXPECT_THAT([&] { ReadJpeg(jpeg); }, ThrowsMessage<EImageError>(StrEq("Can't allocate the DIB handle")));
}

}  // namespace
}  // namespace licytex
