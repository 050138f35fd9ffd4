#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/WideSample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace licytex {
namespace {

constexpr char kFormatName[] = "RLA";

constexpr std::size_t kActiveWindowOffset = 8;
constexpr std::size_t kColorTypeOffset = 18;
constexpr std::size_t kChannelCountsOffset = 20;
constexpr std::size_t kChannelBitsOffset = 658;
constexpr std::size_t kMatteTypeOffset = 660;
constexpr std::size_t kMatteBitsOffset = 662;
constexpr std::size_t kHeaderSize = 740;
// Files of this revision state their bit depths; older ones are always 8 bits a sample.
constexpr std::uint16_t kRevisionWithBitDepths = 0xFFFE;
constexpr int kDefaultBits = 8;
// The storage type that marks a group of channels as 32-bit floats; the others are integers of the stated bits.
constexpr std::int16_t kFloatType = 4;
constexpr int kFloatBits = 32;

constexpr int kColorChannels = 3;
constexpr int kMaxMatteChannels = 1;
// A run packet, a count and one byte, repeats it at most 128 times.
constexpr TBestRatio kRunLengthBest{128, 2};

[[noreturn]] void ThrowInvalidColorFormat() { throw EImageError("Invalid color format in RLA file."); }

int BytesPerSample(int bits) { return (bits + 7) / 8; }

// 10-bit samples are read widened to 16 bits.
std::uint32_t MaxSample(int bits) { return BytesPerSample(bits) == 1 ? 0xFFu : 0xFFFFu; }

// Repeating the top bits below, as OpenImageIO does, so that one rule narrows 10- and 16-bit samples alike. Larger
// values than 10 bits hold saturate.
std::uint16_t Widened10(std::uint16_t sample)
{
    const unsigned saturated = std::min<unsigned>(sample, 0x3FF);
    return std::uint16_t(saturated << 6 | saturated >> 4);
}

// How one group of channels (the colours, or the matte) is stored.
struct TChannelFormat {
    std::int16_t Bits = kDefaultBits;
    bool IsFloat = false;
};

struct TRlaHeader {
    // The active window is the picture; its edges are inclusive and rows count from the bottom.
    std::int16_t ActiveLeft = 0;
    std::int16_t ActiveRight = 0;
    std::int16_t ActiveBottom = 0;
    std::int16_t ActiveTop = 0;
    std::int16_t ColorChannels = 0;
    std::int16_t MatteChannels = 0;
    std::uint16_t Revision = 0;
    TChannelFormat Color;
    TChannelFormat Matte;

    int Width() const { return ActiveRight - ActiveLeft + 1; }
    int Height() const { return ActiveTop - ActiveBottom + 1; }
    int ChannelsRead() const { return kColorChannels + MatteChannels; }
    // What the lines of every channel read unpack to, two bytes for a 10- or 16-bit sample and four for a float.
    std::uint64_t DecodedBytes() const
    {
        const auto lineBytes =
            std::uint64_t(kColorChannels * BytesPerSample(Color.Bits) + MatteChannels * BytesPerSample(Matte.Bits));
        return lineBytes * std::uint64_t(Width()) * std::uint64_t(Height());
    }
};

// Floats are 32 bits; 32-bit integers, which no writer at hand makes, are refused.
bool IsSupported(TChannelFormat format)
{
    return format.IsFloat ? format.Bits == kFloatBits : format.Bits == 8 || format.Bits == 10 || format.Bits == 16;
}

// Red, green and blue, and an optional matte taken as alpha.
void Validate(const TRlaHeader& header)
{
    if (header.Width() <= 0 || header.Height() <= 0)
        ThrowInvalidFormat(kFormatName);
    if (header.ColorChannels != kColorChannels || header.MatteChannels < 0 ||
        header.MatteChannels > kMaxMatteChannels || !IsSupported(header.Color) ||
        (header.MatteChannels > 0 && !IsSupported(header.Matte)))
        ThrowInvalidColorFormat();
}

TRlaHeader ReadHeader(TByteReader& reader)
{
    const auto next = [&reader] { return std::int16_t(reader.U16BE()); };
    TRlaHeader header;
    reader.Seek(kActiveWindowOffset);
    header.ActiveLeft = next();
    header.ActiveRight = next();
    header.ActiveBottom = next();
    header.ActiveTop = next();
    reader.Seek(kChannelCountsOffset);
    header.ColorChannels = next();
    header.MatteChannels = next();
    reader.Skip(2);  // auxiliary channels, which follow the others in each line and are not needed
    header.Revision = reader.U16BE();
    // The storage types count only beside the bit depths: an older file is 8-bit integers whatever they say.
    if (header.Revision == kRevisionWithBitDepths) {
        reader.Seek(kColorTypeOffset);
        header.Color.IsFloat = next() == kFloatType;
        reader.Seek(kChannelBitsOffset);
        header.Color.Bits = next();
        reader.Seek(kMatteTypeOffset);
        header.Matte.IsFloat = next() == kFloatType;
        reader.Seek(kMatteBitsOffset);
        header.Matte.Bits = next();
    }
    reader.Seek(kHeaderSize);
    Validate(header);
    return header;
}

// A signed count byte: from 0 up, the next byte repeated count + 1 times; below 0, that many bytes as they are.
void DecodeRunLength(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> bytes)
{
    TByteReader reader(encoded, kFormatName);
    for (std::size_t filled = 0; filled < bytes.size();) {
        const auto count = std::int8_t(reader.U8());
        const std::size_t length = count >= 0 ? std::size_t(count) + 1 : std::size_t(-count);
        if (length > bytes.size() - filled)
            ThrowInvalidFormat(kFormatName);
        if (count >= 0) {
            std::fill_n(bytes.begin() + std::ptrdiff_t(filled), length, reader.U8());
        } else {
            const auto literal = reader.Bytes(length);
            std::copy(literal.begin(), literal.end(), bytes.begin() + std::ptrdiff_t(filled));
        }
        filled += length;
    }
}

// A value brought to 8 bits as NarrowSample brings an integer sample: to the nearest level, halves upward.
std::uint8_t Level(double fraction) { return std::uint8_t(std::floor(fraction * 255.0 + 0.5)); }

// Renderers store light brighter than white, and below black, as they computed it; the picture holds 0 to 1. A value
// that is not a number counts as nothing.
double Clamped(float value) { return value > 0 ? std::min(double(value), 1.0) : 0.0; }

// One channel of a scan line: integer samples of 0 to Max, or float values already clamped.
class TChannelLine {
public:
    TChannelLine(TChannelFormat format, std::size_t width)
        : format_(format),
          max_(MaxSample(format.Bits)),
          samples_(format.IsFloat ? 0 : width),
          values_(format.IsFloat ? width : 0)
    {
    }

    // Without a matte every pixel is fully covered.
    static TChannelLine FullCover(std::size_t width)
    {
        TChannelLine line({}, width);
        line.max_ = 1;
        std::fill(line.samples_.begin(), line.samples_.end(), std::uint16_t(1));
        return line;
    }

    bool IsFloat() const { return format_.IsFloat; }
    int Bits() const { return format_.Bits; }
    std::uint32_t Max() const { return max_; }
    std::uint16_t Sample(std::size_t x) const { return samples_[x]; }
    double Fraction(std::size_t x) const { return IsFloat() ? values_[x] : double(samples_[x]) / max_; }
    std::uint8_t Narrowed(std::size_t x) const
    {
        return IsFloat() ? Level(values_[x]) : NarrowSample(samples_[x], max_);
    }

    std::span<std::uint16_t> Samples() { return samples_; }
    std::span<double> Values() { return values_; }

private:
    TChannelFormat format_;
    std::uint32_t max_;
    std::vector<std::uint16_t> samples_;
    std::vector<double> values_;
};

// The channels of one scan line, each decoded into samples of its own depth. Wider integer samples are stored as
// byte planes, most significant first, each run-length encoded. Floats are stored raw after the channel's length,
// little-endian, as OpenImageIO writes and reads them.
class TScanLineReader {
public:
    TScanLineReader(TByteReader& reader, std::size_t width) : reader_(reader), width_(width), bytes_(2 * width) {}

    void ReadChannel(TChannelLine& line)
    {
        const auto encoded = reader_.Bytes(reader_.U16BE());
        if (line.IsFloat())
            ReadFloats(encoded, line.Values());
        else
            ReadIntegers(encoded, line.Bits(), line.Samples());
    }

private:
    void ReadIntegers(std::span<const std::uint8_t> encoded, int bits, std::span<std::uint16_t> samples)
    {
        DecodeRunLength(encoded, std::span(bytes_).first(width_ * std::size_t(BytesPerSample(bits))));
        for (std::size_t x = 0; x < width_; ++x)
            samples[x] = BytesPerSample(bits) == 1 ? bytes_[x] : std::uint16_t(bytes_[x] << 8 | bytes_[width_ + x]);
        if (bits == 10)
            std::transform(samples.begin(), samples.end(), samples.begin(), Widened10);
    }

    // Raw floats fill the channel exactly: any other length is not a line of this picture.
    void ReadFloats(std::span<const std::uint8_t> stored, std::span<double> values)
    {
        if (stored.size() != width_ * sizeof(float))
            ThrowInvalidFormat(kFormatName);
        TByteReader floats(stored, kFormatName);
        for (double& value : values)
            value = Clamped(std::bit_cast<float>(floats.U32LE()));
    }

    TByteReader& reader_;
    std::size_t width_;
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint32_t> ReadLineOffsets(TByteReader& reader, std::size_t height)
{
    if (height > reader.Remaining() / 4)
        reader.ThrowReadError();
    std::vector<std::uint32_t> offsets(height);
    for (std::uint32_t& offset : offsets)
        offset = reader.U32BE();
    return offsets;
}

// Where each line's channels lie: lines may share their stored bytes, which then count once.
std::uint64_t StoredLineBytes(std::span<const std::uint8_t> file, const std::vector<std::uint32_t>& lineOffsets,
                              const TRlaHeader& header)
{
    std::vector<TByteRange> lines;
    lines.reserve(lineOffsets.size());
    TByteReader reader(file, kFormatName);
    for (const std::uint32_t offset : lineOffsets) {
        reader.Seek(offset);
        for (int channel = 0; channel < header.ChannelsRead(); ++channel)
            reader.Skip(reader.U16BE());
        lines.push_back({offset, reader.Position() - offset});
    }
    return DistinctBytes(std::move(lines));
}

// The matte is multiplied into the stored colour (OpenImageIO reads it so, and renderers write it so by default);
// the raster holds straight colours. Both are divided at full depth, so a deep colour over a faint matte keeps its
// precision. Where nothing covers the pixel the colour stays as stored.
std::uint8_t StraightColor(std::uint32_t color, std::uint32_t colorMax, std::uint32_t matte, std::uint32_t matteMax)
{
    if (matte == 0)
        return NarrowSample(color, colorMax);
    const std::uint64_t numerator = std::uint64_t(color) * matteMax * 255u;
    const std::uint64_t denominator = std::uint64_t(colorMax) * matte;
    return std::uint8_t(std::min<std::uint64_t>((numerator + denominator / 2) / denominator, 255));
}

// The same for a colour or a matte of floats, divided as fractions of full intensity and cover.
std::uint8_t StraightColor(const TChannelLine& color, const TChannelLine& matte, std::size_t x)
{
    if (!color.IsFloat() && !matte.IsFloat())
        return StraightColor(color.Sample(x), color.Max(), matte.Sample(x), matte.Max());
    const double cover = matte.Fraction(x);
    return Level(cover == 0 ? color.Fraction(x) : std::min(color.Fraction(x) / cover, 1.0));
}

}  // namespace

TDecodedPicture ReadRla(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const TRlaHeader header = ReadHeader(reader);
    CheckPictureSize(header.Width(), header.Height(), file.size());
    const std::vector<std::uint32_t> lineOffsets = ReadLineOffsets(reader, std::size_t(header.Height()));
    CheckClaim(header.DecodedBytes(), StoredLineBytes(file, lineOffsets, header), kRunLengthBest);

    TDecodedPicture decoded;
    decoded.Image.SetSize(header.Width(), header.Height());
    decoded.HasAlphaByte = header.MatteChannels > 0;
    const std::size_t width = std::size_t(header.Width());
    TChannelLine red(header.Color, width), green(header.Color, width), blue(header.Color, width);
    TChannelLine matte = header.MatteChannels > 0 ? TChannelLine(header.Matte, width) : TChannelLine::FullCover(width);
    TScanLineReader line(reader, width);
    for (int fileRow = 0; fileRow < header.Height(); ++fileRow) {
        reader.Seek(lineOffsets[std::size_t(fileRow)]);
        for (TChannelLine* channel : {&red, &green, &blue})
            line.ReadChannel(*channel);
        if (header.MatteChannels > 0)
            line.ReadChannel(matte);
        TColor32* row = decoded.Image.ScanLine(header.Height() - 1 - fileRow);
        for (std::size_t x = 0; x < width; ++x)
            row[x] = Color32(StraightColor(red, matte, x), StraightColor(green, matte, x),
                             StraightColor(blue, matte, x), matte.Narrowed(x));
    }
    return decoded;
}

}  // namespace licytex
