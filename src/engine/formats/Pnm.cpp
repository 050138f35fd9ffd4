/*
 * Reads Netpbm pictures of the kinds P1 to P6 into a 32-bit raster and writes the binary P5 and P6
 * forms. ReadPnm takes the kind from the magic, has the lexer parse the header text, then decodes
 * row by row: samples first, then their output levels from a table. The lexer and the raw row
 * reader draw on one TByteReader, so the header must be consumed exactly before pixel data is
 * read. On the writing side, encoding and size calculation share one header builder, which keeps
 * their byte counts equal.
 */
#include "engine/core/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ByteWriter.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/EncodingWriter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace licytex {
namespace {

// Outside 0..255, so no byte of the file can be mistaken for it; this is why characters travel as
// int.
constexpr int kEndOfFile = -1;
// Keeps the later casts of width and height to int lossless.
constexpr std::uint32_t kMaxDimension = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMaxSampleValue = 65535;
constexpr std::uint32_t kMaxByteSample = 255;

struct TPnmKind {
    std::string_view Name;  // as the messages quote it
    int Channels;
    bool Bitmap;  // one bit per pixel, 1 = black
};

constexpr TPnmKind kBitmapKind{"PBM", 1, true};
constexpr TPnmKind kGrayMapKind{"PGM", 1, false};
constexpr TPnmKind kPixMapKind{"PPM", 3, false};

struct TPnmHeader {
    const TPnmKind* Kind;
    bool Plain;  // samples written as decimal text
    int Width;
    int Height;
    // Stays 1 for bitmaps, whose header has no such number.
    std::uint32_t MaxValue;
};

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The text side of Netpbm: the header and plain samples, where a '#' comment reads as the line break ending it.
class TPnmLexer {
public:
    // Nothing is buffered here: each character comes straight from the shared reader, so raw rows
    // can go on where the lexer stopped.
    TPnmLexer(TByteReader& reader, std::string_view name) : reader_(reader), name_(name) {}

    [[noreturn]] void ThrowFormatError() const { ThrowInvalidFormat(name_); }
    [[noreturn]] void ThrowReadError() const { reader_.ThrowReadError(); }

    int NextNonSpace()
    {
        int c;
        do
            c = NextChar();
        while (IsSpace(c));
        return c;
    }

    // A decimal number after optional whitespace, ended by one whitespace byte, a comment or the end of the file.
    // nullopt when the file ends before it starts; anything else malformed or above the limit is a format error.
    std::optional<std::uint32_t> ReadNumber(std::uint32_t limit)
    {
        int c = NextNonSpace();
        if (c == kEndOfFile)
            return std::nullopt;
        if (!IsDigit(c))
            ThrowFormatError();
        // 64 bits hold the step before the check: a value within the limit, times ten plus a
        // digit, can exceed 32 bits when the limit is 2147483647.
        std::uint64_t value = 0;
        for (; IsDigit(c); c = NextChar()) {
            value = value * 10 + std::uint64_t(c - '0');
            if (value > limit)
                ThrowFormatError();
        }
        // The ending byte is already consumed here. After the last header number, raw data
        // therefore starts at the very next byte, even if that byte looks like whitespace.
        if (c != kEndOfFile && !IsSpace(c))
            ThrowFormatError();
        return std::uint32_t(value);
    }

    std::uint32_t ReadHeaderNumber(std::uint32_t limit)
    {
        // A header that breaks off is a format error, whereas pixel data that breaks off is a read
        // error; hence ReadNumber leaves the choice to its caller.
        const std::optional<std::uint32_t> value = ReadNumber(limit);
        if (!value)
            ThrowFormatError();
        return *value;
    }

private:
    int NextChar()
    {
        // A comment yields the line break that ends it, so "12#note" and a newline still read as
        // 12 with a proper separator.
        int c = NextByte();
        if (c == '#')
            do
                c = NextByte();
            while (c != '\n' && c != '\r' && c != kEndOfFile);
        return c;
    }
    int NextByte() { return reader_.Remaining() ? reader_.U8() : kEndOfFile; }

    TByteReader& reader_;
    std::string_view name_;
};

// "P1".."P6" gives the kind; a file starting otherwise is reported as PPM.
TPnmHeader ReadMagic(std::span<const std::uint8_t> file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] < '1' || file[1] > '6')
        ThrowInvalidFormat(kPixMapKind.Name);
    static constexpr const TPnmKind* kKinds[] = {&kBitmapKind, &kGrayMapKind, &kPixMapKind};
    const int digit = file[1] - '0';
    // P1 to P3 are the plain forms and P4 to P6 the raw ones, in the same order of kinds: digit 5
    // gives (5 - 1) % 3 = 1, the raw PGM.
    return TPnmHeader{kKinds[(digit - 1) % 3], digit <= 3, 0, 0, 1};
}

void ReadDimensions(TPnmLexer& lexer, TPnmHeader& header)
{
    header.Width = int(lexer.ReadHeaderNumber(kMaxDimension));
    header.Height = int(lexer.ReadHeaderNumber(kMaxDimension));
    if (!header.Kind->Bitmap)
        header.MaxValue = lexer.ReadHeaderNumber(kMaxSampleValue);
    // A zero maximum would also become a divisor in SampleLevels.
    if (header.Width == 0 || header.Height == 0 || header.MaxValue == 0)
        lexer.ThrowFormatError();
}

std::size_t SamplesPerRow(const TPnmHeader& header)
{
    return std::size_t(header.Width) * std::size_t(header.Kind->Channels);
}

std::size_t RawRowBytes(const TPnmHeader& header)
{
    // Each bitmap row starts on a fresh byte, so 10 pixels take 2 bytes.
    if (header.Kind->Bitmap)
        return (std::size_t(header.Width) + 7) / 8;
    return SamplesPerRow(header) * (header.MaxValue > kMaxByteSample ? 2 : 1);
}

// The fewest bytes the pixel data can take: whole rows when raw, at least a digit a sample when plain.
std::size_t MinimumDataBytes(const TPnmHeader& header)
{
    // Call it only once the raster size has been checked: two sides near the int limit at six
    // bytes a pixel would overflow 64 bits.
    return (header.Plain ? SamplesPerRow(header) : RawRowBytes(header)) * std::size_t(header.Height);
}

// Output level of every sample value; bitmaps map 0 to white and 1 to black.
std::vector<std::uint8_t> SampleLevels(const TPnmHeader& header)
{
    if (header.Kind->Bitmap)
        return {255, 0};
    const std::uint32_t maxValue = header.MaxValue;
    // One entry for each value from 0 to the maximum; the row readers reject larger samples, so
    // StoreRow can index without a check.
    std::vector<std::uint8_t> levels(maxValue + 1);
    // Half the maximum is added to round: with maximum 15, sample 7 gives (1785 + 7) / 15 = 119.
    // At 65535 the sum still fits 32 bits.
    for (std::uint32_t value = 0; value <= maxValue; ++value)
        levels[value] = std::uint8_t((value * 255 + maxValue / 2) / maxValue);
    return levels;
}

void ReadPlainRow(TPnmLexer& lexer, const TPnmHeader& header, std::span<std::uint32_t> samples)
{
    // Text lines need not match picture rows, because line breaks count as plain whitespace.
    for (std::uint32_t& sample : samples) {
        if (header.Kind->Bitmap) {
            // Plain bitmap digits need no separators between them.
            const int c = lexer.NextNonSpace();
            if (c == kEndOfFile)
                lexer.ThrowReadError();
            if (c != '0' && c != '1')
                lexer.ThrowFormatError();
            sample = std::uint32_t(c - '0');
        } else {
            const std::optional<std::uint32_t> value = lexer.ReadNumber(header.MaxValue);
            if (!value)
                lexer.ThrowReadError();
            sample = *value;
        }
    }
}

void ReadRawRow(TByteReader& reader, const TPnmHeader& header, std::span<std::uint32_t> samples)
{
    const auto bytes = reader.Bytes(RawRowBytes(header));
    if (header.Kind->Bitmap) {
        // The leftmost pixel is the top bit: pixel 10 is byte 1 shifted right by 5. Padding bits
        // at the row's end are never looked at.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = (unsigned(bytes[i / 8]) >> (7 - i % 8)) & 1u;
        return;
    }
    const bool wide = header.MaxValue > kMaxByteSample;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Wide samples have the high byte first: bytes 1 and 2 make 258.
        samples[i] = wide ? (std::uint32_t{bytes[2 * i]} << 8) | bytes[2 * i + 1] : bytes[i];
        if (samples[i] > header.MaxValue)
            ThrowInvalidFormat(header.Kind->Name);
    }
}

void StoreRow(std::span<const std::uint32_t> samples, const std::vector<std::uint8_t>& levels, int channels,
              TColor32* row)
{
    // A row holds a whole number of channel groups, so i + 1 and i + 2 stay inside it for three
    // channels.
    for (std::size_t i = 0; i < samples.size(); i += std::size_t(channels)) {
        if (channels == 1) {
            const std::uint8_t grey = levels[samples[i]];
            *row++ = Color32(grey, grey, grey);
        } else {
            *row++ = Color32(levels[samples[i]], levels[samples[i + 1]], levels[samples[i + 2]]);
        }
    }
}

using TPutPixel = void (*)(TByteStream& out, TColor32 color);

void PutRgb(TByteStream& out, TColor32 color)
{
    PutU8(out, RedOf(color));
    PutU8(out, GreenOf(color));
    PutU8(out, BlueOf(color));
}

void PutLuma(TByteStream& out, TColor32 color) { PutU8(out, LumaOf(color)); }

std::string NetpbmHeader(TSize size, const TPnmKind& kind, char magicDigit)
{
    if (size.Width == 0 || size.Height == 0)
        throw EImageError("Cannot save a picture of zero width or height as " + std::string(kind.Name) + ".");
    return std::string{'P', magicDigit, '\n'} + std::to_string(size.Width) + ' ' + std::to_string(size.Height) +
           "\n255\n";
}

// Binary Netpbm with maxval 255.
TByteStream EncodeNetpbm(const TBitmap32& raster, const TPnmKind& kind, char magicDigit, TPutPixel putPixel)
{
    const std::string header = NetpbmHeader({raster.Width(), raster.Height()}, kind, magicDigit);
    TByteStream file(header.begin(), header.end());
    // Walks the raster as one run of pixels, in the order Bits() gives them; Netpbm rows have no
    // padding here.
    const TColor32* pixel = raster.Bits();
    for (std::size_t i = 0; i < raster.PixelCount(); ++i)
        putPixel(file, pixel[i]);
    return file;
}

std::size_t NetpbmFileSize(TSize size, const TPnmKind& kind, char magicDigit)
{
    // With maxval 255 each sample is one byte: a 640 by 480 PPM has a 15-byte header and 921600
    // bytes of samples, 921615 in all.
    return NetpbmHeader(size, kind, magicDigit).size() +
           std::size_t(size.Width) * std::size_t(size.Height) * std::size_t(kind.Channels);
}

constexpr char kPpmDigit = '6';
constexpr char kPgmDigit = '5';

TByteStream EncodePpm(const TBitmap32& raster) { return EncodeNetpbm(raster, kPixMapKind, kPpmDigit, PutRgb); }
TByteStream EncodePgm(const TBitmap32& raster) { return EncodeNetpbm(raster, kGrayMapKind, kPgmDigit, PutLuma); }
std::size_t PpmFileSize(TSize size) { return NetpbmFileSize(size, kPixMapKind, kPpmDigit); }
std::size_t PgmFileSize(TSize size) { return NetpbmFileSize(size, kGrayMapKind, kPgmDigit); }

}  // namespace

TDecodedPicture ReadPnm(std::span<const std::uint8_t> file)
{
    TPnmHeader header = ReadMagic(file);
    const TPnmKind& kind = *header.Kind;
    TByteReader reader(file, kind.Name);
    // ReadMagic looked at the span directly, so the reader still stands before the two magic
    // bytes.
    reader.Skip(2);
    TPnmLexer lexer(reader, kind.Name);
    ReadDimensions(lexer, header);

    // Refuse before allocating: a raster above the limit, or pixel data shorter than it can possibly be.
    TBitmap32::CheckSize(header.Width, header.Height);
    if (reader.Remaining() < MinimumDataBytes(header))
        reader.ThrowReadError();

    TDecodedPicture picture;
    picture.Image.SetSize(header.Width, header.Height);
    const std::vector<std::uint8_t> levels = SampleLevels(header);
    // One buffer serves all rows, since each row reader overwrites every sample in it.
    std::vector<std::uint32_t> samples(SamplesPerRow(header));
    for (int y = 0; y < header.Height; ++y) {
        if (header.Plain)
            ReadPlainRow(lexer, header, samples);
        else
            ReadRawRow(reader, header, samples);
        StoreRow(samples, levels, kind.Channels, picture.Image.ScanLine(y));
    }
    return picture;
}

std::unique_ptr<TGraphic> NewPpmWriter() { return NewEncodingWriter(EncodePpm, PpmFileSize); }
std::unique_ptr<TGraphic> NewPgmWriter() { return NewEncodingWriter(EncodePgm, PgmFileSize); }

}  // namespace licytex
