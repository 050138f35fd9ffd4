#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/FixtureChecks.h"
#include "support/Netpbm.h"
#include "support/PeakMemory.h"
#include "support/TestData.h"
#include "support/TiffFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

namespace licytex {
namespace {

using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kDwebp[] = "/usr/bin/dwebp";

std::string FixturePath(const std::string& name) { return test::DataFile("webp/" + name); }

TByteStream Fixture(const std::string& name) { return ReadWholeFile(FixturePath(name)); }

// How dwebp decodes the file: libwebp's own RGBA output, with the same fancy upsampling of chroma as the reader.
TBitmap32 DecodedByDwebp(const std::string& name)
{
    const test::TToolRun dwebp =
        test::RunTool(std::string(kDwebp) + " -quiet -pam " + test::ShellQuoted(FixturePath(name)) + " -o -");
    EXPECT_EQ(dwebp.ExitStatus, 0);
    return test::ReadNetpbm(dwebp.Output);
}

TEST(WebpReader, DecodesLikeDwebp)
{
    ASSERT_TRUE(test::ToolInstalled(kDwebp, "webp"));
    for (const char* name : {"lossy.webp", "lossless.webp", "alpha.webp"}) {
        SCOPED_TRACE(name);
        TDecodedPicture decoded = ReadWebp(Fixture(name));
        EXPECT_TRUE(decoded.HasAlphaByte);
        EXPECT_TRUE(test::SamePixels(test::BitmapRaster(std::move(decoded)), DecodedByDwebp(name)));
    }
}

TEST(WebpReader, AlphaIsKeptAsTheFileHoldsIt)
{
    // The fixture's alpha falls from opaque at the top row to transparent at the bottom one.
    const TBitmap32 picture = ReadWebp(Fixture("alpha.webp")).Image;
    EXPECT_EQ(AlphaOf(picture.Pixel(20, 0)), 255);
    EXPECT_EQ(AlphaOf(picture.Pixel(20, picture.Height() - 1)), 0);
}

TEST(WebpReader, AnAnimationGivesItsFirstFrameOnTheCanvas)
{
    // The first frame is lossy.webp at (4, 2) of a 50 × 40 canvas; the canvas it leaves uncovered is transparent,
    // though the animation names an opaque magenta background. The second frame, all red, is not drawn.
    const TBitmap32 frame = ReadWebp(Fixture("lossy.webp")).Image;
    TBitmap32 expected(50, 40);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            expected.Pixel(4 + x, 2 + y) = frame.Pixel(x, y);
    EXPECT_TRUE(test::SamePixels(ReadWebp(Fixture("animated.webp")).Image, expected));
}

TEST(WebpReader, EveryTruncationFails)
{
    for (const char* name : {"lossy.webp", "alpha.webp", "animated.webp"}) {
        const TByteStream whole = Fixture(name);
        for (std::size_t length = 0; length < whole.size(); ++length)
            EXPECT_THAT([&] { ReadWebp(std::span(whole).first(length)); },
                        ThrowsMessage<EImageError>(StartsWith("WebP error: ")))
                << name << " cut to " << length;
    }
}

// The lossy fixture with the byte at offset XOR flip.
TByteStream LossyFlipped(std::size_t offset, std::uint8_t flip)
{
    TByteStream file = Fixture("lossy.webp");
    file.at(offset) ^= flip;
    return file;
}

TEST(WebpReader, MalformedFilesFailSayingWhy)
{
    // lossy.webp: the RIFF header, the VP8 chunk's header, then at 20 the frame tag, at 23 the start code, at 26 the
    // sizes and at 30 the first partition (the frame header and the prediction modes).
    const std::string gif = "GIF89a, not a WebP file at all";
    const TByteStream lossy = Fixture("lossy.webp");
    const struct {
        const char* Name;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"empty file", {}, "WebP error: not a WebP file, or its chunks are damaged"},
        {"a GIF", TByteStream(gif.begin(), gif.end()), "WebP error: not a WebP file, or its chunks are damaged"},
        {"bad start code", LossyFlipped(23, 0x01), "WebP error: not a WebP file, or its chunks are damaged"},
        {"RIFF size past the end", test::Patched(lossy, 4, lossy.size(), 4), "WebP error: the file ends early"},
        {"first partition 4 bytes longer than stored", LossyFlipped(20, 0x80),
         "WebP error: the picture's data ends early"},
        {"damaged first partition", LossyFlipped(30, 0x80), "WebP error: damaged picture data"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { ReadWebp(c.File); }, ThrowsMessage<EImageError>(StrEq(c.Message))) << c.Name;
}

TEST(WebpReader, ADamagedLosslessPictureFailsWithoutTakingTheMemoryItClaims)
{
    // No ratio of its coding holds a lossless picture's size: lossless.webp claiming 16383 × 16383, its header after
    // the signature byte at 20 holding the width and the height less one in 14 bits each, its data as it was, and
    // bytes after its chunks enough for the floor of every picture's density.
    constexpr std::uint32_t kSides = 0x3FFE | 0x3FFE << 14;
    TByteStream file = Fixture("lossless.webp");
    file = test::Patched(file, 21, (test::LittleEndianAt(file, 21, 4) & ~0xFFFFFFFu) | kSides, 4);
    file.resize(file.size() + 16383 * 16383 / 128);
    const long peakBefore = test::PeakResidentKiB();
    EXPECT_THAT([&] { ReadWebp(file); }, ThrowsMessage<EImageError>(StrEq("WebP error: damaged picture data")));
    if (!test::kUntouchedMemoryCounts) {
        EXPECT_LT(test::PeakResidentKiB() - peakBefore, 64 * 1024) << "memory taken";
    }
}

TEST(WebpReader, EndsCleanlyOnAnyCorruption)
{
    for (const char* name : {"webp/lossy.webp", "webp/alpha.webp", "webp/animated.webp"})
        test::ExpectEndsOnAnyCorruption(ReadWebp, "WebP", name);
}

}  // namespace
}  // namespace licytex
