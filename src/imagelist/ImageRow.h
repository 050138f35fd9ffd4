#pragma once

#include <cstdint>
#include <string>

namespace licytex {

// The byte budgets a picture can be given; the listing charges extra above the smallest.
constexpr std::int32_t kSmallTargetSize = 50000;
constexpr std::int32_t kTargetSizes[] = {kSmallTargetSize, 100000, 200000};

// One picture of the conversion list with the choices made for it.
struct TImageRow {
    std::string FileName;  // the file's name without its folder
    std::string FilePath;  // the source picture
    std::int32_t TargetSize = kSmallTargetSize;
    bool Thumbnail = false;
    bool Watermark = false;

    void SetPath(std::string path);
};

}  // namespace licytex
