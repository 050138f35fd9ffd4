#pragma once

#include "engine/core/Color32.h"
#include "engine/core/RasterMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace licytex {

// The in-memory picture of the whole system: width × height TColor32 pixels, rows top down.
class TBitmap32 {
public:
    // Above this a raster is refused, so that a hostile header cannot exhaust memory.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

    TBitmap32() = default;
    TBitmap32(int width, int height) { SetSize(width, height); }

    // A new size starts all zero (transparent black); the same size keeps the pixels.
    // Fails with "Can't allocate the DIB handle" for a negative or oversized request.
    void SetSize(int width, int height);
    // SetSize for a writer that sets every pixel itself: the pixels of a new size are left unset,
    // which spares a pass over the whole raster, and the memory the raster has is kept when it is
    // large enough, which spares mapping in new memory.
    void SetSizeForOverwrite(int width, int height);
    // Throws the same error as SetSize when width × height would be refused. A size that passes is
    // shown to the thread's raster gate (RasterGate.h): decoders call this once they have read the
    // header, before they take memory for the picture.
    static void CheckSize(std::int64_t width, std::int64_t height);
    // Throws that error: for a reader that refuses a picture for its size on grounds of its own.
    [[noreturn]] static void RefuseSize();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::size_t PixelCount() const { return pixels_.size(); }

    TColor32* Bits() { return pixels_.data(); }
    const TColor32* Bits() const { return pixels_.data(); }
    TColor32* ScanLine(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const TColor32* ScanLine(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    TColor32& Pixel(int x, int y) { return ScanLine(y)[x]; }
    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }

    void Clear(TColor32 color);

    bool operator==(const TBitmap32&) const = default;

private:
    using TPixels = std::vector<TColor32, TRasterAllocator<TColor32>>;

    void Resize(int width, int height, bool cleared);

    int width_ = 0;
    int height_ = 0;
    TPixels pixels_;
};

}  // namespace licytex
