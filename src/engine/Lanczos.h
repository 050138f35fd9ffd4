#pragma once

#include "engine/Bitmap32.h"

#include <cstdint>
#include <span>
#include <vector>

namespace licytex {

struct TTap {
    int Index;   // source index, already clamped to the source
    int Weight;  // out of 256
};

// The taps of every output index along one axis; the weights of each index sum to 256.
class TTapTable {
public:
    TTapTable(int sourceLength, int outputLength);
    std::span<const TTap> Of(int outputIndex) const
    {
        return {taps_.data() + start_[std::size_t(outputIndex)],
                start_[std::size_t(outputIndex) + 1] - start_[std::size_t(outputIndex)]};
    }
    int OutputLength() const { return int(start_.size()) - 1; }

private:
    std::vector<TTap> taps_;
    std::vector<std::size_t> start_;
};

// sinc(x)·sinc(x/3) for |x| < 3, evaluated in 32-bit floats.
float LanczosKernel(double x);

// Draws the whole source into the whole target at the target's size with the exact integer
// Lanczos filter; equal sizes copy the pixels.
void ResampleLanczos(const TBitmap32& source, TBitmap32& target);

}  // namespace licytex
