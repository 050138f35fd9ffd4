/*
 * Turns the nested blocks of a PSP file into pixels. A TBlockReader walks a stretch of bytes:
 * NextBlock cuts out a block, a second reader opened on that block yields its leading chunk
 * through NextChunk, and what follows the chunk is the payload. ReadBitmaps gathers channel planes
 * and a palette this way and joins them only when its blocks run out. ValidateFormat has to pass
 * first, as the unpacking divides by the height and relies on the depth and compression it admits.
 */
#include "engine/formats/PspBlocks.h"

#include "engine/core/ImageError.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace licytex::psp {
namespace {

constexpr std::uint32_t kBlockMagic = 0x004B427E;  // "~BK\0"
constexpr std::uint16_t kImageBitmap = 0;
constexpr std::uint16_t kTransparencyMask = 1;
constexpr unsigned kRunFlag = 128;
constexpr std::size_t kMaxPaletteEntries = 256;

// A count above 128 repeats the next byte count - 128 times; any other count copies that many bytes.
std::vector<std::uint8_t> ExpandRunLength(std::span<const std::uint8_t> packed, std::size_t expected)
{
    std::vector<std::uint8_t> out;
    TByteReader reader(packed, kFormatName);
    while (reader.Remaining() > 0 && out.size() < expected) {
        const unsigned count = reader.U8();
        // A count of 131 repeats one byte 3 times, while 128 itself still copies 128 bytes. A
        // count of 0 adds nothing but uses up its own byte, so the loop still ends.
        const std::size_t length = count > kRunFlag ? count - kRunFlag : count;
        if (length > expected - out.size())
            ThrowInvalidFormat(kFormatName);
        if (count > kRunFlag)
            out.insert(out.end(), length, reader.U8());
        else
            std::ranges::copy(reader.Bytes(length), std::back_inserter(out));
    }
    // May be shorter than expected when the packed bytes run out between packets; ReadChannel
    // compares the sizes.
    return out;
}

// Grows the output as zlib produces it, so that a false length claims no memory.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed, std::size_t expected)
{
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
    // allocator, and the input fields.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        ThrowInvalidFormat(kFormatName);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 16384> buffer;
    int status = Z_OK;
    // Input that runs out early makes inflate return Z_BUF_ERROR, which ends the loop without a
    // throw below; the short result is left for the caller to notice.
    while (status == Z_OK && out.size() < expected) {
        stream.next_out = buffer.data();
        // Capped at what is still wanted, so the output can't pass the expected length even if the
        // stream holds more.
        stream.avail_out = uInt(std::min(buffer.size(), expected - out.size()));
        status = inflate(&stream, Z_NO_FLUSH);
        // next_out now points just past the last byte written, so this appends exactly what the
        // call produced.
        out.insert(out.end(), buffer.data(), stream.next_out);
    }
    // Comes before the throw, which would otherwise leak zlib's state.
    inflateEnd(&stream);
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR)
        ThrowInvalidFormat(kFormatName);
    return out;
}

// One channel's samples, one byte a pixel, rows top down.
struct TPlane {
    std::uint16_t BitmapType = 0;
    std::uint16_t ChannelType = 0;
    std::vector<std::uint8_t> Samples;
};

// Rows may be padded to four bytes; the stored length tells. Pixels of fewer than 8 bits start at the top bit.
std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> stored, const TPixelFormat& format)
{
    const std::size_t width = std::size_t(format.Width), height = std::size_t(format.Height);
    // Twelve bytes for 3 rows give a stride of 4, whatever the width needs; the check below
    // refuses rows that are too short and sizes that don't divide evenly.
    const std::size_t rowStride = stored.size() / height;
    if (rowStride < format.RowBytes() || rowStride * height != stored.size())
        ThrowInvalidFormat(kFormatName);
    const unsigned bits = format.SampleBits();
    const unsigned mask = (1u << bits) - 1;
    std::vector<std::uint8_t> samples(width * height);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t bit = x * bits;
            const unsigned byte = stored[y * rowStride + bit / 8];
            // With 4 bits, pixel 2 starts at bit 8 and is shifted down by 4, while pixel 3 starts
            // at bit 12 and is shifted by 0. Sample sizes must divide 8, since only one byte is
            // looked at.
            samples[y * width + x] = std::uint8_t((byte >> (8 - bits - bit % 8)) & mask);
        }
    return samples;
}

TPlane ReadChannel(const TBlock& block, std::uint16_t version, const TPixelFormat& format)
{
    TBlockReader body(block, version);
    // Given a reader of its own, so chunk fields beyond those read here are passed over and body
    // already stands at the samples.
    TByteReader chunk(body.NextChunk(), kFormatName);
    const std::uint32_t storedLength = chunk.U32LE();
    const std::uint32_t expandedLength = chunk.U32LE();
    TPlane plane;
    plane.BitmapType = chunk.U16LE();
    plane.ChannelType = chunk.U16LE();
    const auto stored = body.Bytes(storedLength);
    if (format.Compression == kUncompressed) {
        plane.Samples = Unpack(stored, format);
        return plane;
    }
    const std::vector<std::uint8_t> expanded =
        format.Compression == kRunLength ? ExpandRunLength(stored, expandedLength) : Inflate(stored, expandedLength);
    if (expanded.size() != expandedLength)
        chunk.ThrowReadError();  // the data ends before the channel does
    plane.Samples = Unpack(expanded, format);
    return plane;
}

// The first match wins if a channel is repeated. The pointer leads into planes, which must not
// change while it is in use.
const TPlane* FindPlane(const std::vector<TPlane>& planes, std::uint16_t bitmapType, std::uint16_t channelType)
{
    const auto found = std::ranges::find_if(
        planes, [&](const TPlane& p) { return p.BitmapType == bitmapType && p.ChannelType == channelType; });
    return found == planes.end() ? nullptr : &*found;
}

TColor32 LookUp(const TPalette& palette, std::uint8_t index)
{
    // An index past the end of a short or empty palette becomes black instead of failing the
    // picture.
    return index < palette.size() ? palette[index] : Color32(0, 0, 0);
}

// The pixels of one bitmap, their alpha from its transparency mask; none when it has no image channels, as vector
// and adjustment layers. Channel type 0 holds palette indexes or grey levels, 1 to 3 red, green and blue.
std::optional<std::vector<TColor32>> ComposePixels(const std::vector<TPlane>& planes, const TPixelFormat& format,
                                                   const TPalette& palette)
{
    const bool trueColor = format.BitDepth == 24;
    std::array<const TPlane*, 3> colors{};
    for (std::uint16_t i = 0; i < (trueColor ? 3 : 1); ++i)
        if (!(colors[i] = FindPlane(planes, kImageBitmap, trueColor ? i + 1 : 0)))
            return std::nullopt;
    const TPlane* alpha = FindPlane(planes, kTransparencyMask, 0);
    // The planes were all unpacked with the same format, so each holds width times height samples
    // and one index serves them all.
    std::vector<TColor32> pixels(colors[0]->Samples.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t first = colors[0]->Samples[i];
        const TColor32 color = trueColor          ? Color32(first, colors[1]->Samples[i], colors[2]->Samples[i])
                               : format.Greyscale ? Color32(first, first, first)
                                                  : LookUp(palette, first);
        pixels[i] = alpha ? (color & kColorMask) | TColor32{alpha->Samples[i]} << 24 : color;
    }
    return pixels;
}

}  // namespace

TBlock TBlockReader::NextBlock()
{
    if (reader_.U32LE() != kBlockMagic)
        ThrowInvalidFormat(kFormatName);
    TBlock block;
    block.Id = reader_.U16LE();
    // In this version the first chunk's length stands in the block header, so it is kept for
    // NextChunk, which finds no length in the chunk itself.
    if (version_ == kFirstBlockVersion)
        block.FirstChunkLength = reader_.U32LE();
    block.Body = reader_.Bytes(reader_.U32LE());
    return block;
}

std::span<const std::uint8_t> TBlockReader::NextChunk()
{
    if (version_ == kFirstBlockVersion)
        return reader_.Bytes(firstChunkLength_);
    const std::uint32_t length = reader_.U32LE();
    // The length counts its own 4 bytes: 20 leaves 16 to read. Anything below 4 would wrap around
    // in the subtraction.
    if (length < 4)
        ThrowInvalidFormat(kFormatName);
    return reader_.Bytes(length - 4);
}

void ValidateFormat(const TPixelFormat& format)
{
    if (format.Width <= 0 || format.Height <= 0)
        ThrowInvalidFormat(kFormatName);
    if (format.BitDepth != 1 && format.BitDepth != 4 && format.BitDepth != 8 && format.BitDepth != 24)
        throw EImageError("Invalid color format in PSP file.");
    if (format.Compression > kLz77)  // JPEG is only for composites, which are then skipped
        ThrowInvalidFormat(kFormatName);
}

TBestRatio BestRatio(std::uint16_t compression)
{
    switch (compression) {
    case kRunLength:
        return {255 - kRunFlag, 2};  // a run, a count and one byte, repeats it at most 255 - 128 times
    case kLz77:
        return kDeflateBest;
    default:
        return {1, 1};  // stored as they are
    }
}

// Entries are blue, green, red and a spare byte.
TPalette ReadPalette(TBlockReader& body)
{
    TByteReader chunk(body.NextChunk(), kFormatName);
    const std::uint32_t count = chunk.U32LE();
    // Checked before the multiplication below, which therefore stays within 1024 bytes and can't
    // overflow.
    if (count > kMaxPaletteEntries)
        ThrowInvalidFormat(kFormatName);
    TByteReader entries(body.Bytes(count * 4), kFormatName);
    TPalette palette;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto bgr = entries.Bytes(4);
        palette.push_back(Color32(bgr[2], bgr[1], bgr[0]));
    }
    return palette;
}

// The palette passed in serves until a palette block among these replaces it. Blocks of other
// kinds need no skipping, because NextBlock has already moved past their bodies.
std::optional<std::vector<TColor32>> ReadBitmaps(TBlockReader& body, const TPixelFormat& format, TPalette palette)
{
    std::vector<TPlane> planes;
    while (!body.AtEnd()) {
        const TBlock block = body.NextBlock();
        if (block.Id == kChannelBlock) {
            planes.push_back(ReadChannel(block, body.Version(), format));
        } else if (block.Id == kPaletteBlock) {
            TBlockReader paletteBody(block, body.Version());
            palette = ReadPalette(paletteBody);
        }
    }
    // Composed last, so a palette block applies even when it follows the channels.
    return ComposePixels(planes, format, palette);
}

}  // namespace licytex::psp
