/*
 * Feeds the CEL/PIC reader fixtures of its two layouts, Animator and Pro, and checks the colours
 * it shows and the exact message of each refusal. Most cases start from a sound file and overwrite
 * a few bytes through Patched, so the offsets below have to agree with the fixtures. Colours are
 * checked with changed palettes, and refusals with changed header and chunk fields, truncated
 * files and corrupted ones.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using test::Patched;
using test::ReadError;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected CEL/PIC image format.";
constexpr char kColorFormat[] = "Invalid color format in CEL/PIC file.";
constexpr char kCompression[] = "Cannot load image. The compression scheme is not supported for CEL/PIC files.";
constexpr char kTruncated[] = "Stream read error in CEL/PIC file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

constexpr std::size_t kAnimatorPaletteOffset = 32;
constexpr std::size_t kProFirstChunk = 64;
// 64 + 6 + 2 + 768 = 840: the palette chunk has a 6-byte header, 2 more bytes and 256 colours of 3
// bytes.
constexpr std::size_t kProPixelChunk = kProFirstChunk + 6 + 2 + 768;  // in pro.pic, after the palette chunk

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("autodesk/" + name)); }

// The first pixel of animator.cel has index 0: its colour shows how palette entry 0 is read.
TEST(AutodeskReader, WidensSixBitLevelsAsTheVgaDoes)
{
    // Six bits widen to eight by repeating the top two at the bottom: 31 gives 124 + 1 = 125 and
    // 32 gives 128 + 2 = 130. The two high bits of the stored byte are dropped, so 0xC1 reads as 1
    // and shows as 4.
    const struct {
        std::uint8_t Stored;
        std::uint8_t Shown;
    } cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}, {0x40 | 63, 255}, {0xC1, 4}};
    const TByteStream file = Fixture("animator.cel");
    // The pixels follow the 768 palette bytes. Were this index not 0, patching entry 0 would not
    // show at pixel (0, 0).
    ASSERT_EQ(file.at(kAnimatorPaletteOffset + 768), 0);
    for (const auto& c : cases) {
        // The same level goes into all three bytes of the entry, so the order of the channels does
        // not matter here.
        const std::uint32_t rgb = c.Stored | std::uint32_t(c.Stored) << 8 | std::uint32_t(c.Stored) << 16;
        const TDecodedPicture decoded = ReadAutodesk(Patched(file, kAnimatorPaletteOffset, rgb, 3));
        EXPECT_EQ(decoded.Image.Pixel(0, 0), Color32(c.Shown, c.Shown, c.Shown)) << int(c.Stored);
    }
}

// pro.pic with its palette chunk turned into one of a type the reader does not know.
TEST(AutodeskReader, ShowsGreyWithoutAPaletteChunk)
{
    // The chunk type is the 2-byte field after the 4-byte chunk size.
    const TByteStream file = Patched(Fixture("pro.pic"), kProFirstChunk + 4, 9, 2);
    const TDecodedPicture decoded = ReadAutodesk(file);
    ASSERT_EQ(decoded.Image.PixelCount(), 35u);
    for (std::size_t i = 0; i < decoded.Image.PixelCount(); ++i) {
        // The pixel bytes start after the 6-byte chunk header. Without a palette, an index is its
        // own grey level.
        const std::uint8_t index = file.at(kProPixelChunk + 6 + i);
        EXPECT_EQ(decoded.Image.Bits()[i], Color32(index, index, index)) << i;
    }
}

TEST(AutodeskReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadAutodesk, "autodesk", {"animator.cel", "pro.pic", "pro_palette_last.pic"},
                                       kTruncated);
}

TEST(AutodeskReader, RejectsBadHeadersAndChunks)
{
    const TByteStream animator = Fixture("animator.cel");
    const TByteStream pro = Fixture("pro.pic");
    // Width and height are neighbouring 16-bit fields, so one 4-byte patch sets both, as in 4000 |
    // 4000 << 16. The 65535 x 65535 rows expect the size limit to be reported before the lack of
    // pixel data; 4000 x 4000 is within the limit and fails for the missing bytes. The last row
    // gives the pixel chunk type 0, so its 35 bytes are read as a palette.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"no magic", Patched(animator, 0, 0x9118, 2), kInvalid},
        {"Animator: zero width", Patched(animator, 2, 0, 2), kInvalid},
        {"Animator: zero height", Patched(animator, 4, 0, 2), kInvalid},
        {"Animator: 4 bits a pixel", Patched(animator, 10, 4, 1), kColorFormat},
        {"Animator: compressed", Patched(animator, 11, 1, 1), kCompression},
        {"Animator: 65535 x 65535", Patched(animator, 2, 0xFFFFFFFF, 4), kTooLarge},
        {"Animator: 4000 x 4000 in a small file", Patched(animator, 2, 4000 | 4000 << 16, 4), kTruncated},
        {"Pro: zero width", Patched(pro, 6, 0, 2), kInvalid},
        {"Pro: a mask of 1 bit a pixel", Patched(pro, 18, 1, 1), kColorFormat},
        {"Pro: 65535 x 65535", Patched(pro, 6, 0xFFFFFFFF, 4), kTooLarge},
        {"Pro: 4000 x 4000 in a small pixel chunk", Patched(pro, 6, 4000 | 4000 << 16, 4), kInvalid},
        {"Pro: a file size past the end", Patched(pro, 0, pro.size() + 1, 4), kTruncated},
        {"Pro: a file size that ends before the pixels", Patched(pro, 0, kProPixelChunk, 4), kInvalid},
        {"Pro: a chunk shorter than its header", Patched(pro, kProFirstChunk, 5, 4), kInvalid},
        {"Pro: a chunk past the file size", Patched(pro, kProFirstChunk, 0x10000, 4), kInvalid},
        {"Pro: a palette chunk too short for 256 colours", Patched(pro, kProPixelChunk + 4, 0, 2), kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadAutodesk, c.File), c.Message) << c.Fault;
}

TEST(AutodeskReader, EndsOnAnyCorruption)
{
    // These names carry their folder, because this helper takes no separate one as the truncation
    // helper does.
    for (const char* fixture : {"autodesk/animator.cel", "autodesk/pro.pic", "autodesk/pro_palette_last.pic"})
        test::ExpectEndsOnAnyCorruption(ReadAutodesk, "CEL/PIC", fixture);
}

}  // namespace
}  // namespace licytex
