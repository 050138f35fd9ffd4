/*
 * Checks that the PSD reader refuses damaged files with the right message and shows duotone
 * pictures as grey. Most cases start from a small valid fixture, overwrite one big-endian field
 * and compare the message that ReadPsd raises. Fields of the header sit at fixed offsets, while
 * those behind it are found by stepping over the length-prefixed sections. Shared helpers cut
 * fixtures short and corrupt them.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/Netpbm.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using test::PatchedBigEndian;
using test::ReadError;

// The table test compares these as whole strings, so rewording a reader's message means changing
// it here as well.
constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected PSD image format.";
constexpr char kColorFormat[] = "Invalid color format in PSD file.";
constexpr char kTruncated[] = "Stream read error in PSD file.";
constexpr char kNotSupported[] = "Cannot load image. The compression scheme is not supported for PSD files.";
constexpr char kTooLarge[] = "Can't allocate the DIB handle";

// The header packs its fields without gaps: 4 bytes of signature, 2 of version and 6 reserved put
// the channel count at 12. Two bytes later comes the height, and the colour mode data follows the
// 2-byte mode at 26.
constexpr std::size_t kChannelsOffset = 12;
constexpr std::size_t kHeightOffset = 14;
constexpr std::size_t kWidthOffset = 18;
constexpr std::size_t kDepthOffset = 22;
constexpr std::size_t kModeOffset = 24;
constexpr std::size_t kColorModeDataOffset = 26;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("psd/" + name)); }

std::size_t BigEndian32At(const TByteStream& file, std::size_t offset)
{
    // Each high byte is widened before the shift, since a byte of 0x80 or more shifted left by 24
    // does not fit an int. The bytes 00 00 01 02 give 258.
    return std::size_t(file.at(offset)) << 24 | std::size_t(file.at(offset + 1)) << 16 |
           std::size_t(file.at(offset + 2)) << 8 | file.at(offset + 3);
}

// Where the length of the section that follows the colour mode data and the image resources is stored.
std::size_t LayerSectionOffset(const TByteStream& file)
{
    // Each section is a 4-byte length followed by that many bytes, so the next one starts at
    // offset + 4 + length. If both lengths are zero, the resources start at 30 and the layer
    // section at 34.
    const std::size_t resources = kColorModeDataOffset + 4 + BigEndian32At(file, kColorModeDataOffset);
    return resources + 4 + BigEndian32At(file, resources);
}

// Where the compression field of the flattened picture is.
std::size_t ImageDataOffset(const TByteStream& file)
{
    const std::size_t layers = LayerSectionOffset(file);
    // The same step once more: with an empty layer section at 34, the compression field is at 38.
    return layers + 4 + BigEndian32At(file, layers);
}

// Duotone inks are not mixed: the picture shows as the grey levels it stores.
TEST(PsdReader, ShowsDuotoneAsGrey)
{
    // Just the mode changes, to 8. The stored samples stay those of the grey fixture, so its
    // reference picture still applies.
    const TByteStream duotone = PatchedBigEndian(Fixture("grey_rle.psd"), kModeOffset, 8, 2);
    const TBitmap32 grey = test::ReadNetpbm(ReadWholeFile(test::DataFile("bmp/grey.ppm")));
    test::ExpectDecodesTo(ReadPsd, duotone, grey, false);
}

TEST(PsdReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadPsd, "psd",
                                       {"rgb_rle.psd", "rgb_raw.psd", "rgb16_rle.psd", "pal8.psd", "mono.psd",
                                        "lab.psd", "lab16.psd", "lab_alpha.psd"},
                                       kTruncated);
}

TEST(PsdReader, RejectsBadHeadersAndSections)
{
    const TByteStream raw = Fixture("rgb_raw.psd");
    const TByteStream rle = Fixture("rgb_rle.psd");
    const TByteStream mono = Fixture("mono.psd");
    const std::size_t rawData = ImageDataOffset(raw);
    // The row table follows the 2-byte compression field and holds a 2-byte packed length for each
    // row of each channel. The packed rows themselves start right behind it, 30 bytes further on.
    const std::size_t rowTable = ImageDataOffset(rle) + 2;
    const std::size_t firstRow = rowTable + 2 * 3 * 5;  // 5 rows of 3 channels
    // Each file differs from a valid fixture in the named field, so the message can be traced to
    // that field. The signature 0x38425054 spells 8BPT instead of 8BPS. A size of 100000 x 100000
    // fails on allocation, whereas 4000 x 4000 is accepted as a size and then lacks its 48,000,000
    // raw bytes. In the packed row, 0x81 repeats one byte 128 times and 0x7F copies 128 bytes;
    // both overrun the row, which counts as invalid data and not as truncation.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"bad signature", PatchedBigEndian(raw, 0, 0x38425054, 4), kInvalid},
        {"large document version", PatchedBigEndian(raw, 4, 2, 2), kInvalid},
        {"no channels", PatchedBigEndian(raw, kChannelsOffset, 0, 2), kInvalid},
        {"57 channels", PatchedBigEndian(raw, kChannelsOffset, 57, 2), kInvalid},
        {"zero height", PatchedBigEndian(raw, kHeightOffset, 0, 4), kInvalid},
        {"zero width", PatchedBigEndian(rle, kWidthOffset, 0, 4), kInvalid},
        {"32 bits a channel", PatchedBigEndian(raw, kDepthOffset, 32, 2), kColorFormat},
        {"1-bit RGB", PatchedBigEndian(raw, kDepthOffset, 1, 2), kColorFormat},
        {"8-bit bitmap", PatchedBigEndian(mono, kDepthOffset, 8, 2), kColorFormat},
        {"multichannel", PatchedBigEndian(raw, kModeOffset, 7, 2), kColorFormat},
        {"unassigned mode 5", PatchedBigEndian(raw, kModeOffset, 5, 2), kColorFormat},
        {"unassigned mode 10", PatchedBigEndian(raw, kModeOffset, 10, 2), kColorFormat},
        {"Lab of two channels", PatchedBigEndian(Fixture("grey_alpha.psd"), kModeOffset, 9, 2), kColorFormat},
        {"1-bit Lab", PatchedBigEndian(Fixture("lab.psd"), kDepthOffset, 1, 2), kColorFormat},
        {"RGB of two channels", PatchedBigEndian(raw, kChannelsOffset, 2, 2), kColorFormat},
        {"indexed without a palette", PatchedBigEndian(raw, kModeOffset, 2, 2), kInvalid},
        {"zip", PatchedBigEndian(raw, rawData, 2, 2), kNotSupported},
        {"zip with prediction", PatchedBigEndian(raw, rawData, 3, 2), kNotSupported},
        {"unknown compression", PatchedBigEndian(raw, rawData, 4, 2), kInvalid},
        {"100000 x 100000", PatchedBigEndian(PatchedBigEndian(raw, kHeightOffset, 100000, 4), kWidthOffset, 100000, 4),
         kTooLarge},
        {"4000 x 4000 raw in a small file",
         PatchedBigEndian(PatchedBigEndian(raw, kHeightOffset, 4000, 4), kWidthOffset, 4000, 4), kTruncated},
        {"4000 rows packed in a small file", PatchedBigEndian(rle, kHeightOffset, 4000, 4), kTruncated},
        {"layers past the end", PatchedBigEndian(raw, LayerSectionOffset(raw), 0x7FFFFFFF, 4), kTruncated},
        {"a packed row past the end", PatchedBigEndian(rle, rowTable, 0xFFFF, 2), kTruncated},
        {"a packed row too short to fill", PatchedBigEndian(rle, rowTable, 1, 2), kTruncated},
        {"a repeat past the row", PatchedBigEndian(rle, firstRow, 0x81, 1), kInvalid},
        {"a copy past the row", PatchedBigEndian(rle, firstRow, 0x7F, 1), kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadPsd, c.File), c.Message) << c.Fault;
}

TEST(PsdReader, EndsOnAnyCorruption)
{
    // The choice spans 8-bit and 16-bit RGB, palette, 1-bit and Lab pictures, the last also with
    // alpha.
    for (const char* fixture :
         {"psd/rgb_rle.psd", "psd/rgb16_rle.psd", "psd/pal8.psd", "psd/mono.psd", "psd/lab16.psd", "psd/lab_alpha.psd"})
        test::ExpectEndsOnAnyCorruption(ReadPsd, "PSD", fixture);
}

}  // namespace
}  // namespace licytex
