/*
 * Checks that the PSP reader refuses damaged files with the expected message. One test cuts
 * fixtures at every length that is not a block boundary, and another overwrites single fields and
 * compares the message. The first block's fields are at fixed offsets, while later blocks are
 * found by searching for their header bytes. The last test hands fixtures to the shared corruption
 * helper.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace licytex {
namespace {

using test::Patched;
using test::ReadError;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected PSP image format.";
constexpr char kColorFormat[] = "Invalid color format in PSP file.";
constexpr char kTruncated[] = "Stream read error in PSP file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

// In every version the first block is the image attributes, whose fields start at the same offsets.
constexpr std::size_t kFirstBlock = 36;
// This is kFirstBlock + kChunkStart, 36 + 14; the height follows the 4-byte width.
constexpr std::size_t kWidthOffset = 50;
constexpr std::size_t kHeightOffset = 54;
constexpr std::size_t kCompressionOffset = 67;
constexpr std::size_t kBitDepthOffset = 69;
// From version 4 on: the block header, then the first chunk's length.
constexpr std::size_t kChunkStart = 14;
// A channel's chunk: stored and expanded lengths, bitmap and channel types.
constexpr std::size_t kChannelData = kChunkStart + 12;

// The explicit length keeps the zero byte in the view; built from the pointer alone it would end
// after three characters.
constexpr std::string_view kBlockMagic{"~BK\0", 4};

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("psp/" + name)); }

// Where the first block of the id starts.
std::size_t FindBlock(const TByteStream& file, std::uint8_t id)
{
    // The id is stored low byte first, so this matches ids below 256. The search compares raw
    // bytes and does not walk from block to block, so it returns the first place where these six
    // bytes occur.
    const std::uint8_t header[] = {'~', 'B', 'K', 0, id, 0};
    const auto found = std::search(file.begin(), file.end(), std::begin(header), std::end(header));
    // An ASSERT cannot be used here because the function returns a value.
    EXPECT_NE(found, file.end()) << "block " << int(id);
    return std::size_t(found - file.begin());
}

// A cut that falls between two blocks leaves a shorter file, not a truncated one.
TEST(PspReader, RejectsEveryTruncationWithinABlock)
{
    for (const char* name : {"composite.psp", "pal8_v3.psp", "pal4.psp", "mono.psp", "layered.psp"}) {
        const TByteStream file = Fixture(name);
        // The full length is left out, since the whole file is valid.
        for (std::size_t size = 0; size < file.size(); ++size) {
            // These are the bytes that the cut removes. If they begin with a block header, the
            // part that is kept ends cleanly between blocks.
            const auto rest = std::string_view(reinterpret_cast<const char*>(file.data()) + size, file.size() - size);
            if (rest.starts_with(kBlockMagic))
                continue;
            // ASSERT stops at the first wrong cut instead of reporting one failure for each
            // remaining length.
            ASSERT_EQ(ReadError(ReadPsp, std::span(file).first(size)), kTruncated) << name << " cut to " << size;
        }
    }
}

TEST(PspReader, RejectsBadHeadersAndBlocks)
{
    const TByteStream composite = Fixture("composite.psp");
    const TByteStream mono = Fixture("mono.psp");
    const TByteStream pal4 = Fixture("pal4.psp");
    const std::size_t monoChannel = FindBlock(mono, 5);
    const std::size_t pal4Channel = FindBlock(pal4, 5);
    const std::size_t monoLayer = FindBlock(mono, 4);
    // From the chunk start this skips a 2-byte name length, the 10 characters of the name, 1 byte
    // and 16 more, then the first 8 bytes of the saved rectangle: 14 + 2 + 10 + 1 + 16 + 8 = 51
    // bytes into the block. It holds only while the fixture's layer has a name of that length.
    const std::size_t savedRight = monoLayer + kChunkStart + 2 + std::string_view("Background").size() + 1 + 16 + 8;
    // The channel chunk starts with its stored length, and 4 bytes on is the expanded length.
    // Claiming 50 expanded bytes asks for more than the data yields and counts as truncation,
    // while 9 is too few for the rows and counts as invalid. For the saved rectangle, 0xFFFFFFFF
    // is a right edge of -1, left of the left edge, and 0x7FFFFFFF makes the layer too wide to
    // allocate.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"bad signature", Patched(composite, 0, 'p', 1), kInvalid},
        {"version 2", Patched(composite, 32, 2, 2), kInvalid},
        {"bad block magic", Patched(composite, kFirstBlock + 2, 'X', 1), kInvalid},
        {"palette first", Patched(composite, kFirstBlock + 4, 2, 2), kInvalid},
        {"zero width", Patched(composite, kWidthOffset, 0, 4), kInvalid},
        {"negative height", Patched(composite, kHeightOffset, 0xFFFFFFFF, 4), kInvalid},
        {"16 bits", Patched(composite, kBitDepthOffset, 16, 2), kColorFormat},
        {"48 bits", Patched(composite, kBitDepthOffset, 48, 2), kColorFormat},
        {"JPEG layers", Patched(composite, kCompressionOffset, 3, 2), kInvalid},
        {"100000 x 100000", Patched(Patched(composite, kWidthOffset, 100000, 4), kHeightOffset, 100000, 4), kTooLarge},
        {"a block past the end", Patched(composite, kFirstBlock + 6, 0x10000, 4), kTruncated},
        {"channel data past its block", Patched(mono, monoChannel + kChunkStart, 0xFFFF, 4), kTruncated},
        {"a channel longer than its data", Patched(mono, monoChannel + kChunkStart + 4, 50, 4), kTruncated},
        {"a channel shorter than its rows", Patched(mono, monoChannel + kChunkStart + 4, 9, 4), kInvalid},
        {"corrupt deflate data", Patched(mono, monoChannel + kChannelData, 0, 1), kInvalid},
        {"a run past the channel", Patched(pal4, pal4Channel + kChannelData, 0xFF, 1), kInvalid},
        {"257 palette entries", Patched(pal4, FindBlock(pal4, 2) + kChunkStart, 257, 4), kInvalid},
        {"a saved rectangle turned inside out", Patched(mono, savedRight, 0xFFFFFFFF, 4), kInvalid},
        {"a layer too large", Patched(mono, savedRight, 0x7FFFFFFF, 4), kTooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadPsp, c.File), c.Message) << c.Fault;
}

TEST(PspReader, EndsOnAnyCorruption)
{
    for (const char* fixture : {"psp/composite.psp", "psp/pal8_v3.psp", "psp/layered.psp"})
        test::ExpectEndsOnAnyCorruption(ReadPsp, "PSP", fixture);
}

}  // namespace
}  // namespace licytex
