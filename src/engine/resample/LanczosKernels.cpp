/*
 * Produces an output row in two passes: source rows are summed down with their weights into one
 * 32-bit plane per channel, then each output pixel is filtered across those planes. The first pass
 * keeps its sums unrounded, so rounding happens once, at the end of the second. KernelsFor picks
 * the pair of functions that does this. The row pairs, byte terms and portable sums are also the
 * building blocks of the x86 kernels, which use SumRowRange or their own loop for the pixels left
 * after whole blocks.
 */
#include "engine/resample/LanczosKernels.h"

#include <algorithm>

namespace licytex::lanczos {
namespace {

const std::uint8_t* BytesOf(const TColor32* pixels) { return reinterpret_cast<const std::uint8_t*>(pixels); }

// Both passes scale by 256, so the sum carries a factor of 65536: a flat channel of 200 arrives as
// 200 · 65536 and comes back as 200. Negative weights can push a sum below 0 or past 255, hence
// the clamp.
std::uint8_t ToChannel(std::int32_t sum) { return std::uint8_t(std::clamp(sum >> 16, 0, 255)); }

std::int32_t PairSum(const TRowPair& pair, std::size_t k)
{
    return pair.Weights[0] * pair.Upper[k] + pair.Weights[1] * pair.Lower[k];
}

void SumRowsPortable(const TRowWindow& window, TRowScratch& scratch)
{
    PairRows(window, scratch.Pairs);
    SumRowRange(scratch.Pairs, 0, std::size_t(window.Source.Width()), scratch.Sums);
}

// Each output pixel of one row from the row sums: per channel Σ weight·sum, floored (>> 16) and
// clamped. Channels from kFiltered on are not filtered: they are the alpha of an opaque source.
template <std::size_t kFiltered>
void FilterColumnsPortable(const TRowSums& sums, const TTapWindows& columns, TColor32* out)
{
    for (int x = 0; x < columns.OutputLength(); ++x) {
        const std::span<const std::int16_t> weights = columns.WeightsOf(x);
        TColor32 pixel = kFiltered < kChannels ? kAlphaMask : 0u;
        for (std::size_t c = 0; c < kFiltered; ++c) {
            const std::int32_t* window = sums.Plane(c) + columns.FirstOf(x);
            std::int32_t sum = 0;
            for (std::size_t k = 0; k < weights.size(); ++k)
                sum += weights[k] * window[k];
            pixel |= TColor32{ToChannel(sum)} << (8 * c);
        }
        out[x] = pixel;
    }
}

}  // namespace

void PairRows(const TRowWindow& window, std::vector<TRowPair>& pairs)
{
    // Clearing keeps the capacity that TRowScratch reserved.
    pairs.clear();
    const std::span<const std::int16_t> weights = window.Weights;
    for (std::size_t k = 0; k < weights.size(); k += 2) {
        const std::uint8_t* upper = BytesOf(window.Source.ScanLine(window.First + int(k)));
        if (k + 1 < weights.size())
            pairs.push_back(
                {upper, BytesOf(window.Source.ScanLine(window.First + int(k) + 1)), {weights[k], weights[k + 1]}});
        else
            pairs.push_back({upper, upper, {weights[k], 0}});
    }
}

void SplitIntoByteTerms(const TRowWindow& window, std::vector<TByteTerm>& terms)
{
    constexpr int kByteLow = -128;
    constexpr int kByteHigh = 127;
    terms.clear();
    for (std::size_t k = 0; k < window.Weights.size(); ++k) {
        const std::uint8_t* row = BytesOf(window.Source.ScanLine(window.First + int(k)));
        // A weight of 300 becomes 127, 127 and 46; -200 becomes -128 and -72.
        for (int rest = window.Weights[k]; rest != 0;) {
            const int piece = std::clamp(rest, kByteLow, kByteHigh);
            TByteTerm term{row, piece, {}};
            // Going through an unsigned byte stops a negative piece from spreading its sign bits
            // into the other channels' bytes.
            for (std::size_t c = 0; c < kChannels; ++c)
                term.Picks[c] = std::int32_t(std::uint32_t(std::uint8_t(piece)) << (8 * c));
            terms.push_back(term);
            rest -= piece;
        }
    }
}

// Blocks of a fixed size summed in a local array are what -O2 vectorises; the bytes after the
// last block go one by one.
void SumRowRange(std::span<const TRowPair> pairs, std::size_t begin, std::size_t end, TRowSums& sums)
{
    constexpr std::size_t kBlock = 16;
    std::size_t b = begin * kChannels;
    for (; b + kBlock <= end * kChannels; b += kBlock) {
        std::int32_t block[kBlock] = {};
        for (const TRowPair& pair : pairs)
            for (std::size_t k = 0; k < kBlock; ++k)
                block[k] += PairSum(pair, b + k);
        // Bytes are interleaved by channel: byte 6 is channel 2 of pixel 1.
        for (std::size_t k = 0; k < kBlock; ++k)
            sums.Plane((b + k) % kChannels)[(b + k) / kChannels] = block[k];
    }
    for (; b < end * kChannels; ++b) {
        std::int32_t sum = 0;
        for (const TRowPair& pair : pairs)
            sum += PairSum(pair, b);
        sums.Plane(b % kChannels)[b / kChannels] = sum;
    }
}

TKernels KernelsFor(const TResampling& resampling)
{
#if defined(__x86_64__)
    // An empty result falls through to the portable kernels.
    if (const std::optional<TKernels> x86 = X86KernelsFor(resampling))
        return *x86;
#endif
    if (resampling.OpaqueSource)
        return {SumRowsPortable, FilterColumnsPortable<kChannels - 1>};
    return {SumRowsPortable, FilterColumnsPortable<kChannels>};
}

}  // namespace licytex::lanczos
