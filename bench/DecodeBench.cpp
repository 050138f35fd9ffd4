// Decoding picture files whole, as a job's first step does: one benchmark for each file named.
//   build/bench/decode-bench FILE... [--benchmark_repetitions=N]

#include "engine/formats/FileFormatList.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        benchmark::RegisterBenchmark(std::filesystem::path(path).filename().c_str(), [path](benchmark::State& state) {
            licytex::TBitmap32 raster;
            for (auto _ : state)
                licytex::FileFormatList().LoadRaster(path, raster);
            state.counters["megapixels"] = double(raster.PixelCount()) / 1e6;
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
