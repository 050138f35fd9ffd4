#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/LabColor.h"
#include "engine/formats/PsdFormat.h"
#include "engine/formats/WideSample.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace licytex {

using namespace psd;

namespace {

constexpr char kFormatName[] = "PSD";

constexpr std::uint16_t kMaxChannels = 56;
constexpr std::size_t kPaletteSize = 768;  // 256 reds, then 256 greens, then 256 blues

constexpr std::size_t kMaxUsedChannels = 5;  // four inks and an alpha

[[noreturn]] void ThrowInvalidColorFormat() { throw EImageError("Invalid color format in PSD file."); }

struct TPsdHeader {
    std::uint32_t Signature = 0;
    std::uint16_t Version = 0;
    std::uint16_t Channels = 0;
    std::uint32_t Height = 0;
    std::uint32_t Width = 0;
    std::uint16_t Depth = 0;
    std::uint16_t Mode = 0;

    std::size_t ColorChannels() const { return Mode == kRgbMode || Mode == kLabMode ? 3 : Mode == kCmykMode ? 4 : 1; }
    // The first channel after the colours is the picture's transparency; palettes and bitmaps have none.
    bool HasAlpha() const { return Mode != kIndexedMode && Mode != kBitmapMode && Channels > ColorChannels(); }
    std::size_t UsedChannels() const { return ColorChannels() + (HasAlpha() ? 1 : 0); }
    std::size_t RowBytes() const { return (std::size_t(Width) * Depth + 7) / 8; }
};

bool IsKnownMode(std::uint16_t mode)
{
    return mode == kBitmapMode || mode == kGreyMode || mode == kIndexedMode || mode == kRgbMode || mode == kCmykMode ||
           mode == kDuotoneMode || mode == kLabMode;
}

void Validate(const TPsdHeader& header)
{
    if (header.Signature != kSignature || header.Version != kVersion || header.Channels == 0 ||
        header.Channels > kMaxChannels || header.Width == 0 || header.Height == 0)
        ThrowInvalidFormat(kFormatName);
    const bool depthFitsMode = header.Mode == kBitmapMode ? header.Depth == 1 : header.Depth == 8 || header.Depth == 16;
    if (!IsKnownMode(header.Mode) || !depthFitsMode || header.Channels < header.ColorChannels())
        ThrowInvalidColorFormat();
}

TPsdHeader ReadHeader(TByteReader& reader)
{
    TPsdHeader header;
    header.Signature = reader.U32BE();
    header.Version = reader.U16BE();
    reader.Skip(6);  // reserved
    header.Channels = reader.U16BE();
    header.Height = reader.U32BE();
    header.Width = reader.U32BE();
    header.Depth = reader.U16BE();
    header.Mode = reader.U16BE();
    Validate(header);
    return header;
}

using TPalette = std::array<TColor32, 256>;

// Only indexed pictures use the colour mode data; duotone keeps its inks there, which are ignored (shown as grey).
TPalette ReadColorModeData(TByteReader& reader, const TPsdHeader& header)
{
    const std::uint32_t length = reader.U32BE();
    TPalette palette{};
    if (header.Mode != kIndexedMode) {
        reader.Skip(length);
        return palette;
    }
    if (length != kPaletteSize)
        ThrowInvalidFormat(kFormatName);
    const auto planes = reader.Bytes(kPaletteSize);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = Color32(planes[i], planes[256 + i], planes[512 + i]);
    return palette;
}

void SkipSection(TByteReader& reader) { reader.Skip(reader.U32BE()); }

// One signed count byte before each packet: 0 to 127 copies the next count + 1 bytes, -1 to -127 repeats the next
// byte 1 - count times, -128 does nothing. The row must come out whole.
void UnpackRow(std::span<const std::uint8_t> packed, std::span<std::uint8_t> row)
{
    TByteReader reader(packed, kFormatName);
    for (std::size_t x = 0; x < row.size();) {
        const auto count = static_cast<std::int8_t>(reader.U8());
        if (count == -128)
            continue;
        const std::size_t length = count >= 0 ? std::size_t(count) + 1 : std::size_t(1 - count);
        if (length > row.size() - x)
            ThrowInvalidFormat(kFormatName);
        if (count >= 0)
            std::ranges::copy(reader.Bytes(length), row.begin() + std::ptrdiff_t(x));
        else
            std::fill_n(row.begin() + std::ptrdiff_t(x), length, reader.U8());
        x += length;
    }
}

// Fewest packed bytes that fill a row: a repeat packet of two bytes for every 128 bytes.
std::size_t MinimumPackedRow(std::size_t rowBytes) { return (rowBytes + 127) / 128 * 2; }

// The stored bytes of one row of one channel of the flattened picture, unpacked when the file packs them.
class TRowSource {
public:
    TRowSource(std::span<const std::uint8_t> file, const TPsdHeader& header, TByteReader& reader)
        : file_(file), rowBytes_(header.RowBytes()), height_(header.Height), unpacked_(rowBytes_)
    {
        const std::uint16_t compression = reader.U16BE();
        if (compression == kZip || compression == kZipWithPrediction)
            throw EImageError("Cannot load image. The compression scheme is not supported for PSD files.");
        if (compression != kRawData && compression != kPackBits)
            ThrowInvalidFormat(kFormatName);
        const std::uint64_t usedRows = std::uint64_t(header.UsedChannels()) * height_;
        if (compression == kPackBits)
            ReadRowTable(reader, std::uint64_t(header.Channels) * height_, usedRows);
        else if (usedRows * rowBytes_ > reader.Remaining())
            reader.ThrowReadError();
        dataStart_ = reader.Position();
    }

    std::span<const std::uint8_t> Row(std::size_t channel, std::size_t y)
    {
        const std::size_t index = channel * height_ + y;
        if (rowStarts_.empty())
            return file_.subspan(dataStart_ + index * rowBytes_, rowBytes_);
        UnpackRow(file_.subspan(rowStarts_[index], rowStarts_[index + 1] - rowStarts_[index]), unpacked_);
        return unpacked_;
    }

private:
    // Packed rows follow a table of their lengths, one for every row of every channel; the rows of the channels
    // in use must lie in the file and each be long enough to fill its row.
    void ReadRowTable(TByteReader& reader, std::uint64_t rowCount, std::uint64_t usedRows)
    {
        if (rowCount * 2 > reader.Remaining())
            reader.ThrowReadError();
        std::vector<std::uint16_t> lengths(rowCount);
        for (auto& length : lengths)
            length = reader.U16BE();
        std::size_t start = reader.Position();
        rowStarts_.reserve(usedRows + 1);
        for (std::size_t i = 0; i < usedRows; ++i) {
            rowStarts_.push_back(start);
            start += lengths[i];
            if (lengths[i] < MinimumPackedRow(rowBytes_) || start > file_.size())
                reader.ThrowReadError();
        }
        rowStarts_.push_back(start);
    }

    std::span<const std::uint8_t> file_;
    std::size_t rowBytes_;
    std::size_t height_;
    std::size_t dataStart_ = 0;
    std::vector<std::size_t> rowStarts_;  // empty when rows are stored raw
    std::vector<std::uint8_t> unpacked_;
};

// One row of one channel as 8-bit samples; a bitmap's set bits are black.
void ToSamples(std::span<const std::uint8_t> row, std::uint16_t depth, std::span<std::uint8_t> samples)
{
    for (std::size_t x = 0; x < samples.size(); ++x) {
        if (depth == 1)
            samples[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        else if (depth == 8)
            samples[x] = row[x];
        else
            samples[x] = NarrowSample(std::uint16_t(row[2 * x] << 8 | row[2 * x + 1]));
    }
}

// Inks are stored inverted (255 is no ink); each colour is its own ink's and the black's coverage removed from white.
std::uint8_t UnderInk(std::uint8_t inverted, std::uint8_t invertedBlack)
{
    return std::uint8_t((inverted * invertedBlack + 127) / 255);
}

// Photoshop stores the flattened colours of a transparent picture blended onto white, whose level in the channel is
// white; this takes the white out, rounding down as ImageMagick does.
std::uint8_t Unmatted(std::uint8_t matted, std::uint8_t alpha, int white = 255)
{
    if (alpha == 0)
        return matted;  // no colour shows
    return std::uint8_t(std::clamp((matted * 255 - white * (255 - alpha)) / alpha, 0, 255));
}

TColor32 Unmatted(TColor32 color)
{
    const std::uint8_t alpha = AlphaOf(color);
    return Color32(Unmatted(RedOf(color), alpha), Unmatted(GreenOf(color), alpha), Unmatted(BlueOf(color), alpha),
                   alpha);
}

using TChannelRows = std::array<std::vector<std::uint8_t>, kMaxUsedChannels>;

TColor32 ComposeMatted(const TPsdHeader& header, const TPalette& palette, const TChannelRows& rows, std::size_t x)
{
    const auto sample = [&](std::size_t channel) { return rows[channel][x]; };
    const std::uint8_t alpha = header.HasAlpha() ? sample(header.ColorChannels()) : 255;
    switch (header.Mode) {
    case kIndexedMode:
        return palette[sample(0)];
    case kRgbMode:
        return Color32(sample(0), sample(1), sample(2), alpha);
    case kCmykMode:
        return Color32(UnderInk(sample(0), sample(3)), UnderInk(sample(1), sample(3)), UnderInk(sample(2), sample(3)),
                       alpha);
    default:
        return Color32(sample(0), sample(0), sample(0), alpha);
    }
}

// Lab samples: L from 0 to 255 for 0 to 100, a and b offset by 128. A transparent Lab picture is taken to be blended
// onto Lab white (L 255, a and b 128), so the white comes out of the samples before they become sRGB.
constexpr double kLabLightnessScale = 100.0 / 255.0;
constexpr int kLabNeutral = 128;

TColor32 ComposeLab(const TPsdHeader& header, const TChannelRows& rows, std::size_t x)
{
    const std::uint8_t alpha = header.HasAlpha() ? rows[header.ColorChannels()][x] : 255;
    const auto sample = [&](std::size_t channel, int white) {
        return header.HasAlpha() ? Unmatted(rows[channel][x], alpha, white) : rows[channel][x];
    };
    const TColor32 color = LabToSrgb(sample(0, 255) * kLabLightnessScale, sample(1, kLabNeutral) - kLabNeutral,
                                     sample(2, kLabNeutral) - kLabNeutral);
    return (color & kColorMask) | TColor32{alpha} << 24;
}

TColor32 Compose(const TPsdHeader& header, const TPalette& palette, const TChannelRows& rows, std::size_t x)
{
    if (header.Mode == kLabMode)
        return ComposeLab(header, rows, x);
    const TColor32 color = ComposeMatted(header, palette, rows, x);
    return header.HasAlpha() ? Unmatted(color) : color;
}

}  // namespace

// The flattened picture that follows the layers: the layers themselves are skipped.
TDecodedPicture ReadPsd(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const TPsdHeader header = ReadHeader(reader);
    CheckPictureSize(header.Width, header.Height, file.size());
    const TPalette palette = ReadColorModeData(reader, header);
    SkipSection(reader);  // image resources
    SkipSection(reader);  // layers and masks
    TRowSource source(file, header, reader);

    TDecodedPicture decoded;
    decoded.Image.SetSize(int(header.Width), int(header.Height));
    decoded.HasAlphaByte = header.HasAlpha();
    TChannelRows rows;
    for (std::size_t channel = 0; channel < header.UsedChannels(); ++channel)
        rows[channel].resize(header.Width);
    for (std::size_t y = 0; y < header.Height; ++y) {
        for (std::size_t channel = 0; channel < header.UsedChannels(); ++channel)
            ToSamples(source.Row(channel, y), header.Depth, rows[channel]);
        TColor32* row = decoded.Image.ScanLine(int(y));
        for (std::size_t x = 0; x < header.Width; ++x)
            row[x] = Compose(header, palette, rows, x);
    }
    return decoded;
}

}  // namespace licytex
