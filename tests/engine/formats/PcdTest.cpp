#include "engine/core/QuarterTurn.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ImageMagick.h"
#include "support/PixelsWithin.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace licytex {
namespace {

using test::ReadError;
using test::SamePixels;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected PCD image format.";
constexpr char kTruncated[] = "Stream read error in PCD file.";

constexpr std::size_t kSignatureOffset = 0x800;
constexpr std::size_t kOrientationOffset = 0xE02;
constexpr std::size_t kBaseOffset = 0x30000;
constexpr int kWidth = 768;
constexpr int kHeight = 512;
constexpr std::size_t kPacSize = kBaseOffset + std::size_t(kWidth) * kHeight * 3 / 2;

// A sample of a plane at (x, y) of that plane: chroma planes are half as wide and high as the luma.
using TPlane = std::function<std::uint8_t(int x, int y)>;

// An image pac of 786 KB is too large to keep among the fixtures: the tests build theirs. Its Base image
// holds each pair of luma rows followed by the chroma row they share, first C1, then C2.
TByteStream ImagePac(const TPlane& luma, const TPlane& chroma1, const TPlane& chroma2, std::uint8_t orientation = 0)
{
    TByteStream pac(kPacSize);
    std::memcpy(&pac[kSignatureOffset], "PCD_IPI", 7);
    pac[kOrientationOffset] = orientation;
    std::size_t position = kBaseOffset;
    for (int pair = 0; pair < kHeight / 2; ++pair) {
        for (int y = 2 * pair; y < 2 * pair + 2; ++y)
            for (int x = 0; x < kWidth; ++x)
                pac[position++] = luma(x, y);
        for (const TPlane* chroma : {&chroma1, &chroma2})
            for (int x = 0; x < kWidth / 2; ++x)
                pac[position++] = (*chroma)(x, pair);
    }
    return pac;
}

TPlane Uniform(std::uint8_t value)
{
    return [value](int, int) { return value; };
}

// Samples that differ from their neighbours in every plane, and that no conversion clips.
TByteStream PatternPac(std::uint8_t orientation = 0)
{
    return ImagePac([](int x, int y) { return std::uint8_t(90 + (x * 7 + y * 3) % 60); },
                    [](int x, int y) { return std::uint8_t(136 + (x * 13 + y * 5) % 40); },
                    [](int x, int y) { return std::uint8_t(117 + (x * 3 + y * 11) % 40); }, orientation);
}

TEST(PcdReader, ConvertsPhotoYccWithKodaksCoefficients)
{
    const struct {
        std::uint8_t Luma, Chroma1, Chroma2;
        TColor32 Expected;
    } cases[] = {
        {100, 156, 137, Color32(136, 136, 136)},  // neutral chroma: grey
        {100, 200, 137, Color32(136, 117, 233)},  // C1 adds blue, takes some green
        {100, 156, 180, Color32(214, 96, 136)},   // C2 adds red, takes more green
        {189, 156, 137, Color32(255, 255, 255)},  // reference white
        {255, 255, 255, Color32(255, 194, 255)},  // highlights clipped
        {0, 0, 0, Color32(0, 194, 0)},            // below black clipped
        {60, 120, 170, Color32(142, 66, 2)},
    };
    for (const auto& c : cases) {
        const TDecodedPicture decoded = ReadPcd(ImagePac(Uniform(c.Luma), Uniform(c.Chroma1), Uniform(c.Chroma2)));
        EXPECT_FALSE(decoded.HasAlphaByte);
        EXPECT_FALSE(decoded.TransparentColor);
        TBitmap32 expected(kWidth, kHeight);
        expected.Clear(c.Expected);
        EXPECT_TRUE(SamePixels(test::BitmapRaster(decoded), expected))
            << int(c.Luma) << ", " << int(c.Chroma1) << ", " << int(c.Chroma2);
    }
}

// ImageMagick scales the converted levels by 255/346 where we clip at reference white; the pattern stays
// below it, so that the rows, their order and the chroma between the samples can be compared.
TEST(PcdReader, DecodesLikeImageMagickUpToItsScale)
{
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    const test::TTempDir folder;
    const std::string path = folder.File("pattern.pcd");
    const TByteStream pac = PatternPac();
    WriteFileReplacing(path, pac);

    TBitmap32 scaled = test::BitmapRaster(ReadPcd(pac));
    for (std::size_t i = 0; i < scaled.PixelCount(); ++i) {
        const TColor32 pixel = scaled.Bits()[i];
        const auto scale = [](std::uint8_t level) { return std::uint8_t(std::lround(level * 255.0 / 346.0)); };
        scaled.Bits()[i] = Color32(scale(RedOf(pixel)), scale(GreenOf(pixel)), scale(BlueOf(pixel)));
    }
    // Its PAM output keeps the samples in YCC; its PPM output has them converted.
    const test::TToolRun run =
        test::RunTool(std::string(test::kConvert) + " " + test::ShellQuoted(path) + " -depth 8 ppm:- 2>/dev/null");
    ASSERT_EQ(run.ExitStatus, 0);
    const TBitmap32 independent = test::ReadNetpbm(run.Output);
    ASSERT_FALSE(independent.Empty());
    // ImageMagick 6.9 leaves the chroma of this one pixel unaveraged.
    scaled.Pixel(3, 0) = independent.Pixel(3, 0);
    EXPECT_TRUE(test::PixelsWithin(independent, scaled, 1));
}

TEST(PcdReader, TurnsThePictureUpright)
{
    const TBitmap32 upright = ReadPcd(PatternPac()).Image;
    const struct {
        std::uint8_t Orientation;
        TBitmap32 Expected;
    } cases[] = {
        {1, TurnedLeft(upright)},    {2, TurnedLeft(TurnedLeft(upright))},
        {3, TurnedRight(upright)},   {0xFC, upright},  // only the low two bits count
        {0xFD, TurnedLeft(upright)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SamePixels(ReadPcd(PatternPac(c.Orientation)).Image, c.Expected)) << int(c.Orientation);
}

TEST(PcdReader, RejectsMalformedFiles)
{
    const TByteStream pac = ImagePac(Uniform(100), Uniform(156), Uniform(137));
    TByteStream overview = pac;
    std::memcpy(&overview[kSignatureOffset], "PCD_OPA", 7);
    const auto cut = [&](std::size_t size) { return TByteStream(pac.begin(), pac.begin() + std::ptrdiff_t(size)); };
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"empty", {}, kTruncated},
        {"cut inside the signature", cut(kSignatureOffset + 6), kTruncated},
        {"cut before the orientation", cut(kOrientationOffset), kTruncated},
        {"only the first sectors", ReadWholeFile(test::DataFile("pcd/header_only.pcd")), kTruncated},
        {"cut where the Base image starts", cut(kBaseOffset), kTruncated},
        {"cut in the last row", cut(kPacSize - 1), kTruncated},
        {"an overview pac", overview, kInvalid},
        {"no signature", TByteStream(kPacSize), kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadPcd, c.File), c.Message) << c.Fault;
}

}  // namespace
}  // namespace licytex
