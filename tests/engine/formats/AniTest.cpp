#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/PixelGrid.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

using test::Patched;
using test::PixelGrid;
using test::ReadError;
using test::SamePixels;

constexpr char kInvalid[] = "Cannot load image. Invalid or unexpected ANI image format.";
constexpr char kColorFormat[] = "Invalid color format in ANI file.";
constexpr char kReadError[] = "Stream read error in ANI file.";

constexpr TColor32 kBlack = Color32(0, 0, 0);
constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kNone = 0;  // left undrawn

// Where the chunks of the fixtures sit (tests/data/ani/make_fixtures.py).
constexpr std::size_t kRiffSize = 4;
constexpr std::size_t kSequencedHeader = 12;
constexpr std::size_t kSequencedRate = 56;
constexpr std::size_t kSequencedSteps = 76;
constexpr std::size_t kSequencedFrameList = 122;
constexpr std::size_t kSequencedSecondFrame = 236;
constexpr std::size_t kPlainEmptyChunk = 68;
constexpr std::size_t kPlainFirstFrame = 88;

// Chunk ids as Patched stores them, the first letter lowest.
constexpr std::uint64_t kHeaderId = 'a' | 'n' << 8 | 'i' << 16 | std::uint64_t{'h'} << 24;
constexpr std::uint64_t kSequenceId = 's' | 'e' << 8 | 'q' << 16 | std::uint64_t{' '} << 24;

TByteStream Fixture(const std::string& name) { return ReadWholeFile(test::DataFile("ani/" + name)); }

TEST(AniReader, DrawsTheFirstFrameOfTheSequence)
{
    // The sequence starts at frame 1, the 1-bit cursor. On the black of a fresh raster its masked black
    // pixels draw nothing, and its inverting (masked white) ones turn black white. info_first.ani puts an
    // INFO list of padded odd-sized strings before the header; missized_list.ani declares that list 2 bytes
    // longer than it is, so the header starts 2 bytes before the list's declared end.
    const TBitmap32 cursor = PixelGrid(9, {kBlack, kWhite, kNone, kWhite, kBlack, kWhite, kNone, kWhite, kWhite,  //
                                           kWhite, kWhite, kNone, kNone, kWhite, kWhite, kBlack, kBlack, kNone});
    for (const char* name : {"sequenced.ani", "info_first.ani", "missized_list.ani"})
        EXPECT_TRUE(SamePixels(ReadAni(Fixture(name)).Image, cursor)) << name;
}

TEST(AniReader, WithoutSequenceDrawsTheFirstFrame)
{
    // Past an odd-sized and an empty chunk, the first frame: 3 x 1 at alpha 255, 128 (plum, blended
    // with black as round(c * 128 / 255)) and 0.
    EXPECT_TRUE(SamePixels(ReadAni(Fixture("plain.ani")).Image,
                           PixelGrid(3, {Color32(0, 128, 128), Color32(71, 35, 67), kNone})));
}

TEST(AniReader, RasterKeepsWhatTheCursorLeavesUndrawn)
{
    TBitmap32 raster(9, 2);
    raster.Clear(Color32(1, 2, 3));
    ConvertToRaster(ReadAni(Fixture("sequenced.ani")), TRasterRule::Drawn, raster);
    EXPECT_EQ(raster.Pixel(2, 0), Color32(1, 2, 3));
    EXPECT_EQ(raster.Pixel(3, 0), kWhite);
    EXPECT_EQ(raster.Pixel(6, 1), kBlack);
}

TEST(AniReader, RejectsMalformedFiles)
{
    const test::TPatchedFixture cases[] = {
        {"not RIFF", "plain.ani", 0, 'X', 1, kInvalid},
        {"not ACON", "plain.ani", 8, 'X', 1, kInvalid},
        {"RIFF size below its form type", "plain.ani", kRiffSize, 3, 4, kInvalid},
        {"RIFF size past the end", "plain.ani", kRiffSize, 400, 4, kReadError},
        {"chunk past the end", "plain.ani", 16, 1000, 4, kReadError},
        {"chunk past 4 GiB", "plain.ani", 16, 0xFFFFFFFF, 4, kReadError},
        {"no header chunk", "sequenced.ani", kSequencedHeader, 'X', 1, kInvalid},
        {"short header chunk", "sequenced.ani", kSequencedRate, kHeaderId, 4, kInvalid},
        {"first step past the frames", "sequenced.ani", kSequencedSteps + 8, 2, 4, kInvalid},
        {"empty sequence", "plain.ani", kPlainEmptyChunk, kSequenceId, 4, kInvalid},
        {"no frame list", "sequenced.ani", kSequencedFrameList + 8, 'X', 1, kInvalid},
        {"frame list past its chunk", "plain.ani", kPlainFirstFrame + 4, 1000, 4, kReadError},
        {"frame not an icon", "plain.ani", kPlainFirstFrame + 8 + 2, 7, 2, kInvalid},
        {"frame of 16 bits", "sequenced.ani", kSequencedSecondFrame + 8 + 22 + 14, 16, 2, kColorFormat},
        {"frame cut short", "sequenced.ani", kSequencedSecondFrame + 8 + 14, 0x200, 4, kInvalid},
    };
    test::ExpectRefusesPatchedFixtures(ReadAni, "ani", cases);
}

TEST(AniReader, RejectsEveryTruncation)
{
    // As it is, the RIFF size claims more than is left; with the size made to fit, the last chunk is cut short
    // or, cut between chunks, frames or the header are missing.
    for (const char* name : {"sequenced.ani", "plain.ani", "info_first.ani", "missized_list.ani"}) {
        const TByteStream file = Fixture(name);
        for (std::size_t size = 0; size < file.size(); ++size) {
            const auto cut = std::span(file).first(size);
            ASSERT_EQ(ReadError(ReadAni, cut), kReadError) << name << " cut to " << size;
            if (size < 12)
                continue;
            const std::string error =
                ReadError(ReadAni, Patched(TByteStream(cut.begin(), cut.end()), kRiffSize, size - 8, 4));
            ASSERT_TRUE(error == kReadError || error == kInvalid) << name << " cut to " << size << ": " << error;
        }
    }
}

// A chunk declared a few bytes longer or shorter than it is: where the next chunk should start there is no
// chunk id, but a known one starts close by. Further off, or where that is no known chunk, the file is refused.
TEST(AniReader, FindsTheNextChunkAfterOneMisSizedByAFewBytes)
{
    constexpr std::size_t kInfoListSize = 16;  // in missized_list.ani, declared as 36
    const TBitmap32 expected = ReadAni(Fixture("info_first.ani")).Image;
    for (const std::uint32_t declared : {34u, 33u, 32u, 35u, 36u, 38u, 42u}) {
        const TByteStream file = Patched(Fixture("missized_list.ani"), kInfoListSize, declared, 4);
        EXPECT_TRUE(SamePixels(ReadAni(file).Image, expected)) << declared;
    }
    for (const std::uint32_t declared : {24u, 44u, 60u}) {
        const std::string error = ReadError(ReadAni, Patched(Fixture("missized_list.ani"), kInfoListSize, declared, 4));
        EXPECT_TRUE(error == kReadError || error == kInvalid) << declared << ": " << error;
    }
}

TEST(AniReader, EndsOnChunksOfAnySize)
{
    // Empty chunks in a row, and every size of the first chunk, each either decoded or refused.
    TByteStream file = Fixture("plain.ani");
    TByteStream empties;
    for (int i = 0; i < 1000; ++i)
        empties.insert(empties.end(), {'z', 'e', 'r', 'o', 0, 0, 0, 0});
    file.insert(file.begin() + 12, empties.begin(), empties.end());
    EXPECT_EQ(ReadError(ReadAni, Patched(file, kRiffSize, file.size() - 8, 4)), "");
    for (std::uint32_t size = 0; size < 400; ++size) {
        const std::string error = ReadError(ReadAni, Patched(Fixture("plain.ani"), 16, size, 4));
        ASSERT_TRUE(error.empty() || error == kReadError || error == kInvalid) << size << ": " << error;
    }
}

}  // namespace
}  // namespace licytex
