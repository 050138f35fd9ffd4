#pragma once

// What the Photoshop reader and writer both know of the file layout.

#include <cstdint>

namespace licytex::psd {

constexpr std::uint32_t kSignature = 0x38425053;  // "8BPS"; as text, writing it trips a false GCC 12 warning
constexpr std::uint16_t kVersion = 1;             // 2 would be the large document format

enum TColorMode : std::uint16_t {
    kBitmapMode = 0,
    kGreyMode = 1,
    kIndexedMode = 2,
    kRgbMode = 3,
    kCmykMode = 4,
    kDuotoneMode = 8,
    kLabMode = 9,
};

enum TCompression : std::uint16_t {
    kRawData = 0,
    kPackBits = 1,
    kZip = 2,
    kZipWithPrediction = 3,
};

}  // namespace licytex::psd
