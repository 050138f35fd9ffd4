/*
 * Blocks threads until their rasters fit into a common memory limit. TMemoryShare turns raster
 * sizes into bytes and calls the shared TMemoryBudget, whose counters change only under its mutex.
 */
#include "cli/MemoryBudget.h"

#include "engine/core/Color32.h"

#include <utility>

namespace licytex {
namespace {

// The most a job took on the bench photos: 5.3 source rasters (TGA, late watermark), 6 with a photo-sized logo.
constexpr std::uint64_t kRastersPerPicture = 6;

}  // namespace

std::uint64_t MemoryNeed(std::int64_t width, std::int64_t height)
{
    return kRastersPerPicture * std::uint64_t(width) * std::uint64_t(height) * sizeof(TColor32);
}

void TMemoryBudget::Take(std::uint64_t bytes)
{
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    // Both conditions must hold: the ticket's turn, and either room or no share taken. With a
    // budget of 100 and 70 taken, 40 waits, and so does a later 10.
    changed_.wait(lock, [&] { return ticket == turn_ && (taken_ == 0 || taken_ + kept_ + bytes <= bytes_); });
    taken_ += bytes;
    ++turn_;
    // The next ticket may fit already, so it must be woken now.
    changed_.notify_all();
}

void TMemoryBudget::Give(std::uint64_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        taken_ -= bytes;
    }
    changed_.notify_all();
}

void TMemoryBudget::Keep(std::uint64_t taken, std::uint64_t kept)
{
    {
        const std::lock_guard lock(mutex_);
        taken_ -= taken;
        kept_ += kept;
    }
    changed_.notify_all();
}

void TMemoryBudget::Release(std::uint64_t kept)
{
    {
        const std::lock_guard lock(mutex_);
        kept_ -= kept;
    }
    changed_.notify_all();
}

std::uint64_t TMemoryBudget::Waiting() const
{
    const std::lock_guard lock(mutex_);
    return nextTicket_ - turn_;
}

TMemoryShare::~TMemoryShare()
{
    budget_.Give(held_);
    budget_.Release(kept_);
}

void TMemoryShare::KeepFile(std::uint64_t bytes)
{
    // Zeroing held_ keeps the destructor from giving the same bytes back twice.
    budget_.Keep(std::exchange(held_, 0), bytes);
    kept_ += bytes;
}

void TMemoryShare::BeforeRaster(std::int64_t width, std::int64_t height)
{
    const std::uint64_t need = MemoryNeed(width, height);
    if (need <= held_)
        return;
    // Given back before waiting; holding it could block the others, and this thread with them.
    budget_.Give(std::exchange(held_, 0));
    budget_.Take(need);
    held_ = need;
}

}  // namespace licytex
