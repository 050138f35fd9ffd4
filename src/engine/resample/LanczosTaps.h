#pragma once

// Internal to the resampler: its taps, shared by its kernels; not for use outside Lanczos*.cpp and
// the resampler's tests.

#include <cstddef>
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

}  // namespace licytex

namespace licytex::lanczos {

// Every output index's taps as one weight per source index of a window of consecutive indexes:
// taps that the edges clamp onto one index add up, and indexes between taps weigh 0, as do the
// ones a window is padded with up to a multiple of padTo. Integer sums come out the same, and the
// inner loops run over plain consecutive memory. All weights of one index together stay below
// 512, so each fits in 16 bits. The windows are made from the first index on, only as far as they
// are asked for: a JPEG round given up early never needs the taps of its lower rows.
class TTapWindows {
public:
    TTapWindows(int sourceLength, int outputLength, std::size_t padTo);

    int OutputLength() const { return outputLength_; }
    int FirstOf(int i) const { return first_[std::size_t(i)]; }
    std::span<const std::int16_t> WeightsOf(int i) const
    {
        return {weights_.data() + start_[std::size_t(i)], start_[std::size_t(i) + 1] - start_[std::size_t(i)]};
    }
    // No window is wider than the filter's reach on both sides, edges included.
    std::size_t WidestWindow() const;

    // Makes the windows of indexes [0, end) that are not made yet.
    void MakeUpTo(int end);

private:
    void Add(std::span<const TTap> of);

    int sourceLength_ = 0;
    int outputLength_ = 0;
    std::size_t padTo_ = 1;
    std::vector<int> first_;
    std::vector<std::size_t> start_;
    std::vector<std::int16_t> weights_;
    std::vector<TTap> taps_;  // of the index being made
};

}  // namespace licytex::lanczos
