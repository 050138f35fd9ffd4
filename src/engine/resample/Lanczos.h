#pragma once

#include "engine/core/Bitmap32.h"

#include <cstdint>
#include <memory>

namespace licytex {

// Which instructions the resampler may use; every choice gives the same pixels.
enum class TInstructions : std::uint8_t {
    Fastest,   // AVX-VNNI, else AVX2, as far as the processor has them
    Avx2,      // AVX2 without VNNI, as on older processors
    Portable,  // plain C++ only
};

// How a picture is resampled.
struct TResampling {
    TInstructions Instructions = TInstructions::Fastest;
    // Every source pixel has alpha 255. The taps of each axis sum to 256, so every output alpha is exactly 255 as
    // well: it is written without being filtered.
    bool OpaqueSource = false;
    // Each band is split with a helper thread; without, the calling thread does all the work.
    bool SplitBands = true;
};

// Resamples the whole source to width × height with the exact integer Lanczos filter, handing out
// the output a band of rows at a time, so that a caller can stop early and never holds more of the
// output than it asked for. Every output row is computed on its own from the source (all rows
// down, then across, in exact integer sums), so the pixels do not depend on the banding; each band
// is split between the calling thread and a helper thread unless told otherwise.
class TLanczosResampler {
public:
    // Neither the source nor the output may be empty; the source must outlive the resampler unchanged.
    TLanczosResampler(const TBitmap32& source, int width, int height, TResampling resampling = {});
    ~TLanczosResampler();
    TLanczosResampler(const TLanczosResampler&) = delete;
    TLanczosResampler& operator=(const TLanczosResampler&) = delete;

    int Width() const;
    int Height() const;

    // How many source rows, from the top, output rows [firstRow, firstRow + rowCount) are made from.
    // It makes the rows' taps as far as asked, as ResampleRows does: the two never run at once.
    int SourceRowsNeeded(int firstRow, int rowCount) const;
    // Writes output rows [firstRow, firstRow + rowCount) to rows, Width() pixels each, one after another.
    void ResampleRows(int firstRow, int rowCount, TColor32* rows);

private:
    class TState;
    std::unique_ptr<TState> state_;
};

// Draws the whole source into the whole target at the target's size with the exact integer
// Lanczos filter; equal sizes copy the pixels.
void ResampleLanczos(const TBitmap32& source, TBitmap32& target, TResampling resampling = {});

}  // namespace licytex
