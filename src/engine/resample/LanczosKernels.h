#pragma once

// Internal to the resampler: what its portable and x86 kernels share; not for use outside Lanczos*.cpp.

#include "engine/core/Bitmap32.h"
#include "engine/resample/Lanczos.h"
#include "engine/resample/LanczosTaps.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace licytex::lanczos {

constexpr std::size_t kChannels = 4;  // B, G, R, A: each byte of a pixel is filtered on its own
// Column windows are padded to whole AVX2 registers of 32-bit sums.
constexpr std::size_t kColumnTapMultiple = 8;

// The source rows of a window summed with their weights: one plane of 32-bit sums per channel,
// each as long as a source row and then padding that column windows may reach into at weight 0.
class TRowSums {
public:
    explicit TRowSums(int sourceWidth)
        : stride_(std::size_t(sourceWidth) + kColumnTapMultiple), sums_(stride_ * kChannels, 0)
    {
    }

    std::size_t Stride() const { return stride_; }
    std::int32_t* Plane(std::size_t channel) { return sums_.data() + channel * stride_; }
    const std::int32_t* Plane(std::size_t channel) const { return sums_.data() + channel * stride_; }

private:
    std::size_t stride_;
    std::vector<std::int32_t> sums_;
};

// Two source rows and their weights, the weights in the order pmaddwd multiplies a pair of
// interleaved 16-bit values.
struct TRowPair {
    const std::uint8_t* Upper;
    const std::uint8_t* Lower;
    std::int16_t Weights[2];
};

// One source row times a weight that fits a signed byte, as VNNI (vpdpbusd) multiplies bytes:
// Picks[c] holds the weight in byte c and 0 in the others, so that it picks channel c of each pixel.
struct TByteTerm {
    const std::uint8_t* Row;
    std::int32_t Weight;
    std::int32_t Picks[kChannels];
};

// Weights stay below 512, so no weight is cut into more signed-byte pieces than this.
constexpr std::size_t kMostBytePieces = 5;

// The window of source rows one output row is summed from, and the kernels' room to prepare it.
struct TRowWindow {
    const TBitmap32& Source;
    int First;
    std::span<const std::int16_t> Weights;
};

struct TRowScratch {
    TRowScratch(int sourceWidth, std::size_t widestWindow) : Sums(sourceWidth)
    {
        Pairs.reserve(widestWindow / 2 + 1);
        Terms.reserve(widestWindow * kMostBytePieces);
    }

    TRowSums Sums;
    std::vector<TRowPair> Pairs;
    std::vector<TByteTerm> Terms;
};

// The rows of one output row's window two by two; an odd last row pairs with itself at weight 0.
void PairRows(const TRowWindow& window, std::vector<TRowPair>& pairs);
// The rows of one output row's window with their weights cut into signed-byte pieces that add up
// to the weight; rows of weight 0 are left out.
void SplitIntoByteTerms(const TRowWindow& window, std::vector<TByteTerm>& terms);
// The row sums of pixels [begin, end), the portable way.
void SumRowRange(std::span<const TRowPair> pairs, std::size_t begin, std::size_t end, TRowSums& sums);

struct TKernels {
    void (*SumRows)(const TRowWindow& window, TRowScratch& scratch);
    void (*FilterColumns)(const TRowSums& sums, const TTapWindows& columns, TColor32* out);
};

// The fastest kernels the processor runs within what the resampling allows.
TKernels KernelsFor(const TResampling& resampling);

#if defined(__x86_64__)
// The AVX2 or AVX-VNNI kernels, or none when the processor or the resampling rules them out.
std::optional<TKernels> X86KernelsFor(const TResampling& resampling);
#endif

}  // namespace licytex::lanczos
