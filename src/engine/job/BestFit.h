#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Size.h"
#include "engine/io/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace licytex {

// How a picture's file is brought within its budget.
enum class TFitting : std::uint8_t {
    Steps,        // the format's own coding (JPEG quality 90), shrunk by 1/1.1 per side until it fits
    BestPicture,  // for JPEG files: the size and quality together that look best at the viewing size
};

// The long side a listing page shows a picture at.
inline constexpr int kDefaultViewSize = 800;
inline constexpr int kMinViewSize = 100;
inline constexpr int kMaxViewSize = 4000;

// A JPEG file fitted into a budget, with its picture's size and the quality it is coded at.
struct TFittedJpeg {
    TByteStream File;
    TSize Size;
    int Quality = 0;
};

struct TBestFitSearch {
    const TBitmap32& Source;  // upright, with an early watermark drawn in
    bool OpaqueSource = false;
    // The file shrinking by steps gives: the search tries no smaller picture and keeps no file that
    // looks worse than it.
    TFittedJpeg Steps;
    TSize Largest;  // the largest size allowed: the source's, within the rescale bound when that is on
    int ViewSize = kDefaultViewSize;
    std::size_t Budget = 0;
    std::function<void(TBitmap32&)> Stamp;  // draws a late watermark on a candidate; may be empty
};

// Chooses the picture's size and JPEG quality together. Sizes go from the steps' result up a ladder
// of ×1.15 to the largest allowed (and no further than twice the viewing size); for each, the
// highest quality of 40-95 whose file, as it would be written, fits the budget. Each candidate and
// the steps' file are decoded, scaled to the viewing size and scored by their structural similarity
// to the source shown at that size; the best score wins, the larger picture among nearly equal ones.
TFittedJpeg FindBestFit(const TBestFitSearch& search);

}  // namespace licytex
