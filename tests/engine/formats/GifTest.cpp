#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kFormatError[] = "Cannot load image. Invalid or unexpected GIF image format.";

// The picture the ImageMagick fixtures hold (tests/data/gif/make-fixtures.py): every pixel a different colour.
constexpr int kTruthWidth = 7;
constexpr int kTruthHeight = 11;

TColor32 TruthColor(int x, int y)
{
    return Color32(std::uint8_t(36 * x), std::uint8_t(20 * y), std::uint8_t(255 - 10 * (x + y)));
}

TByteStream AsBytes(std::string_view text) { return TByteStream(text.begin(), text.end()); }

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("gif/" + name)); }

TBitmap32 ReadFixture(const std::string& name) { return ReadGif(Fixture(name)).Image; }

void SetScreenSize(TByteStream& gif, int width, int height)
{
    gif[6] = std::uint8_t(width);
    gif[7] = std::uint8_t(width >> 8);
    gif[8] = std::uint8_t(height);
    gif[9] = std::uint8_t(height >> 8);
}

// A raster of the given size with the truth picture drawn at (left, top) and nothing drawn elsewhere.
TBitmap32 TruthDrawnAt(int width, int height, int left, int top)
{
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < kTruthHeight; ++y)
        for (int x = 0; x < kTruthWidth; ++x)
            bitmap.Pixel(left + x, top + y) = TruthColor(x, y);
    return bitmap;
}

TEST(GifReader, DrawsTheFirstFrameOpaque)
{
    // Interlaced rows must land in place, a local table beats the (magenta) global one, and of an
    // animation only the first frame counts.
    for (const char* name : {"plain.gif", "interlaced.gif", "local-table.gif", "animated.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(test::SamePixels(ReadFixture(name), TruthDrawnAt(kTruthWidth, kTruthHeight, 0, 0)));
    }
}

TEST(GifReader, LeavesTheTransparentColourUndrawn)
{
    // The fixture marks the colour of pixel (2, 1) transparent.
    TBitmap32 expected = TruthDrawnAt(kTruthWidth, kTruthHeight, 0, 0);
    expected.Pixel(2, 1) = 0;
    EXPECT_TRUE(test::SamePixels(ReadFixture("transparent.gif"), expected));
}

TEST(GifReader, RasterIsTheScreenGrownToHoldTheFrame)
{
    // offset.gif puts the 7×11 frame at (3, 2) of a 12×14 screen; the frame ends at (10, 13).
    const struct {
        int ScreenWidth, ScreenHeight, Width, Height;
    } cases[] = {{12, 14, 12, 14}, {4, 4, 10, 13}, {0, 0, 10, 13}, {10, 20, 10, 20}, {30, 5, 30, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ScreenWidth << "x" << c.ScreenHeight);
        TByteStream gif = Fixture("offset.gif");
        SetScreenSize(gif, c.ScreenWidth, c.ScreenHeight);
        EXPECT_TRUE(test::SamePixels(ReadGif(gif).Image, TruthDrawnAt(c.Width, c.Height, 3, 2)));
    }
}

TEST(GifReader, IndexBeyondTheTableIsBlack)
{
    // A 4×1 frame using indexes 0..3 with a table of red and green only.
    TBitmap32 expected(4, 1);
    expected.Pixel(0, 0) = Color32(255, 0, 0);
    expected.Pixel(1, 0) = Color32(0, 255, 0);
    expected.Pixel(2, 0) = expected.Pixel(3, 0) = Color32(0, 0, 0);
    EXPECT_TRUE(test::SamePixels(ReadFixture("short-table.gif"), expected));
}

// How ImageMagick and GraphicsMagick show no-table.gif; Pillow takes each index as a grey level instead.
TBitmap32 AllBlackTruth()
{
    TBitmap32 black(kTruthWidth, kTruthHeight);
    black.Clear(Color32(0, 0, 0));
    return black;
}

TEST(GifReader, WithoutAnyColourTableEveryIndexIsBlack)
{
    EXPECT_TRUE(test::SamePixels(ReadFixture("no-table.gif"), AllBlackTruth()));
}

TEST(GifReader, EveryTruncationBeforeTheFrameEndsFails)
{
    const struct {
        const char* Name;
        TBitmap32 Picture;
    } cases[] = {{"plain.gif", TruthDrawnAt(kTruthWidth, kTruthHeight, 0, 0)}, {"no-table.gif", AllBlackTruth()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TByteStream gif = Fixture(c.Name);
        // Reading stops after the first frame, so only the trailer byte may be missing.
        for (std::size_t length = 0; length + 1 < gif.size(); ++length)
            EXPECT_THAT([&] { ReadGif(std::span(gif).first(length)); }, ThrowsMessage<EImageError>(StrEq(kFormatError)))
                << "length " << length;
        EXPECT_TRUE(test::SamePixels(ReadGif(std::span(gif).first(gif.size() - 1)).Image, c.Picture));
    }
}

TEST(GifReader, MalformedFilesFail)
{
    const std::string screen("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);  // 1×1, no colour table
    TByteStream badCodeSize = Fixture("plain.gif");
    badCodeSize.at(415) = 15;  // the frame's LZW minimum code size, right after its descriptor
    const struct {
        const char* Name;
        TByteStream File;
    } cases[] = {
        {"LZW code size 15", badCodeSize},
        {"empty file", {}},
        {"a PPM", AsBytes(std::string("P6\n1 1\n255\n\0\0\0", 14))},
        {"only the screen", AsBytes(screen)},
        {"trailer before any image", AsBytes(screen + ";")},
        {"unknown record", AsBytes(screen + "X")},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { ReadGif(c.File); }, ThrowsMessage<EImageError>(StrEq(kFormatError))) << c.Name;
}

TEST(GifReader, RefusesAHugeScreenBeforeDecoding)
{
    TByteStream gif = Fixture("plain.gif");
    SetScreenSize(gif, 60000, 60000);
    EXPECT_THAT([&] { ReadGif(gif); }, ThrowsMessage<EImageError>(StrEq("Can't allocate the DIB handle")));
}

}  // namespace
}  // namespace licytex
