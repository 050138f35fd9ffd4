/*
 * Turns a resize along one axis into integer weights out of 256. Each output index is mapped to a
 * centre in the source, the kernel is evaluated around it, and the rounded weights are corrected
 * to sum to exactly 256. TTapTable keeps the resulting taps as they come, while TTapWindows
 * spreads them into padded runs of consecutive weights. Windows are appended in index order, so
 * MakeUpTo has to pass an index before its window is read.
 */
#include "engine/resample/LanczosTaps.h"

#include "engine/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace licytex {
namespace {

constexpr int kUnit = 256;
constexpr int kRadius = 3;

void AddTapsOf(double centre, double scale, int sourceLength, std::vector<TTap>& taps)
{
    // Shrinking stretches the kernel over more source pixels and divides the weights by the scale
    // to keep their sum near 256. At scale 2 the reach is 6, so centre 0.5 visits -6 to 7.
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
        // Positions past an edge repeat the edge index as separate taps.
        taps.push_back({std::clamp(j, 0, sourceLength - 1), weight});
        sum += weight;
    }
    const std::size_t count = taps.size() - begin;
    // At scale 512 and beyond even the peak weight, 256 / scale, rounds to 0, so one source pixel
    // takes the full weight. Otherwise the middle tap absorbs the rounding error: a sum of 254
    // adds 2 to it.
    if (count == 0)
        taps.push_back({std::clamp(int(std::floor(centre)), 0, sourceLength - 1), kUnit});
    else
        taps[begin + (count - 1) / 2].Weight += kUnit - sum;
}

// The taps of output index i along an axis shrunk or grown from sourceLength to outputLength.
void AddTapsOfOutput(int i, int sourceLength, int outputLength, std::vector<TTap>& taps)
{
    // Pixel centres lie at half positions: at scale 2, output 1 is centred on 2.5, midway between
    // source pixels 2 and 3.
    const double scale = double(sourceLength) / double(outputLength);
    if (sourceLength == 1)
        taps.push_back({0, kUnit});
    else
        AddTapsOf((i + 0.5) * scale - 0.5, scale, sourceLength, taps);
}

}  // namespace

float LanczosKernel(double x)
{
    const float xf = float(x);
    if (xf == 0.0f)
        return 1.0f;
    // Written as a negation so that NaN also gives 0.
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

namespace lanczos {

TTapWindows::TTapWindows(int sourceLength, int outputLength, std::size_t padTo)
    : sourceLength_(sourceLength), outputLength_(outputLength), padTo_(padTo)
{
    first_.reserve(std::size_t(outputLength));
    start_.reserve(std::size_t(outputLength) + 1);
    start_.push_back(0);
    weights_.reserve(std::size_t(outputLength) * WidestWindow());
}

std::size_t TTapWindows::WidestWindow() const
{
    const double reach = kRadius * std::max(1.0, double(sourceLength_) / double(outputLength_));
    // The span from floor(centre - reach) to ceil(centre + reach) holds at most this many indexes:
    // 14 for a reach of 6, padded to 16 when padTo is 8.
    const std::size_t count = std::size_t(2 * std::ceil(reach)) + 2;
    return (count + padTo_ - 1) / padTo_ * padTo_;
}

void TTapWindows::MakeUpTo(int end)
{
    // The count of windows already made is the next index, so asking again for the same or a
    // smaller end does nothing.
    for (int i = int(first_.size()); i < end; ++i) {
        taps_.clear();
        AddTapsOfOutput(i, sourceLength_, outputLength_, taps_);
        Add(taps_);
    }
}

void TTapWindows::Add(std::span<const TTap> of)
{
    // Needs at least one tap, which AddTapsOfOutput guarantees.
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

}  // namespace lanczos
}  // namespace licytex
