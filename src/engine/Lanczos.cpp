#include "engine/Lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace licytex {
namespace {

constexpr int kUnit = 256;
constexpr int kRadius = 3;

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

// Rows of the source summed with their vertical weights, for every column and channel.
void SumRows(const TBitmap32& source, std::span<const TTap> rowTaps, std::vector<std::int32_t>& sums)
{
    std::fill(sums.begin(), sums.end(), 0);
    const std::size_t count = sums.size();
    for (const TTap& tap : rowTaps) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.ScanLine(tap.Index));
        const std::int32_t weight = tap.Weight;
        for (std::size_t k = 0; k < count; ++k)
            sums[k] += weight * bytes[k];
    }
}

std::uint8_t ToChannel(std::int32_t sum) { return std::uint8_t(std::clamp(sum >> 16, 0, 255)); }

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
    const double scale = double(sourceLength) / double(outputLength);
    for (int i = 0; i < outputLength; ++i) {
        if (sourceLength == 1)
            taps_.push_back({0, kUnit});
        else
            AddTapsOf((i + 0.5) * scale - 0.5, scale, sourceLength, taps_);
        start_.push_back(taps_.size());
    }
}

void ResampleLanczos(const TBitmap32& source, TBitmap32& target)
{
    if (source.Width() == target.Width() && source.Height() == target.Height()) {
        target = source;
        return;
    }
    if (source.Empty() || target.Empty())
        return;
    const TTapTable columns(source.Width(), target.Width());
    const TTapTable rows(source.Height(), target.Height());
    std::vector<std::int32_t> sums(std::size_t(source.Width()) * 4);
    for (int y = 0; y < target.Height(); ++y) {
        SumRows(source, rows.Of(y), sums);
        auto* out = reinterpret_cast<std::uint8_t*>(target.ScanLine(y));
        for (int x = 0; x < target.Width(); ++x) {
            std::int32_t channel[4] = {0, 0, 0, 0};
            for (const TTap& tap : columns.Of(x))
                for (int c = 0; c < 4; ++c)
                    channel[c] += tap.Weight * sums[std::size_t(tap.Index) * 4 + std::size_t(c)];
            for (int c = 0; c < 4; ++c)
                out[std::size_t(x) * 4 + std::size_t(c)] = ToChannel(channel[c]);
        }
    }
}

}  // namespace licytex
