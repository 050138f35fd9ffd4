#pragma once

#include "engine/core/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace licytex::test {

// The resampling rules written out as plainly as possible, one output pixel at a time, as the
// yardstick for the fast resampler.
inline float ReferenceKernel(double x)
{
    const float xf = float(x);
    if (xf == 0.0f)
        return 1.0f;
    if (!(std::fabs(xf) < 3.0f))
        return 0.0f;
    const float pi = float(3.14159265358979323846);
    const float sinc = std::sin(pi * xf) / (pi * xf);
    const float sinc3 = std::sin(pi * (xf / 3.0f)) / (pi * (xf / 3.0f));
    return sinc * sinc3;
}

inline std::vector<std::pair<int, int>> ReferenceTaps(int sourceLength, int outputLength, int i)
{
    if (sourceLength == 1)
        return {{0, 256}};
    const double s = double(sourceLength) / double(outputLength);
    const double c = (i + 0.5) * s - 0.5;
    const auto clampIndex = [&](int j) { return std::clamp(j, 0, sourceLength - 1); };
    std::vector<std::pair<int, int>> taps;
    if (s > 1) {
        for (int j = int(std::floor(c - 3 * s)); j <= int(std::ceil(c + 3 * s)); ++j)
            if (const int w = int(std::nearbyint(256.0 * double(ReferenceKernel((c - j) / s)) / s)); w != 0)
                taps.push_back({clampIndex(j), w});
    } else {
        for (int j = int(std::floor(c - 3)); j <= int(std::ceil(c + 3)); ++j)
            if (const int w = int(std::nearbyint(256.0 * double(ReferenceKernel(c - j)))); w != 0)
                taps.push_back({clampIndex(j), w});
    }
    if (taps.empty())
        return {{clampIndex(int(std::floor(c))), 256}};
    int sum = 0;
    for (const auto& tap : taps)
        sum += tap.second;
    taps[(taps.size() - 1) / 2].second += 256 - sum;
    return taps;
}

inline TBitmap32 ReferenceResample(const TBitmap32& source, int width, int height)
{
    TBitmap32 target(width, height);
    if (width == source.Width() && height == source.Height())
        return source;
    for (int y = 0; y < height; ++y) {
        const auto rows = ReferenceTaps(source.Height(), height, y);
        for (int x = 0; x < width; ++x) {
            const auto columns = ReferenceTaps(source.Width(), width, x);
            TColor32 pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                long long sum = 0;
                for (const auto& [row, rowWeight] : rows)
                    for (const auto& [column, columnWeight] : columns)
                        sum += (long long)rowWeight * columnWeight * ((source.Pixel(column, row) >> shift) & 0xFF);
                const long long value = std::clamp<long long>((long long)std::floor(double(sum) / 65536.0), 0, 255);
                pixel |= TColor32(value) << shift;
            }
            target.Pixel(x, y) = pixel;
        }
    }
    return target;
}

}  // namespace licytex::test
