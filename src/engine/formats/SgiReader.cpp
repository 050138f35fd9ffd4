/*
 * Decodes an SGI image from memory into a 32-bit picture. ReadSgi reads and validates the header,
 * then builds a TLineSource, which checks the stored data against the size the header gives before
 * the bitmap is allocated. For each row it fetches one line per channel as 8-bit samples, and
 * Compose merges them into pixels. The reader's position is shared state: ReadHeader must leave it
 * at the end of the header, because the line tables or raw samples are measured from there.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/SgiFormat.h"
#include "engine/formats/WideSample.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace licytex {

using namespace sgi;

namespace {

constexpr char kFormatName[] = "SGI";

// The low seven bits of a packet code. In 16-bit files the code is a whole 16-bit value, but its
// upper byte is ignored.
constexpr unsigned kPacketCountMask = 0x7F;
// A run packet, a count and one sample, repeats it at most 127 times: 127 bytes from 2, or 254 from 4 when 16-bit.
constexpr TBestRatio kRunLengthBest{kPacketCountMask, 2};

[[noreturn]] void ThrowInvalidColorFormat() { throw EImageError("Invalid color format in SGI file."); }

// Fields as stored. Code outside should ask Height() and Channels() rather than YSize and ZSize,
// which do not count for every Dimension.
struct TSgiHeader {
    std::uint16_t Magic = 0;
    std::uint8_t Storage = 0;
    std::uint8_t BytesPerSample = 0;
    std::uint16_t Dimension = 0;  // 1: a single row, 2: one channel, 3: several channels
    std::uint16_t XSize = 0;
    std::uint16_t YSize = 0;
    std::uint16_t ZSize = 0;
    std::uint32_t Colormap = 0;

    int Width() const { return XSize; }
    int Height() const { return Dimension == 1 ? 1 : YSize; }
    // ZSize is ignored below dimension 3, so a two-dimensional file may hold anything there, even
    // zero.
    std::size_t Channels() const { return Dimension == 3 ? ZSize : 1; }
    // Lines are stored channel after channel, each channel's from the bottom row up.
    std::size_t LineIndex(std::size_t channel, std::size_t fileRow) const
    {
        return channel * std::size_t(Height()) + fileRow;
    }
    std::size_t LineCount() const { return Channels() * std::size_t(Height()); }
    bool HasAlpha() const { return Channels() == 2 || Channels() == 4; }
};

// Later code relies on these limits: the channel count must fit ReadSgi's array of line buffers,
// and storage is either raw or run-length.
void Validate(const TSgiHeader& header)
{
    if (header.Magic != kMagic || header.Storage > kRunLengthStorage || header.Dimension < 1 || header.Dimension > 3 ||
        header.Width() == 0 || header.Height() == 0)
        ThrowInvalidFormat(kFormatName);
    if ((header.BytesPerSample != 1 && header.BytesPerSample != 2) || header.Channels() == 0 ||
        header.Channels() > kMaxChannels || header.Colormap != kNormalPixels)
        ThrowInvalidColorFormat();
}

TSgiHeader ReadHeader(TByteReader& reader)
{
    TSgiHeader header;
    header.Magic = reader.U16BE();
    header.Storage = reader.U8();
    header.BytesPerSample = reader.U8();
    header.Dimension = reader.U16BE();
    header.XSize = reader.U16BE();
    header.YSize = reader.U16BE();
    header.ZSize = reader.U16BE();
    reader.Seek(kColormapOffset);  // skipping the sample range and the name
    header.Colormap = reader.U32BE();
    reader.Seek(kHeaderSize);
    Validate(header);
    return header;
}

std::uint8_t ReadSample(TByteReader& reader, std::size_t bytesPerSample)
{
    return bytesPerSample == 1 ? reader.U8() : NarrowSample(reader.U16BE());
}

// Packets count samples: a literal packet has its own, a run packet one to repeat. A zero count ends the line;
// samples it leaves out stay zero.
void DecodeRunLengthLine(std::span<const std::uint8_t> encoded, std::size_t bytesPerSample,
                         std::span<std::uint8_t> samples)
{
    // The reader sees only this line's bytes, so a packet cannot take samples from the next line.
    TByteReader reader(encoded, kFormatName);
    for (std::size_t x = 0; x < samples.size();) {
        const unsigned code = bytesPerSample == 1 ? reader.U8() : reader.U16BE();
        const std::size_t count = code & kPacketCountMask;
        if (count == 0)
            return;
        // Comparing with the space left keeps writes inside the line: at x = 8 of 10 samples, a
        // count of 3 is rejected.
        if (count > samples.size() - x)
            ThrowInvalidFormat(kFormatName);
        const bool literal = (code & kLiteralFlag) != 0;
        // A run's sample is stored once, so it is read before the loop; literal samples are read
        // inside it.
        const std::uint8_t repeated = literal ? 0 : ReadSample(reader, bytesPerSample);
        for (std::size_t i = 0; i < count; ++i)
            samples[x++] = literal ? ReadSample(reader, bytesPerSample) : repeated;
    }
}

// Where each line is, as the file's tables say; every line must lie inside the file.
struct TLineTable {
    std::vector<std::uint32_t> Starts;
    std::vector<std::uint32_t> Lengths;

    // Lines may share their stored bytes, which then count once.
    std::uint64_t StoredBytes() const
    {
        std::vector<TByteRange> lines(Starts.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = {Starts[i], Lengths[i]};
        return DistinctBytes(std::move(lines));
    }
};

TLineTable ReadLineTable(TByteReader& reader, std::size_t lineCount)
{
    // Each line takes two 4-byte entries. Checking first keeps a false line count from growing the
    // vectors.
    if (lineCount > reader.Remaining() / 8)
        reader.ThrowReadError();
    TLineTable table;
    // The file holds all the starts first, then all the lengths.
    for (auto* column : {&table.Starts, &table.Lengths})
        for (std::size_t i = 0; i < lineCount; ++i)
            column->push_back(reader.U32BE());
    // The sum is widened to 64 bits so that it cannot wrap. Read depends on this check when it
    // cuts lines out of the file.
    for (std::size_t i = 0; i < lineCount; ++i)
        if (std::uint64_t(table.Starts[i]) + table.Lengths[i] > reader.Size())
            reader.ThrowReadError();
    return table;
}

// One line of one channel, as 8-bit samples.
class TLineSource {
public:
    TLineSource(std::span<const std::uint8_t> file, const TSgiHeader& header, TByteReader& reader)
        : file_(file), header_(header)
    {
        // 64 bits are needed: four channels of 65535 by 65535 16-bit samples come to about 34
        // billion bytes.
        const std::uint64_t lineSize = std::uint64_t(header.Width()) * header.BytesPerSample;
        if (header.Storage == kRunLengthStorage) {
            table_ = ReadLineTable(reader, header.LineCount());
            // Weighs the claimed size against the stored bytes: packets filling 200 bytes can
            // describe at most 12700.
            CheckClaim(lineSize * header.LineCount(), table_.StoredBytes(), kRunLengthBest);
        } else if (lineSize * header.LineCount() > reader.Remaining()) {
            reader.ThrowReadError();
        }
    }

    void Read(std::size_t channel, std::size_t fileRow, std::span<std::uint8_t> samples) const
    {
        const std::size_t line = header_.LineIndex(channel, fileRow);
        const std::size_t bytesPerSample = header_.BytesPerSample;
        if (header_.Storage == kRunLengthStorage) {
            // The caller reuses its buffers from row to row, and a line may end early, so old
            // samples must be cleared.
            std::fill(samples.begin(), samples.end(), 0);
            DecodeRunLengthLine(file_.subspan(table_.Starts[line], table_.Lengths[line]), bytesPerSample, samples);
            return;
        }
        const std::size_t lineSize = samples.size() * bytesPerSample;
        TByteReader reader(file_.subspan(kHeaderSize + line * lineSize, lineSize), kFormatName);
        for (std::uint8_t& sample : samples)
            sample = ReadSample(reader, bytesPerSample);
    }

private:
    // A view only; the file's bytes must outlive this object.
    std::span<const std::uint8_t> file_;
    TSgiHeader header_;
    // Stays empty for uncompressed files.
    TLineTable table_;
};

// One, two, three or four channels: grey, grey and alpha, red green blue, red green blue alpha.
TColor32 Compose(const std::array<std::vector<std::uint8_t>, kMaxChannels>& lines, std::size_t channels, std::size_t x)
{
    const auto sample = [&](std::size_t channel) { return lines[channel][x]; };
    switch (channels) {
    case 1:
        return Color32(sample(0), sample(0), sample(0));
    case 2:
        return Color32(sample(0), sample(0), sample(0), sample(1));
    case 3:
        return Color32(sample(0), sample(1), sample(2));
    // Only four channels can get here, as Validate has refused zero and more than four.
    default:
        return Color32(sample(0), sample(1), sample(2), sample(3));
    }
}

}  // namespace

TDecodedPicture ReadSgi(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const TSgiHeader header = ReadHeader(reader);
    CheckPictureSize(header.Width(), header.Height(), file.size());
    const TLineSource source(file, header, reader);

    TDecodedPicture decoded;
    decoded.Image.SetSize(header.Width(), header.Height());
    decoded.HasAlphaByte = header.HasAlpha();
    std::array<std::vector<std::uint8_t>, kMaxChannels> lines;
    for (auto& line : lines)
        line.resize(std::size_t(header.Width()));
    for (int fileRow = 0; fileRow < header.Height(); ++fileRow) {
        for (std::size_t channel = 0; channel < header.Channels(); ++channel)
            source.Read(channel, std::size_t(fileRow), lines[channel]);
        TColor32* row = decoded.Image.ScanLine(header.Height() - 1 - fileRow);
        for (std::size_t x = 0; x < std::size_t(header.Width()); ++x)
            row[x] = Compose(lines, header.Channels(), x);
    }
    return decoded;
}

}  // namespace licytex
