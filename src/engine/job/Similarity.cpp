#include "engine/job/Similarity.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace licytex {
namespace {

constexpr int kRadius = 5;  // sigma 1.5 cut off at 3.5 sigma, as the index's reference implementations do
constexpr int kTaps = 2 * kRadius + 1;
constexpr double kSigma = 1.5;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);

std::array<double, kTaps> GaussianWeights()
{
    std::array<double, kTaps> weights{};
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
        const double x = i - kRadius;
        weights[std::size_t(i)] = std::exp(-0.5 * x * x / (kSigma * kSigma));
        sum += weights[std::size_t(i)];
    }
    for (double& weight : weights)
        weight /= sum;
    return weights;
}

// The weighted sums one window needs: of each picture, of their squares and of their product.
struct TMoments {
    double A = 0, B = 0, AA = 0, BB = 0, AB = 0;

    void Add(double weight, double a, double b)
    {
        A += weight * a;
        B += weight * b;
        AA += weight * a * a;
        BB += weight * b * b;
        AB += weight * a * b;
    }
    void Add(double weight, const TMoments& row)
    {
        A += weight * row.A;
        B += weight * row.B;
        AA += weight * row.AA;
        BB += weight * row.BB;
        AB += weight * row.AB;
    }
    double Similarity() const
    {
        const double varianceA = AA - A * A;
        const double varianceB = BB - B * B;
        const double covariance = AB - A * B;
        return ((2 * A * B + kC1) * (2 * covariance + kC2)) / ((A * A + B * B + kC1) * (varianceA + varianceB + kC2));
    }
};

}  // namespace

TLuma LumaPlane(const TBitmap32& picture)
{
    TLuma luma{picture.Width(), picture.Height(), {}};
    luma.Values.reserve(picture.PixelCount());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 pixel = picture.Pixel(x, y);
            luma.Values.push_back((299 * RedOf(pixel) + 587 * GreenOf(pixel) + 114 * BlueOf(pixel)) / 1000.0);
        }
    return luma;
}

double StructuralSimilarity(const TLuma& a, const TLuma& b)
{
    if (a.Width != b.Width || a.Height != b.Height)
        throw std::invalid_argument("StructuralSimilarity: the pictures differ in size");
    const int columns = a.Width - 2 * kRadius;
    const int rows = a.Height - 2 * kRadius;
    if (columns <= 0 || rows <= 0)
        return a.Values == b.Values ? 1.0 : 0.0;

    // The window is separable: sums across each row first, then down those sums.
    const std::array<double, kTaps> weights = GaussianWeights();
    const auto width = std::size_t(a.Width);
    std::vector<TMoments> across(std::size_t(a.Height) * std::size_t(columns));
    for (std::size_t y = 0; y < std::size_t(a.Height); ++y)
        for (std::size_t x = 0; x < std::size_t(columns); ++x) {
            TMoments& sums = across[y * std::size_t(columns) + x];
            for (std::size_t tap = 0; tap < kTaps; ++tap) {
                const std::size_t at = y * width + x + tap;
                sums.Add(weights[tap], a.Values[at], b.Values[at]);
            }
        }

    double total = 0;
    for (std::size_t y = 0; y < std::size_t(rows); ++y)
        for (std::size_t x = 0; x < std::size_t(columns); ++x) {
            TMoments window;
            for (std::size_t tap = 0; tap < kTaps; ++tap)
                window.Add(weights[tap], across[(y + tap) * std::size_t(columns) + x]);
            total += window.Similarity();
        }
    return total / (double(rows) * double(columns));
}

}  // namespace licytex
