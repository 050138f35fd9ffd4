// The Lanczos resampler on a 24-megapixel source, at sizes the shrinking job goes through.
//   build/bench/resampler-bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]

#include "engine/resample/Lanczos.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace licytex {
namespace {

constexpr int kSourceWidth = 6000;
constexpr int kSourceHeight = 4000;
// libjpeg's row of blocks: the job streams the output in bands of this height.
constexpr int kBandRows = 16;

// Noise: the filter's cost does not depend on the pixels, and noise keeps nothing constant.
const TBitmap32& Source()
{
    static const TBitmap32 source = [] {
        TBitmap32 picture(kSourceWidth, kSourceHeight);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < picture.PixelCount(); ++i) {
            state = state * 1664525u + 1013904223u;
            picture.Bits()[i] = state | 0xFF000000u;
        }
        return picture;
    }();
    return source;
}

TInstructions InstructionsOf(const benchmark::State& state)
{
    return state.range(2) == 0 ? TInstructions::Fastest : TInstructions::Portable;
}

// Photos are opaque, and so is the source here. The rounds of a JPEG output run side by side,
// each on one thread; other rounds split each band between two.
TResampling ResamplingOf(const benchmark::State& state, bool splitBands)
{
    return {InstructionsOf(state), true, splitBands};
}

void SetLabel(benchmark::State& state)
{
    state.SetLabel(InstructionsOf(state) == TInstructions::Fastest ? "fastest" : "portable");
}

// The whole source to the whole output, as every round of a non-JPEG output does.
void ResampleWhole(benchmark::State& state)
{
    TBitmap32 target(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        ResampleLanczos(Source(), target, ResamplingOf(state, true));
    state.SetItemsProcessed(state.iterations() * std::int64_t(Source().PixelCount()));
    SetLabel(state);
}

// Setting up a JPEG round: the tap tables of both axes.
void SetUpRound(benchmark::State& state)
{
    for (auto _ : state) {
        TLanczosResampler resampler(Source(), int(state.range(0)), int(state.range(1)), ResamplingOf(state, false));
        // The rows' taps are made as far down as asked: all of them, for a round that runs whole.
        benchmark::DoNotOptimize(resampler.SourceRowsNeeded(0, resampler.Height()));
    }
    SetLabel(state);
}

// One band of output rows from the middle of the picture, the unit a JPEG round asks for.
void ResampleBand(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    TLanczosResampler resampler(Source(), width, height, ResamplingOf(state, false));
    std::vector<TColor32> band(std::size_t(width) * kBandRows);
    for (auto _ : state)
        resampler.ResampleRows(height / 2, kBandRows, band.data());
    SetLabel(state);
}

// The first round after full size, and the last rounds of a 50 000-byte budget; each with the
// fastest instructions the processor has (0) and with plain C++ (1).
void RoundSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int instructions : {0, 1})
        for (const auto& [width, height] : {std::pair{5455, 3636}, {669, 447}, {608, 406}})
            benchmark->Args({width, height, instructions});
    benchmark->ArgNames({"width", "height", "portable"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(ResampleWhole)->Apply(RoundSizes);
BENCHMARK(SetUpRound)->Apply(RoundSizes);
BENCHMARK(ResampleBand)->Apply(RoundSizes);

}  // namespace
}  // namespace licytex

BENCHMARK_MAIN();
