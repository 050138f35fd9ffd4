#include "engine/core/ImageError.h"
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
        ThrowInvalidFormat(kFormatName);
}

// Chunk ids every cursor uses, for finding the next chunk after a mis-sized one.
constexpr std::string_view kKnownIds[] = {"anih", "rate", "seq ", "LIST", "icon"};
// How far from a chunk's declared end the next one is looked for: writers in use get a size wrong by a
// few bytes, e.g. an INFO list declared 2 bytes longer than its strings.
constexpr std::size_t kResyncReach = 8;

// Every RIFF id is four printable ASCII characters.
bool IsChunkId(std::span<const std::uint8_t> id)
{
    return std::all_of(id.begin(), id.end(), [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool IsKnownId(std::span<const std::uint8_t> id)
{
    return std::any_of(std::begin(kKnownIds), std::end(kKnownIds),
                       [&](std::string_view known) { return IsId(id, known); });
}

// Where the chunk after one declared to end at `declared` starts: there, unless its bytes are no chunk id
// while a known chunk starts within kResyncReach of it, after `earliest` (past the last chunk's header, so
// the walk always moves on) and within the body.
std::size_t NextChunkStart(std::span<const std::uint8_t> body, std::size_t declared, std::size_t earliest)
{
    const auto startsKnownChunk = [&](std::size_t at) {
        return at >= earliest && at + kIdSize <= body.size() && IsKnownId(body.subspan(at, kIdSize));
    };
    if (declared + kIdSize > body.size() || IsChunkId(body.subspan(declared, kIdSize)))
        return declared;
    for (std::size_t distance = 1; distance <= kResyncReach; ++distance) {
        if (distance <= declared && startsKnownChunk(declared - distance))
            return declared - distance;
        if (startsKnownChunk(declared + distance))
            return declared + distance;
    }
    return declared;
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
        const std::size_t dataStart = reader.Position();
        visit(TChunk{id, reader.Bytes(size)});
        reader.Skip(std::min<std::size_t>(size % 2, reader.Remaining()));  // the last pad byte may be left out
        reader.Seek(NextChunkStart(body, reader.Position(), dataStart));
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
        ThrowInvalidFormat(kFormatName);
    return reader.Bytes(size - kIdSize);
}

// The frame shown first: the first step of the sequence when there is one, else the first frame.
std::span<const std::uint8_t> FirstFrame(const TAnimation& animation)
{
    const std::size_t index = animation.FirstStep.value_or(0);
    if (!animation.HasHeader || index >= animation.Frames.size())
        ThrowInvalidFormat(kFormatName);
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
