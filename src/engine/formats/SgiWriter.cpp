#include "engine/core/ImageError.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"
#include "engine/formats/SgiFormat.h"

#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace licytex {

using namespace sgi;

namespace {

constexpr std::uint8_t kBytesPerChannel = 1;
constexpr std::uint16_t kGreyDimension = 2;   // one channel
constexpr std::uint16_t kColorDimension = 3;  // several channels
constexpr std::uint32_t kPixelMin = 0;
constexpr std::uint32_t kPixelMax = 255;
constexpr int kMaxDimension = 65535;

constexpr std::size_t kMaxPacket = 127;
// Two equal bytes as a run cost as much as inside a literal, and splitting the literal costs one more.
constexpr std::size_t kMinRun = 3;

// At worst every sample costs a count byte besides itself, and every line a terminator and two table
// entries, so every offset fits the 32-bit tables.
static_assert(kHeaderSize + TBitmap32::kMaxPixels * kMaxChannels * 2 + kMaxDimension * kMaxChannels * 9 <
              std::numeric_limits<std::uint32_t>::max());

using TChannel = std::uint8_t (*)(TColor32 color);

std::uint8_t Opaque(TColor32) { return 255; }

constexpr TChannel kGreyChannels[] = {LumaOf};
constexpr TChannel kRgbChannels[] = {RedOf, GreenOf, BlueOf};
constexpr TChannel kRgbaChannels[] = {RedOf, GreenOf, BlueOf, Opaque};

void CheckWritable(TSize size)
{
    if (size.Width == 0 || size.Height == 0)
        throw EImageError("Cannot save a picture of zero width or height as an SGI image.");
    if (size.Width > kMaxDimension || size.Height > kMaxDimension)
        throw EImageError("The picture is too large for an SGI file (at most 65535 pixels wide and high).");
}

void PutHeader(TByteStream& out, TSize size, std::size_t channels)
{
    PutU16BE(out, kMagic);
    PutU8(out, kRunLengthStorage);
    PutU8(out, kBytesPerChannel);
    PutU16BE(out, channels == 1 ? kGreyDimension : kColorDimension);
    PutU16BE(out, std::uint16_t(size.Width));
    PutU16BE(out, std::uint16_t(size.Height));
    PutU16BE(out, std::uint16_t(channels));
    PutU32BE(out, kPixelMin);
    PutU32BE(out, kPixelMax);
    out.resize(kColormapOffset);  // unused field and an empty image name
    PutU32BE(out, kNormalPixels);
    out.resize(kHeaderSize);
}

// Equal bytes from start on, at most one packet of them.
std::size_t RunLength(std::span<const std::uint8_t> line, std::size_t start)
{
    std::size_t end = start + 1;
    while (end < line.size() && line[end] == line[start] && end - start < kMaxPacket)
        ++end;
    return end - start;
}

// Bytes from start up to the next run worth its own packet, at most one packet of them.
std::size_t LiteralLength(std::span<const std::uint8_t> line, std::size_t start)
{
    std::size_t end = start + 1;
    while (end < line.size() && end - start < kMaxPacket && RunLength(line, end) < kMinRun)
        ++end;
    return end - start;
}

void EncodeLine(std::span<const std::uint8_t> line, TByteStream& out)
{
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t run = RunLength(line, start);
        if (run >= kMinRun) {
            PutU8(out, std::uint8_t(run));
            PutU8(out, line[start]);
            start += run;
        } else {
            const std::size_t count = LiteralLength(line, start);
            PutU8(out, std::uint8_t(kLiteralFlag | count));
            out.insert(out.end(), line.begin() + std::ptrdiff_t(start), line.begin() + std::ptrdiff_t(start + count));
            start += count;
        }
    }
    PutU8(out, 0);
}

// The file is the header, the start and length of every encoded line, then the lines: channel by
// channel, each from the bottom row up, in the order of the tables. Rows come top down, so each
// channel's lines are kept apart until Finish lays them out; the tables' size follows from the
// picture's size, so the bytes so far are known all along.
class TSgiRowEncoder final : public TRowEncoder {
public:
    TSgiRowEncoder(TSize size, std::span<const TChannel> channels)
        : size_(size),
          channels_(channels),
          dataOffset_(kHeaderSize + 2 * 4 * std::size_t(size.Height) * channels.size()),
          lines_(channels.size()),
          line_(std::size_t(size.Width))
    {
        CheckWritable(size);
    }

    void WriteRows(const TColor32* rows, int count) override
    {
        for (int y = 0; y < count; ++y) {
            const TColor32* row = rows + std::size_t(y) * line_.size();
            for (std::size_t c = 0; c < channels_.size(); ++c) {
                for (std::size_t x = 0; x < line_.size(); ++x)
                    line_[x] = channels_[c](row[x]);
                TChannelLines& lines = lines_[c];
                const std::size_t before = lines.Data.size();
                EncodeLine(line_, lines.Data);
                lines.Ends.push_back(std::uint32_t(lines.Data.size()));
                dataSize_ += lines.Data.size() - before;
            }
        }
    }

    std::size_t BytesWritten() const override { return dataOffset_ + dataSize_; }

    TByteStream Finish() override
    {
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> lengths;
        std::size_t position = dataOffset_;
        ForEachLineInFileOrder([&](std::span<const std::uint8_t> line) {
            starts.push_back(std::uint32_t(position));
            lengths.push_back(std::uint32_t(line.size()));
            position += line.size();
        });
        TByteStream out;
        out.reserve(dataOffset_ + dataSize_);
        PutHeader(out, size_, channels_.size());
        for (const std::uint32_t start : starts)
            PutU32BE(out, start);
        for (const std::uint32_t length : lengths)
            PutU32BE(out, length);
        ForEachLineInFileOrder(
            [&](std::span<const std::uint8_t> line) { out.insert(out.end(), line.begin(), line.end()); });
        return out;
    }

private:
    // One channel's encoded lines, top down, one after another.
    struct TChannelLines {
        TByteStream Data;
        std::vector<std::uint32_t> Ends;  // of each line in Data
    };

    // Channel by channel, each from the bottom row up.
    template <typename TVisit>
    void ForEachLineInFileOrder(TVisit visit) const
    {
        for (const TChannelLines& lines : lines_)
            for (std::size_t y = lines.Ends.size(); y-- > 0;) {
                const std::size_t start = y > 0 ? lines.Ends[y - 1] : 0;
                visit(std::span(lines.Data).subspan(start, lines.Ends[y] - start));
            }
    }

    TSize size_;
    std::span<const TChannel> channels_;
    std::size_t dataOffset_;
    std::size_t dataSize_ = 0;
    std::vector<TChannelLines> lines_;
    std::vector<std::uint8_t> line_;
};

std::unique_ptr<TRowEncoder> NewSgiGreyRowEncoder(TSize size)
{
    return std::make_unique<TSgiRowEncoder>(size, kGreyChannels);
}
std::unique_ptr<TRowEncoder> NewSgiRgbRowEncoder(TSize size)
{
    return std::make_unique<TSgiRowEncoder>(size, kRgbChannels);
}
std::unique_ptr<TRowEncoder> NewSgiRgbaRowEncoder(TSize size)
{
    return std::make_unique<TSgiRowEncoder>(size, kRgbaChannels);
}

}  // namespace

// Alpha is never stored, as in JPEG: watermark text lowers it at its edges, which would show as holes.
// The four-channel kind needs an alpha channel and gets an opaque one.
std::unique_ptr<TGraphic> NewSgiRgbWriter() { return NewRowEncodingWriter(NewSgiRgbRowEncoder); }
std::unique_ptr<TGraphic> NewSgiRgbaWriter() { return NewRowEncodingWriter(NewSgiRgbaRowEncoder); }
std::unique_ptr<TGraphic> NewSgiGreyWriter() { return NewRowEncodingWriter(NewSgiGreyRowEncoder); }

}  // namespace licytex
