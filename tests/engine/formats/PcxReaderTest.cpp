/*
 * Checks how ReadPcx refuses damaged files, starting from fixtures that are cut short, patched in
 * one or two header fields, or corrupted. The message matters as much as the refusal: it tells a
 * bad header, an unsupported pixel layout, missing data and an oversized picture apart. Pixel
 * values are not compared here.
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

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected PCX image format.";
constexpr char kColorFormat[] = "Invalid color format in PCX file.";
constexpr char kTruncated[] = "Stream read error in PCX file.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";
// A marker byte and 256 colours of three bytes each: 1 + 768.
constexpr std::size_t kVgaPaletteSize = 769;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("pcx/" + name)); }

// Cuts each fixture to every length from 0 up to one byte short of what the picture needs, so an
// empty file counts as truncated too. For pal8.pcx the last length tried is 770 bytes below the
// full size, which takes one byte of pixel data along with the whole palette.
TEST(PcxReader, RejectsEveryTruncationOfThePixels)
{
    const struct {
        const char* Name;
        std::size_t Optional;  // bytes at the end the picture can do without
    } fixtures[] = {{"rgb24.pcx", 0},    {"rgba32.pcx", 0},   {"pal8.pcx", kVgaPaletteSize},
                    {"planes16.pcx", 0}, {"packed16.pcx", 0}, {"cga4.pcx", 0},
                    {"mono.pcx", 0},     {"raw24.pcx", 0},    {"runs_across_lines.pcx", 0}};
    for (const auto& fixture : fixtures) {
        const TByteStream file = Fixture(fixture.Name);
        for (std::size_t size = 0; size < file.size() - fixture.Optional; ++size)
            ASSERT_EQ(ReadError(ReadPcx, std::span(file).first(size)), kTruncated)
                << fixture.Name << " cut to " << size;
    }
}

TEST(PcxReader, RejectsBadHeaders)
{
    const TByteStream rgb24 = Fixture("rgb24.pcx");
    const TByteStream mono = Fixture("mono.pcx");
    const TByteStream packed16 = Fixture("packed16.pcx");
    // Offsets are those of the PCX header: 3 holds the bits per pixel, 4 to 11 the window's left,
    // top, right and bottom, 65 the planes and 66 the bytes per line. A four-byte patch at 8 sets
    // right and bottom together: 3999 | 3999 << 16 makes both 3999, for 4000 × 4000 pixels. The
    // large cases raise the bytes per line as well, or they would be refused for lines shorter
    // than the window.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"not ZSoft's", Patched(rgb24, 0, 0x0B, 1), kInvalid},
        {"version 1", Patched(rgb24, 1, 1, 1), kInvalid},
        {"version 6", Patched(rgb24, 1, 6, 1), kInvalid},
        {"unknown encoding", Patched(rgb24, 2, 2, 1), kInvalid},
        {"left edge right of the right one", Patched(rgb24, 4, 13, 2), kInvalid},
        {"top edge below the bottom one", Patched(rgb24, 6, 5, 2), kInvalid},
        {"lines shorter than the window", Patched(rgb24, 66, 12, 2), kInvalid},
        {"monochrome lines shorter than the window", Patched(mono, 66, 1, 2), kInvalid},
        {"3 bits a pixel", Patched(packed16, 3, 3, 1), kColorFormat},
        {"16 bits a pixel", Patched(rgb24, 3, 16, 1), kColorFormat},
        {"no 8-bit planes", Patched(rgb24, 65, 0, 1), kColorFormat},
        {"no 1-bit planes", Patched(mono, 65, 0, 1), kColorFormat},
        {"two 8-bit planes", Patched(rgb24, 65, 2, 1), kColorFormat},
        {"five 8-bit planes", Patched(rgb24, 65, 5, 1), kColorFormat},
        {"five 1-bit planes", Patched(mono, 65, 5, 1), kColorFormat},
        {"two 4-bit planes", Patched(packed16, 65, 2, 1), kColorFormat},
        {"65535 x 65536", Patched(Patched(rgb24, 8, 0xFFFFFFFE, 4), 66, 0xFFFF, 2), kTooLarge},
        {"4000 x 4000 in a small file", Patched(Patched(rgb24, 8, 3999 | 3999 << 16, 4), 66, 4000, 2), kTruncated},
        {"4000 x 4000 raw", Patched(Patched(Patched(rgb24, 2, 0, 1), 8, 3999 | 3999 << 16, 4), 66, 4000, 2),
         kTruncated},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadPcx, c.File), c.Message) << c.Fault;
}

TEST(PcxReader, EndsOnAnyCorruption)
{
    // These paths include the folder, because they go to the helper and not through Fixture, which
    // adds it.
    for (const char* fixture :
         {"pcx/rgba32.pcx", "pcx/pal8.pcx", "pcx/planes16.pcx", "pcx/cga4.pcx", "pcx/mono.pcx", "pcx/raw24.pcx"})
        test::ExpectEndsOnAnyCorruption(ReadPcx, "PCX", fixture);
}

}  // namespace
}  // namespace licytex
