#pragma once

// The block structure of Paint Shop Pro files (versions 3 and later) and the bitmaps stored in its blocks.

#include "engine/core/Color32.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/ClaimBound.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace licytex::psp {

constexpr char kFormatName[] = "PSP";

constexpr std::uint16_t kFirstBlockVersion = 3;  // Paint Shop Pro 5; version 3 headers name their first chunk's length

enum TBlockId : std::uint16_t {
    kImageAttributesBlock = 0,
    kPaletteBlock = 2,
    kLayerBankBlock = 3,
    kLayerBlock = 4,
    kChannelBlock = 5,
    kCompositeImageBlock = 9,
    kCompositeBankBlock = 16,
    kCompositeAttributesBlock = 17,
};

enum TCompression : std::uint16_t { kUncompressed = 0, kRunLength = 1, kLz77 = 2, kJpeg = 3 };

// What the pixels of the main picture, a composite or a layer are stored as.
struct TPixelFormat {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Compression = 0;
    std::uint16_t BitDepth = 0;
    bool Greyscale = false;

    unsigned SampleBits() const { return BitDepth == 24 ? 8 : BitDepth; }  // true colour has a channel a colour
    std::size_t RowBytes() const { return (std::size_t(Width) * SampleBits() + 7) / 8; }
};

// Refuses sizes, depths and compressions that the reader cannot take.
void ValidateFormat(const TPixelFormat& format);

// The most a channel stored with the compression unpacks to from its stored bytes.
TBestRatio BestRatio(std::uint16_t compression);

// Blocks nest: a block's body holds its chunks and then its sub-blocks.
struct TBlock {
    std::uint16_t Id = 0;
    std::uint32_t FirstChunkLength = 0;  // version 3 only
    std::span<const std::uint8_t> Body;
};

// Reads the chunks and sub-blocks of one block body, or the blocks of the file.
class TBlockReader {
public:
    TBlockReader(std::span<const std::uint8_t> data, std::uint16_t version)
        : reader_(data, kFormatName), version_(version)
    {
    }
    TBlockReader(const TBlock& block, std::uint16_t version)
        : reader_(block.Body, kFormatName), version_(version), firstChunkLength_(block.FirstChunkLength)
    {
    }

    std::uint16_t Version() const { return version_; }
    bool AtEnd() const { return reader_.Remaining() == 0; }
    std::span<const std::uint8_t> Bytes(std::size_t count) { return reader_.Bytes(count); }

    TBlock NextBlock();
    // Version 3 gives the length of a block's first chunk in the block's header; later versions start every chunk
    // with its own length, that length included.
    std::span<const std::uint8_t> NextChunk();

private:
    TByteReader reader_;
    std::uint16_t version_;
    std::uint32_t firstChunkLength_ = 0;
};

using TPalette = std::vector<TColor32>;

// A palette block's entries.
TPalette ReadPalette(TBlockReader& body);

// The pixels of a layer or composite from the sub-blocks after its chunks: its channels, and maybe a palette of its
// own. None when it has no image channels, as vector and adjustment layers.
std::optional<std::vector<TColor32>> ReadBitmaps(TBlockReader& body, const TPixelFormat& format, TPalette palette);

}  // namespace licytex::psp
