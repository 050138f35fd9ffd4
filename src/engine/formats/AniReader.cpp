#include "engine/ImageError.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/Codecs.h"
#include "engine/formats/IconImage.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace licytex {
namespace {

constexpr char kFormatName[] = "ANI";
constexpr std::size_t kIdSize = 4;
constexpr std::size_t kHeaderChunkSize = 36;
constexpr std::size_t kStepSize = 4;
constexpr TColor32 kOpaqueBlack = 0xFF000000;

[[noreturn]] void ThrowInvalidFormat()
{
    throw EImageError("Cannot load image. Invalid or unexpected ANI image format.");
}

bool IsId(std::span<const std::uint8_t> id, std::string_view expected)
{
    return std::equal(id.begin(), id.end(), expected.begin(), expected.end());
}

struct TChunk {
    std::span<const std::uint8_t> Id;
    std::span<const std::uint8_t> Data;
};

// A chunk too short for its fixed layout is malformed rather than cut short.
void RequireSize(const TChunk& chunk, std::size_t size)
{
    if (chunk.Data.size() < size)
        ThrowInvalidFormat();
}

// Hands each chunk of a RIFF body to visit, in order; chunks are padded to even sizes. Every chunk
// consumes at least its 8-byte header, so the walk ends on any sizes.
template <typename TVisit>
void ForEachChunk(std::span<const std::uint8_t> body, TVisit visit)
{
    TByteReader reader(body, kFormatName);
    while (reader.Remaining() > 0) {
        const auto id = reader.Bytes(kIdSize);
        const std::uint32_t size = reader.U32LE();
        visit(TChunk{id, reader.Bytes(size)});
        reader.Skip(std::min<std::size_t>(size % 2, reader.Remaining()));  // the last pad byte may be left out
    }
}

// What the cursor's chunks hold: its header, the order of its steps and the ICO files of its frames.
struct TAnimation {
    bool HasHeader = false;
    std::optional<std::uint32_t> FirstStep;
    std::vector<std::span<const std::uint8_t>> Frames;
};

void AddFrames(std::span<const std::uint8_t> list, TAnimation& animation)
{
    if (list.size() < kIdSize || !IsId(list.first(kIdSize), "fram"))
        return;
    ForEachChunk(list.subspan(kIdSize), [&](const TChunk& chunk) {
        if (IsId(chunk.Id, "icon"))
            animation.Frames.push_back(chunk.Data);
    });
}

TAnimation ReadAnimation(std::span<const std::uint8_t> body)
{
    TAnimation animation;
    ForEachChunk(body, [&](const TChunk& chunk) {
        if (IsId(chunk.Id, "anih")) {
            RequireSize(chunk, kHeaderChunkSize);
            animation.HasHeader = true;
        } else if (IsId(chunk.Id, "seq ") && !animation.FirstStep) {
            RequireSize(chunk, kStepSize);
            animation.FirstStep = TByteReader(chunk.Data, kFormatName).U32LE();
        } else if (IsId(chunk.Id, "LIST")) {
            AddFrames(chunk.Data, animation);
        }
    });
    return animation;
}

// A RIFF 'ACON' file; its size field bounds the chunks, and bytes after them are not part of it.
std::span<const std::uint8_t> RiffBody(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    const auto riff = reader.Bytes(kIdSize);
    const std::uint32_t size = reader.U32LE();
    if (!IsId(riff, "RIFF") || size < kIdSize || !IsId(reader.Bytes(kIdSize), "ACON"))
        ThrowInvalidFormat();
    return reader.Bytes(size - kIdSize);
}

// The frame shown first: the first step of the sequence when there is one, else the first frame.
std::span<const std::uint8_t> FirstFrame(const TAnimation& animation)
{
    const std::size_t index = animation.FirstStep.value_or(0);
    if (!animation.HasHeader || index >= animation.Frames.size())
        ThrowInvalidFormat();
    return animation.Frames[index];
}

}  // namespace

// The first frame drawn onto the black of a fresh raster: pixels the cursor leaves alone carry alpha 0.
// Inverting pixels turn black into their own colour, so they come out opaque in that colour, and
// partly transparent pixels come out blended with black.
TDecodedPicture ReadAni(std::span<const std::uint8_t> file)
{
    const TIconImage icon = ReadIconFile(FirstFrame(ReadAnimation(RiffBody(file))), kFormatName);
    TDecodedPicture decoded;
    decoded.Image = DrawIcon(icon, kOpaqueBlack);
    for (std::size_t i = 0; i < decoded.Image.PixelCount(); ++i)
        if (icon.LeavesBackgroundAt(i))
            decoded.Image.Bits()[i] = 0;
    return decoded;
}

}  // namespace licytex
