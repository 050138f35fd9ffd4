#pragma once

#include "engine/core/RasterGate.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace licytex {

// What converting a picture takes at most, from the size of its largest raster.
std::uint64_t MemoryNeed(std::int64_t width, std::int64_t height);

// The bytes that the pictures under way, and the files of pictures done but not yet written, may take
// together. A share is granted once it fits beside the shares granted and the files held, or once no
// picture under way holds a share, so that a picture needing more than the whole budget still runs, alone,
// and the picture whose file is written next never waits for files that wait for it. Shares are granted
// in the order asked for, so that a large one is not passed over for good by smaller ones.
class TMemoryBudget {
public:
    explicit TMemoryBudget(std::uint64_t bytes) : bytes_(bytes) {}

    void Take(std::uint64_t bytes);
    void Give(std::uint64_t bytes);
    // A picture done gives back its share of `taken` bytes but holds `kept` for its file until Release.
    void Keep(std::uint64_t taken, std::uint64_t kept);
    void Release(std::uint64_t kept);
    // How many shares are asked for and not yet granted, for watching the budget.
    std::uint64_t Waiting() const;

private:
    const std::uint64_t bytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t taken_ = 0;  // by the pictures under way
    std::uint64_t kept_ = 0;   // by the files waiting to be written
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
    // The picture is done: from now on the share is the bytes of its file, held until the share is destroyed.
    void KeepFile(std::uint64_t bytes);

private:
    TMemoryBudget& budget_;
    std::uint64_t held_ = 0;
    std::uint64_t kept_ = 0;
};

}  // namespace licytex
