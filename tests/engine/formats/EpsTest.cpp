/*
 * Checks that ReadEps takes its picture from the TIFF preview inside a DOS EPS file and refuses
 * files that offer none. The refusal cases mostly start from a good fixture, patch header fields
 * or cut bytes off, and compare the error text. A fault in the container gives kInvalidEps, while
 * a fault inside the preview gives the TIFF reader's own message. Offsets come from the intact
 * fixture through HeaderField, so the patches follow its layout.
 */
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/ImageMagick.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace licytex {
namespace {

using test::Patched;
using test::ReadError;

constexpr char kInvalidEps[] = "Cannot load image. Invalid or unexpected EPS image format.";

// Where the DOS EPS header keeps each section's offset and length.
constexpr std::size_t kPostScriptOffset = 4, kPostScriptLength = 8, kWmfOffset = 12, kWmfLength = 16, kTiffOffset = 20,
                      kTiffLength = 24;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("eps/" + name)); }

// Reads four bytes, lowest first: 1E 01 00 00 gives 0x0000011E = 286. Each byte is widened to 32
// unsigned bits before the shift, so a top byte of 0x80 or more cannot reach a sign bit.
std::uint32_t HeaderField(const TByteStream& file, std::size_t offset)
{
    return std::uint32_t(file.at(offset)) | std::uint32_t(file.at(offset + 1)) << 8 |
           std::uint32_t(file.at(offset + 2)) << 16 | std::uint32_t(file.at(offset + 3)) << 24;
}

TEST(EpsReader, DecodesTheTiffPreviewWhereverTheHeaderPutsIt)
{
    // Both previews hold ../tiff/rgb8.tif, recompressed with PackBits.
    ASSERT_TRUE(test::ToolInstalled(test::kConvert, test::kImageMagickPackage));
    const TBitmap32 expected = test::DecodeWithImageMagick(test::DataFile("tiff/rgb8.tif"));
    for (const char* name : {"tiff-preview.eps", "tiff-first.eps"}) {
        SCOPED_TRACE(name);
        test::ExpectDecodesTo(ReadEps, Fixture(name), expected, false);
    }
}

TEST(EpsReader, RefusesFilesWithoutAUsablePreview)
{
    const TByteStream eps = Fixture("tiff-preview.eps");
    const std::uint32_t size = std::uint32_t(eps.size());
    const std::uint32_t tiffAt = HeaderField(eps, kTiffOffset);
    // The range cases sit right at the limits. With size 1000 and tiffAt 30, the length size -
    // tiffAt + 1 is 971 and ends at 1001, one byte too far. A length of 0xFFFFFFFF added to 30 in
    // 32 bits wraps to 29, which would pass a plain check of the sum. The WMF case also sets a
    // length of 1, so that the section is not empty.
    const struct {
        const char* Fault;
        TByteStream File;
    } cases[] = {
        {"empty", {}},
        {"plain PostScript", Fixture("plain.eps")},
        {"WMF preview only", Fixture("wmf-preview.eps")},
        {"magic only", TByteStream(eps.begin(), eps.begin() + 4)},
        {"header cut short", TByteStream(eps.begin(), eps.begin() + 29)},
        {"wrong magic", Patched(eps, 0, 0xC6D3D0C4, 4)},
        {"TIFF preview of no length", Patched(eps, kTiffLength, 0, 4)},
        {"TIFF preview past the end", Patched(eps, kTiffOffset, size, 4)},
        {"TIFF preview longer than the file", Patched(eps, kTiffLength, size - tiffAt + 1, 4)},
        {"TIFF preview length wrapping around", Patched(eps, kTiffLength, 0xFFFFFFFF, 4)},
        {"TIFF preview inside the header", Patched(eps, kTiffOffset, 0, 4)},
        {"PostScript past the end", Patched(eps, kPostScriptOffset, size, 4)},
        {"PostScript longer than the file", Patched(eps, kPostScriptLength, size, 4)},
        {"WMF preview past the end", Patched(Patched(eps, kWmfOffset, size, 4), kWmfLength, 1, 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadEps, c.File), kInvalidEps) << c.Fault;
}

TEST(EpsReader, RejectsEveryTruncation)
{
    test::ExpectRefusesEveryTruncation(ReadEps, "eps", {"tiff-preview.eps", "tiff-first.eps"}, kInvalidEps);
}

TEST(EpsReader, ReportsAFaultyPreviewAsTheTiffReaderDoes)
{
    const TByteStream eps = Fixture("tiff-preview.eps");
    const std::size_t tiffAt = HeaderField(eps, kTiffOffset);
    // The last case shortens only the length in the header. The final TIFF byte is still in the
    // file, so the error appears only if the TIFF reader is held to the section rather than to the
    // whole file.
    const struct {
        const char* Fault;
        TByteStream File;
        const char* Message;
    } cases[] = {
        {"LZW preview", Fixture("lzw-preview.eps"),
         "Cannot load image. The compression scheme is not supported for TIF/TIFF files."},
        {"preview that is no TIFF", Patched(eps, tiffAt, 0, 4),
         "Cannot load image. Invalid or unexpected TIF/TIFF image format."},
        {"preview section shorter than its TIFF", Patched(eps, kTiffLength, HeaderField(eps, kTiffLength) - 1, 4),
         "Stream read error in TIF/TIFF file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(ReadEps, c.File), c.Message) << c.Fault;
}

}  // namespace
}  // namespace licytex
