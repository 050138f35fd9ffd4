#include "engine/core/ImageError.h"
#include "engine/core/Orientation.h"
#include "engine/formats/ByteReader.h"
#include "engine/formats/Codecs.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

namespace licytex {
namespace {

constexpr char kFormatName[] = "PCD";

constexpr std::size_t kSignatureOffset = 0x800;
constexpr std::string_view kSignature = "PCD_IPI";
constexpr std::size_t kOrientationOffset = 0xE02;
constexpr std::uint8_t kOrientationMask = 0x03;

// The Base image: full-size luma, chroma halved both ways; each pair of luma rows is followed by
// the chroma row they share, first C1, then C2.
constexpr std::size_t kBaseOffset = 0x30000;
constexpr int kBaseWidth = 768;
constexpr int kBaseHeight = 512;
constexpr int kChromaWidth = kBaseWidth / 2;
constexpr int kChromaHeight = kBaseHeight / 2;
constexpr std::size_t kRowGroupSize = 2 * kBaseWidth + 2 * kChromaWidth;
constexpr std::size_t kBaseSize = kRowGroupSize * kChromaHeight;

// Kodak's PhotoYCC to RGB, in which reference white comes out at 255 and the highlights above it are clipped.
constexpr double kLumaScale = 1.3584;
constexpr double kChroma1Scale = 2.2179;
constexpr double kChroma2Scale = 1.8215;
constexpr int kChroma1Zero = 156;
constexpr int kChroma2Zero = 137;
constexpr double kGreenFromChroma1 = 0.194;
constexpr double kGreenFromChroma2 = 0.509;

std::uint8_t ClampedLevel(double value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

TColor32 YccToRgb(int luma, int chroma1, int chroma2)
{
    const double l = kLumaScale * luma;
    const double c1 = kChroma1Scale * (chroma1 - kChroma1Zero);
    const double c2 = kChroma2Scale * (chroma2 - kChroma2Zero);
    return Color32(ClampedLevel(l + c2), ClampedLevel(l - kGreenFromChroma1 * c1 - kGreenFromChroma2 * c2),
                   ClampedLevel(l + c1));
}

// The Base image as stored, row groups one after another.
class TBaseImage {
public:
    explicit TBaseImage(std::span<const std::uint8_t> data) : data_(data) {}

    int Luma(int x, int y) const { return data_[Group(y / 2) + std::size_t(y % 2) * kBaseWidth + std::size_t(x)]; }

    // Each chroma sample sits on the even luma pixel of even rows; the pixels between take the mean
    // of their neighbouring samples, and the last row and column repeat the ones before.
    int Chroma(int plane, int x, int y) const
    {
        const int left = x / 2, top = y / 2;
        const int right = std::min(left + x % 2, kChromaWidth - 1);
        const int bottom = std::min(top + y % 2, kChromaHeight - 1);
        const int sum = ChromaSample(plane, left, top) + ChromaSample(plane, right, top) +
                        ChromaSample(plane, left, bottom) + ChromaSample(plane, right, bottom);
        return (sum + 2) / 4;
    }

private:
    static std::size_t Group(int chromaRow) { return std::size_t(chromaRow) * kRowGroupSize; }

    int ChromaSample(int plane, int x, int y) const
    {
        return data_[Group(y) + 2 * kBaseWidth + std::size_t(plane) * kChromaWidth + std::size_t(x)];
    }

    std::span<const std::uint8_t> data_;
};

TBitmap32 ConvertToRgb(const TBaseImage& base)
{
    TBitmap32::CheckSize(kBaseWidth, kBaseHeight);
    TBitmap32 picture;
    picture.SetSizeForOverwrite(kBaseWidth, kBaseHeight);
    for (int y = 0; y < kBaseHeight; ++y) {
        TColor32* row = picture.ScanLine(y);
        for (int x = 0; x < kBaseWidth; ++x)
            row[x] = YccToRgb(base.Luma(x, y), base.Chroma(0, x, y), base.Chroma(1, x, y));
    }
    return picture;
}

// The header counts the quarter turns counter-clockwise that bring the picture upright.
constexpr TOrientation kUprightTurns[] = {TOrientation::Upright, TOrientation::TurnLeft, TOrientation::HalfTurn,
                                          TOrientation::TurnRight};

}  // namespace

TDecodedPicture ReadPcd(std::span<const std::uint8_t> file)
{
    TByteReader reader(file, kFormatName);
    reader.Seek(kSignatureOffset);
    const auto signature = reader.Bytes(kSignature.size());
    if (!std::equal(signature.begin(), signature.end(), kSignature.begin()))
        ThrowInvalidFormat(kFormatName);
    reader.Seek(kOrientationOffset);
    const std::uint8_t orientation = reader.U8();
    reader.Seek(kBaseOffset);
    const TBaseImage base(reader.Bytes(kBaseSize));

    TDecodedPicture decoded;
    decoded.Image = Oriented(ConvertToRgb(base), kUprightTurns[orientation & kOrientationMask]);
    return decoded;
}

}  // namespace licytex
