#include "engine/job/Rounds.h"
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/FileFormatList.h"
#include "support/CodecTesting.h"
#include "support/ReferenceLanczos.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace licytex {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// A photo large enough to take many turns of decoding.
TByteStream PhotoFile()
{
    const TBitmap32 photo =
        test::ReferenceResample(ReadJpeg(ReadWholeFile(test::DataFile("jpeg/baseline-420.jpg"))).Image, 301, 203);
    return test::Encode(*FileFormatList().NewEncoder("x.jpg"), photo);
}

// A size the row encoders below refuse: its round fails as it starts, most likely while the source is
// still being decoded.
constexpr TSize kRefusedSize{7, 1};
constexpr char kRefusedSizeError[] = "refused size";

std::unique_ptr<TRowEncoder> JpegRowEncoderRefusingOneSize(TSize size)
{
    if (size == kRefusedSize)
        throw EImageError(kRefusedSizeError);
    return FileFormatList().NewEncoder("x.jpg")->RowEncoders()(size);
}

std::string ReadError(const TByteStream& file)
{
    try {
        ReadJpeg(file);
    } catch (const EImageError& error) {
        return error.what();
    }
    return "";
}

// The plain job decodes the whole source before any round: a round's own error comes only once the
// source is decoded, and a decoding error comes first.
TEST(Rounds, ARoundsErrorComesOnceTheSourceIsDecodedWhole)
{
    const TByteStream file = PhotoFile();
    TJpegDecoder decoder(file);
    TBitmap32 source;
    source.SetSizeForOverwrite(decoder.Width(), decoder.Height());
    const std::vector<TSize> sizes{{source.Width(), source.Height()}, kRefusedSize};
    TRounds rounds(source, true, &decoder, sizes, 0, JpegRowEncoderRefusingOneSize);
    EXPECT_THAT([&] { rounds.Run(); }, ThrowsMessage<EImageError>(StrEq(kRefusedSizeError)));
    EXPECT_EQ(decoder.RowsDecoded(), decoder.Height());
    EXPECT_TRUE(test::SamePixels(source, ReadJpeg(file).Image));
}

// A size too large for any JPEG file is a round that fits no budget, given up at once; the source is
// still decoded whole.
TEST(Rounds, ASizeNoJpegFileCanHaveFitsNoBudget)
{
    const TByteStream file = PhotoFile();
    TJpegDecoder decoder(file);
    TBitmap32 source;
    source.SetSizeForOverwrite(decoder.Width(), decoder.Height());
    const std::vector<TSize> sizes{{source.Width(), source.Height()}, {70000, 1}};
    TRounds rounds(source, true, &decoder, sizes, 0, FileFormatList().NewEncoder("x.jpg")->RowEncoders());
    EXPECT_EQ(rounds.Run(), std::nullopt);
    EXPECT_EQ(decoder.RowsDecoded(), decoder.Height());
}

TEST(Rounds, ADecodingErrorComesBeforeARoundsError)
{
    TByteStream file = PhotoFile();
    // A second start-of-image marker at the end: libjpeg fails once every row is decoded.
    file.back() = 0xD8;
    file.insert(file.end(), {0xFF, 0xD9});
    const std::string message = ReadError(file);
    ASSERT_FALSE(message.empty());
    TJpegDecoder decoder(file);
    TBitmap32 source;
    source.SetSizeForOverwrite(decoder.Width(), decoder.Height());
    const std::vector<TSize> sizes{{source.Width(), source.Height()}, kRefusedSize};
    TRounds rounds(source, true, &decoder, sizes, 0, JpegRowEncoderRefusingOneSize);
    EXPECT_THAT([&] { rounds.Run(); }, ThrowsMessage<EImageError>(StrEq(message)));
}

}  // namespace
}  // namespace licytex
