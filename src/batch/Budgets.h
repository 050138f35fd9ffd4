#pragma once

#include <cstdint>

namespace licytex {

// The listing counts 1000 bytes to the kB: a 50 kB picture is a file of at most 50 000 bytes.
inline constexpr std::int32_t kBytesPerKilobyte = 1000;

// The byte budgets a picture can be given; the listing charges extra above the smallest, which every
// new picture and every run of the terminal tool starts with.
inline constexpr std::int32_t kTargetSizes[] = {50 * kBytesPerKilobyte, 100 * kBytesPerKilobyte,
                                                200 * kBytesPerKilobyte};
inline constexpr std::int32_t kSmallTargetSize = kTargetSizes[0];

// The pictures one listing takes; adding more asks first.
inline constexpr int kListingPictureLimit = 8;

}  // namespace licytex
