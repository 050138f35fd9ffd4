#pragma once

#include "batch/Budgets.h"

#include <cstdint>
#include <string>

namespace licytex {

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
