#pragma once

#include "engine/RasterGate.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace licytex {

// What converting a picture takes at most, from the size of its largest raster.
std::uint64_t MemoryNeed(std::int64_t width, std::int64_t height);

// The bytes that the pictures under way may take together. A share is granted once it fits beside
// the shares granted, or once none is, so that a picture needing more than the whole budget still
// runs, alone. Shares are granted in the order asked for, so that a large one is not passed over
// for good by smaller ones.
class TMemoryBudget {
public:
    explicit TMemoryBudget(std::uint64_t bytes) : bytes_(bytes) {}

    void Take(std::uint64_t bytes);
    void Give(std::uint64_t bytes);
    // How many shares are asked for and not yet granted, for watching the budget.
    std::uint64_t Waiting() const;

private:
    const std::uint64_t bytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t taken_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t turn_ = 0;  // the ticket that is granted next
};

// The share of one picture: what its largest raster so far needs, given back when it is destroyed.
// A raster needing more gives back the share while it waits for the larger one: a picture that
// waits never holds a share, so pictures never wait for each other in a circle.
class TMemoryShare final : public TRasterGate {
public:
    explicit TMemoryShare(TMemoryBudget& budget) : budget_(budget) {}
    ~TMemoryShare();
    TMemoryShare(const TMemoryShare&) = delete;
    TMemoryShare& operator=(const TMemoryShare&) = delete;

    void BeforeRaster(std::int64_t width, std::int64_t height) override;

private:
    TMemoryBudget& budget_;
    std::uint64_t held_ = 0;
};

}  // namespace licytex
