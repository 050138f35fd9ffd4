#pragma once

// Enhanced metafiles (EMF).

#include "engine/core/Bitmap32.h"
#include "engine/formats/metafile/Geometry.h"

#include <cstdint>
#include <span>

namespace licytex {

bool IsEmf(std::span<const std::uint8_t> file);

class TEmfPicture {
public:
    // Checks the header and finds the picture's own size; a malformed file is refused.
    explicit TEmfPicture(std::span<const std::uint8_t> file);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills a target of the picture's size with the background, then plays the records onto it.
    void Play(TBitmap32& target, TColor32 background) const;

private:
    std::span<const std::uint8_t> file_;
    std::uint16_t handleCount_ = 0;
    TPointD pixelsPerMm_;
    TPointD frameOrigin_;  // the frame's top-left corner in reference device pixels
    int width_ = 0;
    int height_ = 0;
};

}  // namespace licytex
