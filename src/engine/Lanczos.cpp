#include "engine/Lanczos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <numbers>
#include <optional>
#include <semaphore>
#include <thread>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace licytex {
namespace {

constexpr int kUnit = 256;
constexpr int kRadius = 3;
constexpr std::size_t kChannels = 4;  // B, G, R, A: each byte of a pixel is filtered on its own
// Bands of fewer rows are not worth waking the helper thread for.
constexpr int kRowsWorthSplitting = 2;

int RoundHalfToEven(double value) { return int(std::nearbyint(value)); }

void AddTapsOf(double centre, double scale, int sourceLength, std::vector<TTap>& taps)
{
    const bool shrinking = scale > 1.0;
    const double reach = shrinking ? kRadius * scale : kRadius;
    const int first = int(std::floor(centre - reach));
    const int last = int(std::ceil(centre + reach));
    const std::size_t begin = taps.size();
    int sum = 0;
    for (int j = first; j <= last; ++j) {
        const int weight = shrinking ? RoundHalfToEven(kUnit * double(LanczosKernel((centre - j) / scale)) / scale)
                                     : RoundHalfToEven(kUnit * double(LanczosKernel(centre - j)));
        if (weight == 0)
            continue;
        taps.push_back({std::clamp(j, 0, sourceLength - 1), weight});
        sum += weight;
    }
    const std::size_t count = taps.size() - begin;
    if (count == 0)
        taps.push_back({std::clamp(int(std::floor(centre)), 0, sourceLength - 1), kUnit});
    else
        taps[begin + (count - 1) / 2].Weight += kUnit - sum;
}

// The taps of output index i along an axis shrunk or grown from sourceLength to outputLength.
void AddTapsOfOutput(int i, int sourceLength, int outputLength, std::vector<TTap>& taps)
{
    const double scale = double(sourceLength) / double(outputLength);
    if (sourceLength == 1)
        taps.push_back({0, kUnit});
    else
        AddTapsOf((i + 0.5) * scale - 0.5, scale, sourceLength, taps);
}

// Every output index's taps as one weight per source index of a window of consecutive indexes:
// taps that the edges clamp onto one index add up, and indexes between taps weigh 0, as do the
// ones a window is padded with up to a multiple of padTo. Integer sums come out the same, and the
// inner loops run over plain consecutive memory. All weights of one index together stay below
// 512, so each fits in 16 bits. The windows are made from the first index on, only as far as they
// are asked for: a JPEG round given up early never needs the taps of its lower rows.
class TTapWindows {
public:
    TTapWindows(int sourceLength, int outputLength, std::size_t padTo)
        : sourceLength_(sourceLength), outputLength_(outputLength), padTo_(padTo)
    {
        first_.reserve(std::size_t(outputLength));
        start_.reserve(std::size_t(outputLength) + 1);
        start_.push_back(0);
        weights_.reserve(std::size_t(outputLength) * WidestWindow());
    }

    int OutputLength() const { return outputLength_; }
    int FirstOf(int i) const { return first_[std::size_t(i)]; }
    std::span<const std::int16_t> WeightsOf(int i) const
    {
        return {weights_.data() + start_[std::size_t(i)], start_[std::size_t(i) + 1] - start_[std::size_t(i)]};
    }
    // No window is wider than the filter's reach on both sides, edges included.
    std::size_t WidestWindow() const
    {
        const double reach = kRadius * std::max(1.0, double(sourceLength_) / double(outputLength_));
        const std::size_t count = std::size_t(2 * std::ceil(reach)) + 2;
        return (count + padTo_ - 1) / padTo_ * padTo_;
    }

    // Makes the windows of indexes [0, end) that are not made yet.
    void MakeUpTo(int end)
    {
        for (int i = int(first_.size()); i < end; ++i) {
            taps_.clear();
            AddTapsOfOutput(i, sourceLength_, outputLength_, taps_);
            Add(taps_);
        }
    }

private:
    void Add(std::span<const TTap> of)
    {
        const auto [lowest, highest] =
            std::minmax_element(of.begin(), of.end(), [](TTap a, TTap b) { return a.Index < b.Index; });
        first_.push_back(lowest->Index);
        const std::size_t start = weights_.size();
        const std::size_t count = std::size_t(highest->Index - lowest->Index + 1);
        weights_.resize(start + (count + padTo_ - 1) / padTo_ * padTo_, 0);
        for (const TTap& tap : of) {
            std::int16_t& weight = weights_[start + std::size_t(tap.Index - lowest->Index)];
            weight = std::int16_t(weight + tap.Weight);
        }
        start_.push_back(weights_.size());
    }

    int sourceLength_ = 0;
    int outputLength_ = 0;
    std::size_t padTo_ = 1;
    std::vector<int> first_;
    std::vector<std::size_t> start_;
    std::vector<std::int16_t> weights_;
    std::vector<TTap> taps_;  // of the index being made
};

// Column windows are padded to whole AVX2 registers of 32-bit sums.
constexpr std::size_t kColumnTapMultiple = 8;

const std::uint8_t* BytesOf(const TColor32* pixels) { return reinterpret_cast<const std::uint8_t*>(pixels); }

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
void PairRows(const TRowWindow& window, std::vector<TRowPair>& pairs)
{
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

// The rows of one output row's window with their weights cut into signed-byte pieces that add up
// to the weight; rows of weight 0 are left out.
void SplitIntoByteTerms(const TRowWindow& window, std::vector<TByteTerm>& terms)
{
    constexpr int kByteLow = -128;
    constexpr int kByteHigh = 127;
    terms.clear();
    for (std::size_t k = 0; k < window.Weights.size(); ++k) {
        const std::uint8_t* row = BytesOf(window.Source.ScanLine(window.First + int(k)));
        for (int rest = window.Weights[k]; rest != 0;) {
            const int piece = std::clamp(rest, kByteLow, kByteHigh);
            TByteTerm term{row, piece, {}};
            for (std::size_t c = 0; c < kChannels; ++c)
                term.Picks[c] = std::int32_t(std::uint32_t(std::uint8_t(piece)) << (8 * c));
            terms.push_back(term);
            rest -= piece;
        }
    }
}

std::uint8_t ToChannel(std::int32_t sum) { return std::uint8_t(std::clamp(sum >> 16, 0, 255)); }

std::int32_t PairSum(const TRowPair& pair, std::size_t k)
{
    return pair.Weights[0] * pair.Upper[k] + pair.Weights[1] * pair.Lower[k];
}

// The sums of pixels [begin, end). Blocks of a fixed size summed in a local array are what -O2
// vectorises; the bytes after the last block go one by one.
void SumRowRange(std::span<const TRowPair> pairs, std::size_t begin, std::size_t end, TRowSums& sums)
{
    constexpr std::size_t kBlock = 16;
    std::size_t b = begin * kChannels;
    for (; b + kBlock <= end * kChannels; b += kBlock) {
        std::int32_t block[kBlock] = {};
        for (const TRowPair& pair : pairs)
            for (std::size_t k = 0; k < kBlock; ++k)
                block[k] += PairSum(pair, b + k);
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

#if defined(__x86_64__)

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

#endif

struct TKernels {
    void (*SumRows)(const TRowWindow& window, TRowScratch& scratch);
    void (*FilterColumns)(const TRowSums& sums, const TTapWindows& columns, TColor32* out);
};

#if defined(__x86_64__)
// Not every compiler knows "avxvnni" for __builtin_cpu_supports; the CPUID bit is the same test.
bool HasAvxVnni()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 4)) != 0;
}
#endif

template <std::size_t kFiltered>
TKernels KernelsFor(TInstructions instructions)
{
#if defined(__x86_64__)
    if (instructions != TInstructions::Portable && __builtin_cpu_supports("avx2")) {
        if (instructions == TInstructions::Fastest && HasAvxVnni())
            return {SumRowsVnni<kFiltered>, FilterColumnsAvx2<kFiltered>};
        return {SumRowsAvx2, FilterColumnsAvx2<kFiltered>};
    }
#endif
    return {SumRowsPortable, FilterColumnsPortable<kFiltered>};
}

TKernels KernelsFor(const TResampling& resampling)
{
    return resampling.OpaqueSource ? KernelsFor<kChannels - 1>(resampling.Instructions)
                                   : KernelsFor<kChannels>(resampling.Instructions);
}

// A second thread that runs part 1 of each job while the calling thread runs part 0.
class TWorkerPair {
public:
    TWorkerPair() : helper_([this](const std::stop_token& stop) { Serve(stop); }) {}
    ~TWorkerPair()
    {
        helper_.request_stop();
        start_.release();
    }
    TWorkerPair(const TWorkerPair&) = delete;
    TWorkerPair& operator=(const TWorkerPair&) = delete;

    // Returns once both parts are done, and throws what either threw.
    void Run(const std::function<void(int part)>& work)
    {
        work_ = &work;
        start_.release();
        std::exception_ptr error;
        try {
            work(0);
        } catch (...) {
            error = std::current_exception();
        }
        done_.acquire();
        if (!error)
            error = std::exchange(helperError_, nullptr);
        if (error)
            std::rethrow_exception(error);
    }

private:
    void Serve(const std::stop_token& stop)
    {
        for (;;) {
            start_.acquire();
            if (stop.stop_requested())
                return;
            try {
                (*work_)(1);
            } catch (...) {
                helperError_ = std::current_exception();
            }
            done_.release();
        }
    }

    const std::function<void(int part)>* work_ = nullptr;
    std::exception_ptr helperError_;
    std::binary_semaphore start_{0};
    std::binary_semaphore done_{0};
    std::jthread helper_;  // last: it starts once everything it uses exists, and is joined first
};

}  // namespace

float LanczosKernel(double x)
{
    const float xf = float(x);
    if (xf == 0.0f)
        return 1.0f;
    if (!(std::fabs(xf) < float(kRadius)))
        return 0.0f;
    constexpr float pi = std::numbers::pi_v<float>;
    const float t = pi * xf;
    const float t3 = pi * (xf / 3.0f);
    return (std::sin(t) / t) * (std::sin(t3) / t3);
}

TTapTable::TTapTable(int sourceLength, int outputLength)
{
    start_.reserve(std::size_t(outputLength) + 1);
    start_.push_back(0);
    for (int i = 0; i < outputLength; ++i) {
        AddTapsOfOutput(i, sourceLength, outputLength, taps_);
        start_.push_back(taps_.size());
    }
}

class TLanczosResampler::TState {
public:
    TState(const TBitmap32& source, int width, int height, const TResampling& resampling)
        : source_(source),
          kernels_(KernelsFor(resampling)),
          columns_(source.Width(), width, kColumnTapMultiple),
          rows_(source.Height(), height, 1)
    {
        // With a helper thread the whole picture is wanted, and the rows' windows are made beside
        // the columns'. Without, they are made as far down as the bands reach.
        if (resampling.SplitBands) {
            workers_.emplace();
            workers_->Run([&](int part) {
                if (part == 0)
                    rows_.MakeUpTo(height);
                else
                    columns_.MakeUpTo(width);
            });
        } else {
            columns_.MakeUpTo(width);
        }
        // Everything a row needs is allocated here: the threads never allocate.
        for (int thread = 0; thread < (workers_ ? 2 : 1); ++thread)
            scratch_.emplace_back(source.Width(), rows_.WidestWindow());
    }

    int Width() const { return columns_.OutputLength(); }
    int Height() const { return rows_.OutputLength(); }

    int SourceRowsNeeded(int firstRow, int rowCount) const
    {
        rows_.MakeUpTo(firstRow + rowCount);
        int needed = 0;
        for (int y = firstRow; y < firstRow + rowCount; ++y)
            needed = std::max(needed, rows_.FirstOf(y) + int(rows_.WeightsOf(y).size()));
        return needed;
    }

    void ResampleRows(int firstRow, int rowCount, TColor32* rows)
    {
        rows_.MakeUpTo(firstRow + rowCount);
        band_ = {firstRow, rowCount, rows};
        if (rowCount < kRowsWorthSplitting) {
            ResamplePart(0);
            ResamplePart(1);
        } else {
            RunParts(resampleBand_);
        }
    }

private:
    struct TBand {
        int FirstRow = 0;
        int RowCount = 0;
        TColor32* Rows = nullptr;
    };

    void RunParts(const std::function<void(int part)>& work)
    {
        if (workers_) {
            workers_->Run(work);
        } else {
            work(0);
            work(1);
        }
    }

    // Part 0 is the upper half of the band, part 1 the rest.
    void ResamplePart(int part)
    {
        const int begin = band_.RowCount * part / 2;
        const int end = band_.RowCount * (part + 1) / 2;
        for (int i = begin; i < end; ++i)
            ResampleRow(band_.FirstRow + i, scratch_[std::size_t(part) % scratch_.size()],
                        band_.Rows + std::size_t(i) * std::size_t(Width()));
    }

    void ResampleRow(int y, TRowScratch& scratch, TColor32* out) const
    {
        kernels_.SumRows({source_, rows_.FirstOf(y), rows_.WeightsOf(y)}, scratch);
        kernels_.FilterColumns(scratch.Sums, columns_, out);
    }

    const TBitmap32& source_;
    const TKernels kernels_;
    std::optional<TWorkerPair> workers_;
    TTapWindows columns_;
    // Made on the calling thread as far down as asked, before any part of a band is handed out.
    mutable TTapWindows rows_;
    std::vector<TRowScratch> scratch_;  // one per thread
    TBand band_;
    const std::function<void(int part)> resampleBand_ = [this](int part) { ResamplePart(part); };
};

TLanczosResampler::TLanczosResampler(const TBitmap32& source, int width, int height, TResampling resampling)
    : state_(std::make_unique<TState>(source, width, height, resampling))
{
}

TLanczosResampler::~TLanczosResampler() = default;

int TLanczosResampler::Width() const { return state_->Width(); }
int TLanczosResampler::Height() const { return state_->Height(); }

int TLanczosResampler::SourceRowsNeeded(int firstRow, int rowCount) const
{
    return state_->SourceRowsNeeded(firstRow, rowCount);
}

void TLanczosResampler::ResampleRows(int firstRow, int rowCount, TColor32* rows)
{
    state_->ResampleRows(firstRow, rowCount, rows);
}

void ResampleLanczos(const TBitmap32& source, TBitmap32& target, TResampling resampling)
{
    if (source.Width() == target.Width() && source.Height() == target.Height()) {
        target = source;
        return;
    }
    if (source.Empty() || target.Empty())
        return;
    TLanczosResampler(source, target.Width(), target.Height(), resampling)
        .ResampleRows(0, target.Height(), target.Bits());
}

}  // namespace licytex
