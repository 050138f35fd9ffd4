#pragma once

// Windows metafiles (WMF), placeable (with the Aldus header) or plain.

#include "engine/core/Bitmap32.h"
#include "engine/formats/metafile/Geometry.h"

#include <cstdint>
#include <span>

namespace licytex {

bool IsWmf(std::span<const std::uint8_t> file);

class TWmfPicture {
public:
    // Checks the headers and finds the picture's own size; a malformed file is refused.
    explicit TWmfPicture(std::span<const std::uint8_t> file);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills a target of the picture's size with the background, then plays the records onto it.
    void Play(TBitmap32& target, TColor32 background) const;

private:
    std::span<const std::uint8_t> file_;
    std::size_t firstRecord_ = 0;
    std::uint16_t objectCount_ = 0;
    TRectD window_;  // the logical rectangle that fills the picture
    int width_ = 0;
    int height_ = 0;
};

}  // namespace licytex
