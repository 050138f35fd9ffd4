#pragma once

// A header may claim a picture far larger than the file's bytes can produce. Each reader bounds the claim by the most
// its coding unpacks from those bytes, before the raster is taken: such a file would otherwise take the memory and
// time of the whole claim, only to fail at its end or to come out almost all made up. Pixels that a coding leaves
// out at no cost (skipped by a delta, after an early end of a line or of the picture, outside every frame or layer)
// are held to the same rate as coded ones: an encoder leaves out some background, not nearly the whole picture.

#include <cstdint>
#include <vector>

namespace licytex {

// The most a coding unpacks: Produced units (bytes, samples, pixels, blocks or rows, as its reader counts them) from
// Stored bytes.
struct TBestRatio {
    std::uint64_t Produced = 1;
    std::uint64_t Stored = 1;
};

// A deflate match copies at most 258 bytes for at least 2 bits.
inline constexpr TBestRatio kDeflateBest{258 * 4, 1};
// A Huffman-coded 8 × 8 block of a JPEG costs at least one bit: its DC code (in a progressive file, in the first scan).
inline constexpr TBestRatio kJpegBlocksBest{8, 1};

// Whether stored bytes can unpack to claimed units at the coding's best ratio.
bool CanProduce(std::uint64_t claimed, std::uint64_t stored, TBestRatio best);

// Refuses a claim the stored bytes cannot produce with the error of an oversized picture.
void CheckClaim(std::uint64_t claimed, std::uint64_t stored, TBestRatio best);

// Some codings are legitimately dense beyond use: a prefix code of one symbol costs no bit, LZW or deflate of one
// colour and a grid naming one tile again and again unpack a few kilobytes into gigabytes. So a picture larger than a
// job takes at no risk must also be stored in at least a byte for every 128 pixels, a sixteenth of a bit a pixel: a
// small fraction of what the photos of any camera or phone take, and a floor that keeps every file of up to 100 kB
// within the free size.
inline constexpr std::uint64_t kFreePixels = std::uint64_t{1} << 24;  // 4096 × 4096
inline constexpr TBestRatio kDensestPicture{128, 1};

// TBitmap32::CheckSize for a picture the stored bytes hold, which first refuses one stored more densely than that.
void CheckPictureSize(std::int64_t width, std::int64_t height, std::uint64_t stored);

// A stretch of a file, as a table of lines or strips points at it.
struct TByteRange {
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
};

// The bytes the ranges cover, each counted once: lines or strips that share stored data produce no more than that
// data can.
std::uint64_t DistinctBytes(std::vector<TByteRange> ranges);

}  // namespace licytex
