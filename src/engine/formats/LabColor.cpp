#include "engine/formats/LabColor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace licytex {

namespace {

using TVector = std::array<double, 3>;
using TMatrix = std::array<TVector, 3>;

// The XYZ of the white Lab is relative to: D50, as in Photoshop's Lab mode and ICC profiles.
constexpr TVector kD50White = {0.96422, 1.0, 0.82521};

// Bradford chromatic adaptation from D50 to D65, sRGB's white: Lab's white must come out as sRGB's white.
constexpr TMatrix kD50ToD65 = {
    {{0.9555766, -0.0230393, 0.0631636}, {-0.0282895, 1.0099416, 0.0210077}, {0.0122982, -0.0204830, 1.3299098}}};

// XYZ (D65) to sRGB's linear red, green and blue.
constexpr TMatrix kXyzToLinearSrgb = {
    {{3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}}};

// Below it Lab follows a line instead of the cube root, so that the darkest colours keep a finite slope.
constexpr double kEpsilon = 6.0 / 29.0;

TVector Times(const TMatrix& matrix, const TVector& vector)
{
    TVector result{};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            result[row] += matrix[row][column] * vector[column];
    return result;
}

// The inverse of Lab's compression of X/Xn, Y/Yn and Z/Zn.
double Uncompressed(double f) { return f > kEpsilon ? f * f * f : 3 * kEpsilon * kEpsilon * (f - 4.0 / 29.0); }

// Linear light to an 8-bit sRGB level, through sRGB's transfer curve (a line near black, then a 1/2.4 power).
std::uint8_t SrgbLevel(double linear)
{
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
}

}  // namespace

TColor32 LabToSrgb(double lightness, double a, double b)
{
    const double fy = (lightness + 16) / 116;
    const TVector f = {fy + a / 500, fy, fy - b / 200};
    TVector xyz{};
    for (std::size_t i = 0; i < 3; ++i)
        xyz[i] = kD50White[i] * Uncompressed(f[i]);
    const TVector linear = Times(kXyzToLinearSrgb, Times(kD50ToD65, xyz));
    return Color32(SrgbLevel(linear[0]), SrgbLevel(linear[1]), SrgbLevel(linear[2]));
}

}  // namespace licytex
