// The AVX2 and AVX-VNNI kernels of the resampler: the one file that includes immintrin.h. Each
// function carries its own target attribute, so the file builds with the project's usual flags
// and its code only runs once the processor has been asked.
#if defined(__x86_64__)

#include "engine/resample/LanczosKernels.h"

#include <algorithm>
#include <cstring>

#include <cpuid.h>
#include <immintrin.h>

namespace licytex::lanczos {
namespace {

// The sums of 8 pixels, one register per pixel pair: pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7.
struct TEightPixelSums {
    __m256i Sums[4];
};

// Adds weight·byte for 32 bytes of a pair of rows. Interleaving the two rows' bytes and then each
// byte with a zero byte gives the 16-bit pairs pmaddwd multiplies by the two weights and adds.
// Unpacking works inside each 128-bit lane, hence the pixel pairs of TEightPixelSums.
[[gnu::target("avx2"), gnu::always_inline]] inline void AddPair(const TRowPair& pair, std::size_t byte,
                                                                TEightPixelSums& sums)
{
    std::int32_t weightPair = 0;
    std::memcpy(&weightPair, pair.Weights, sizeof weightPair);
    const __m256i weights = _mm256_set1_epi32(weightPair);
    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.Upper + byte));
    const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.Lower + byte));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i interleaved[2] = {_mm256_unpacklo_epi8(upper, lower), _mm256_unpackhi_epi8(upper, lower)};
    for (std::size_t half = 0; half < 2; ++half) {
        const __m256i first = _mm256_unpacklo_epi8(interleaved[half], zero);
        const __m256i second = _mm256_unpackhi_epi8(interleaved[half], zero);
        sums.Sums[2 * half] = _mm256_add_epi32(sums.Sums[2 * half], _mm256_madd_epi16(first, weights));
        sums.Sums[2 * half + 1] = _mm256_add_epi32(sums.Sums[2 * half + 1], _mm256_madd_epi16(second, weights));
    }
}

// Stores the sums of 8 pixels one channel to each plane: a 4×4 transpose inside each lane.
[[gnu::target("avx2"), gnu::always_inline]] inline void Store(const TEightPixelSums& eight, TRowSums& sums,
                                                              std::size_t pixel)
{
    const __m256i* pairs = eight.Sums;
    const __m256i blueGreen01 = _mm256_unpacklo_epi32(pairs[0], pairs[1]);  // b0 b1 g0 g1 | b4 b5 g4 g5
    const __m256i redAlpha01 = _mm256_unpackhi_epi32(pairs[0], pairs[1]);
    const __m256i blueGreen23 = _mm256_unpacklo_epi32(pairs[2], pairs[3]);  // b2 b3 g2 g3 | b6 b7 g6 g7
    const __m256i redAlpha23 = _mm256_unpackhi_epi32(pairs[2], pairs[3]);
    const __m256i channels[kChannels] = {_mm256_unpacklo_epi64(blueGreen01, blueGreen23),  // b0 ... b7
                                         _mm256_unpackhi_epi64(blueGreen01, blueGreen23),
                                         _mm256_unpacklo_epi64(redAlpha01, redAlpha23),
                                         _mm256_unpackhi_epi64(redAlpha01, redAlpha23)};
    for (std::size_t c = 0; c < kChannels; ++c)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums.Plane(c) + pixel), channels[c]);
}

// SumRowsPortable for whole blocks of 8 pixels, each block summed over all rows in registers; the
// rest of the row goes the portable way.
[[gnu::target("avx2")]] void SumRowsAvx2(const TRowWindow& window, TRowScratch& scratch)
{
    constexpr std::size_t kBlockPixels = 8;
    PairRows(window, scratch.Pairs);
    const std::size_t width = std::size_t(window.Source.Width());
    std::size_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        TEightPixelSums eight{};
        for (const TRowPair& pair : scratch.Pairs)
            AddPair(pair, x * kChannels, eight);
        Store(eight, scratch.Sums, x);
    }
    SumRowRange(scratch.Pairs, x, width, scratch.Sums);
}

// The row sums of channels [0, kFiltered) with AVX-VNNI: each term's row multiplied by its byte
// weight and added in one instruction per channel, the channel picked by the weight's place in the
// 4-byte pixel. Needs no shuffling, and skips the alpha of an opaque source. Blocks of 16 pixels
// are summed over all terms in registers; the rest of the row one pixel at a time.
template <std::size_t kFiltered>
[[gnu::target("avx2,avxvnni")]] void SumRowsVnni(const TRowWindow& window, TRowScratch& scratch)
{
    constexpr std::size_t kVectors = 2;
    constexpr std::size_t kBlockPixels = 8 * kVectors;
    // Each term reads a row of its own, more rows than the processor fetches ahead by itself.
    constexpr std::size_t kPrefetchPixels = 8 * kBlockPixels;
    SplitIntoByteTerms(window, scratch.Terms);
    const std::size_t width = std::size_t(window.Source.Width());
    std::size_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        const std::size_t ahead = std::min(x + kPrefetchPixels, width - 1) * kChannels;
        __m256i sums[kVectors][kFiltered] = {};
        for (const TByteTerm& term : scratch.Terms) {
            _mm_prefetch(reinterpret_cast<const char*>(term.Row + ahead), _MM_HINT_T0);
            __m256i pixels[kVectors];
#pragma GCC unroll 2
            for (std::size_t v = 0; v < kVectors; ++v)
                pixels[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(term.Row + (x + 8 * v) * kChannels));
#pragma GCC unroll 4
            for (std::size_t c = 0; c < kFiltered; ++c) {
                const __m256i pick = _mm256_set1_epi32(term.Picks[c]);
#pragma GCC unroll 2
                for (std::size_t v = 0; v < kVectors; ++v)
                    sums[v][c] = _mm256_dpbusd_avx_epi32(sums[v][c], pixels[v], pick);
            }
        }
#pragma GCC unroll 4
        for (std::size_t c = 0; c < kFiltered; ++c)
#pragma GCC unroll 2
            for (std::size_t v = 0; v < kVectors; ++v)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch.Sums.Plane(c) + x + 8 * v), sums[v][c]);
    }
    for (; x < width; ++x)
        for (std::size_t c = 0; c < kFiltered; ++c) {
            std::int32_t sum = 0;
            for (const TByteTerm& term : scratch.Terms)
                sum += term.Weight * term.Row[x * kChannels + c];
            scratch.Sums.Plane(c)[x] = sum;
        }
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MultiplyAdd(__m256i sum, const std::int32_t* values,
                                                                       __m256i weights)
{
    const __m256i taps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    return _mm256_add_epi32(sum, _mm256_mullo_epi32(taps, weights));
}

// FilterColumnsPortable eight taps at a time, one register per channel.
template <std::size_t kFiltered>
[[gnu::target("avx2")]] void FilterColumnsAvx2(const TRowSums& sums, const TTapWindows& columns, TColor32* out)
{
    // An unfiltered alpha sums to 0 here and is set afterwards.
    constexpr std::uint32_t kUnfilteredAlpha = kFiltered < kChannels ? kAlphaMask : 0u;
    const std::size_t stride = sums.Stride();
    for (int x = 0; x < columns.OutputLength(); ++x) {
        const std::span<const std::int16_t> weights = columns.WeightsOf(x);
        const std::int32_t* blue = sums.Plane(0) + columns.FirstOf(x);
        __m256i channelSums[kChannels] = {};
        for (std::size_t k = 0; k < weights.size(); k += kColumnTapMultiple) {
            const __m256i eight =
                _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights.data() + k)));
#pragma GCC unroll 4
            for (std::size_t c = 0; c < kFiltered; ++c)
                channelSums[c] = MultiplyAdd(channelSums[c], blue + c * stride + k, eight);
        }
        // Pairwise adds leave the four channel sums of each lane in order; the lanes add up.
        const __m256i lanes = _mm256_hadd_epi32(_mm256_hadd_epi32(channelSums[0], channelSums[1]),
                                                _mm256_hadd_epi32(channelSums[2], channelSums[3]));
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
        // >> 16 floors; the two saturating packs clamp to 0..255 as ToChannel does.
        sum = _mm_srai_epi32(sum, 16);
        out[x] = TColor32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, sum), sum))) | kUnfilteredAlpha;
    }
}

// Not every compiler knows "avxvnni" for __builtin_cpu_supports; the CPUID bit is the same test.
bool HasAvxVnni()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 4)) != 0;
}

template <std::size_t kFiltered>
std::optional<TKernels> KernelsWith(TInstructions instructions)
{
    if (instructions == TInstructions::Portable || !__builtin_cpu_supports("avx2"))
        return std::nullopt;
    if (instructions == TInstructions::Fastest && HasAvxVnni())
        return TKernels{SumRowsVnni<kFiltered>, FilterColumnsAvx2<kFiltered>};
    return TKernels{SumRowsAvx2, FilterColumnsAvx2<kFiltered>};
}

}  // namespace

std::optional<TKernels> X86KernelsFor(const TResampling& resampling)
{
    return resampling.OpaqueSource ? KernelsWith<kChannels - 1>(resampling.Instructions)
                                   : KernelsWith<kChannels>(resampling.Instructions);
}

}  // namespace licytex::lanczos

#endif
