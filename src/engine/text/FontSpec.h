#pragma once

#include <string>

namespace licytex {

struct TFontSpec {
    std::string Family;  // looked up through fontconfig; a missing family falls back to its best match
    int SizePoints = 10;
    bool Bold = false;
};

}  // namespace licytex
