#include "engine/job/Similarity.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace licytex {
namespace {

constexpr int kRadius = 5;  // sigma 1.5 cut off at 3.5 sigma, as the index's reference implementations do
constexpr std::size_t kTaps = 2 * kRadius + 1;
constexpr double kSigma = 1.5;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);

using TWeights = std::array<double, kTaps>;

TWeights GaussianWeights()
{
    TWeights weights{};
    double sum = 0;
    for (std::size_t i = 0; i < kTaps; ++i) {
        const double x = double(i) - kRadius;
        weights[i] = std::exp(-0.5 * x * x / (kSigma * kSigma));
        sum += weights[i];
    }
    for (double& weight : weights)
        weight /= sum;
    return weights;
}

double Luma(TColor32 pixel) { return (299 * RedOf(pixel) + 587 * GreenOf(pixel) + 114 * BlueOf(pixel)) / 1000.0; }

// The window is separable: the five planes it weighs (both pictures, their squares and their product) are
// filtered across each row first, then down those sums. Only the window's rows of sums across are kept, in
// a ring, so that no plane of the picture's size is ever allocated: fresh memory's page faults would cost
// more than the arithmetic.
class TWindowSums {
public:
    explicit TWindowSums(std::size_t columns) : columns_(columns), ring_(kTaps * kPlanes * columns) {}

    // Filters one row of both pictures across into the ring, as row number y.
    void AddRow(std::size_t y, const double* a, const double* b)
    {
        double* sums = Sums(y % kTaps, 0);
        for (std::size_t x = 0; x < columns_; ++x) {
            double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
            for (std::size_t tap = 0; tap < kTaps; ++tap) {
                const double weight = weights_[tap], valueA = a[x + tap], valueB = b[x + tap];
                sumA += weight * valueA;
                sumB += weight * valueB;
                sumAA += weight * valueA * valueA;
                sumBB += weight * valueB * valueB;
                sumAB += weight * valueA * valueB;
            }
            sums[x] = sumA;
            sums[columns_ + x] = sumB;
            sums[2 * columns_ + x] = sumAA;
            sums[3 * columns_ + x] = sumBB;
            sums[4 * columns_ + x] = sumAB;
        }
    }

    // The sum of the index over the windows whose top row is top; its rows must be in the ring.
    double RowTotal(std::size_t top) const
    {
        double total = 0;
        for (std::size_t x = 0; x < columns_; ++x) {
            std::array<double, kPlanes> window{};
            for (std::size_t tap = 0; tap < kTaps; ++tap)
                for (std::size_t plane = 0; plane < kPlanes; ++plane)
                    window[plane] += weights_[tap] * Sums((top + tap) % kTaps, plane)[x];
            const double meanA = window[0], meanB = window[1];
            const double varianceA = window[2] - meanA * meanA;
            const double varianceB = window[3] - meanB * meanB;
            const double covariance = window[4] - meanA * meanB;
            total += ((2 * meanA * meanB + kC1) * (2 * covariance + kC2)) /
                     ((meanA * meanA + meanB * meanB + kC1) * (varianceA + varianceB + kC2));
        }
        return total;
    }

private:
    static constexpr std::size_t kPlanes = 5;

    double* Sums(std::size_t slot, std::size_t plane) { return ring_.data() + (slot * kPlanes + plane) * columns_; }
    const double* Sums(std::size_t slot, std::size_t plane) const
    {
        return ring_.data() + (slot * kPlanes + plane) * columns_;
    }

    const std::size_t columns_;
    const TWeights weights_ = GaussianWeights();
    std::vector<double> ring_;
};

}  // namespace

TLuma LumaPlane(const TBitmap32& picture)
{
    TLuma luma{picture.Width(), picture.Height(), std::vector<double>(picture.PixelCount())};
    const TColor32* pixels = picture.Bits();
    for (std::size_t i = 0; i < luma.Values.size(); ++i)
        luma.Values[i] = Luma(pixels[i]);
    return luma;
}

double StructuralSimilarity(const TLuma& reference, const TBitmap32& picture)
{
    if (reference.Width != picture.Width() || reference.Height != picture.Height())
        throw std::invalid_argument("StructuralSimilarity: the pictures differ in size");
    const auto width = std::size_t(reference.Width);
    const auto height = std::size_t(reference.Height);
    if (width < kTaps || height < kTaps)
        return reference.Values == LumaPlane(picture).Values ? 1.0 : 0.0;

    TWindowSums sums(width - kTaps + 1);
    std::vector<double> row(width);
    double total = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const TColor32* pixels = picture.ScanLine(int(y));
        for (std::size_t x = 0; x < width; ++x)
            row[x] = Luma(pixels[x]);
        sums.AddRow(y, reference.Values.data() + y * width, row.data());
        if (y + 1 >= kTaps)
            total += sums.RowTotal(y + 1 - kTaps);
    }
    return total / (double(width - kTaps + 1) * double(height - kTaps + 1));
}

}  // namespace licytex
