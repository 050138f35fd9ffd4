#include "cli/MemoryBudget.h"
#include "engine/core/Bitmap32.h"
#include "engine/job/SizeRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace licytex {
namespace {

// Pictures on threads of their own show their rasters to their shares as decoders do, one after the
// other, and stay under way until every other picture is under way, done or waiting for memory: a
// budget letting one through too early would have it under way beside them.
TEST(MemoryBudget, PicturesUnderWayTogetherFitTheBudgetAndAPictureLargerThanItRunsAlone)
{
    const std::uint64_t budgetBytes = MemoryNeed(1000, 1000);
    const std::vector<std::vector<TSize>> pictures = {
        {{40, 30}, {900, 900}},  // a logo first, then the source
        {{600, 500}},
        {{1000, 1000}},
        {{800, 700}},
        {{2000, 1500}},  // more than the whole budget
        {{700, 800}, {100, 100}},
    };
    TMemoryBudget budget(budgetBytes);
    std::atomic<std::size_t> underWayOrDone = 0;
    std::mutex mutex;  // guards the rest
    std::size_t underWayCount = 0;
    std::uint64_t underWayBytes = 0;
    std::vector<std::uint64_t> crowdedBytes;  // what pictures under way together took beyond the budget
    std::vector<TSize> ranAlone;
    const auto settled = [&] { return underWayOrDone + budget.Waiting(); };
    {
        std::vector<std::jthread> threads;
        for (const std::vector<TSize>& rasters : pictures) {
            threads.emplace_back([&] {
                TMemoryShare share(budget);
                const TRasterGateScope gate(share);
                std::uint64_t need = 0;
                for (const TSize size : rasters) {
                    TBitmap32::CheckSize(size.Width, size.Height);
                    need = std::max(need, MemoryNeed(size.Width, size.Height));
                }
                {
                    const std::lock_guard lock(mutex);
                    ++underWayCount;
                    underWayBytes += need;
                    if (underWayCount > 1 && underWayBytes > budgetBytes)
                        crowdedBytes.push_back(underWayBytes);
                    if (need > budgetBytes && underWayCount == 1)
                        ranAlone.push_back(rasters.back());
                }
                ++underWayOrDone;
                while (settled() < pictures.size())
                    std::this_thread::yield();
                const std::lock_guard lock(mutex);
                --underWayCount;
                underWayBytes -= need;
            });
            while (settled() < threads.size())
                std::this_thread::yield();
        }
    }
    EXPECT_TRUE(crowdedBytes.empty());
    EXPECT_EQ(ranAlone, (std::vector<TSize>{{2000, 1500}}));
}

// A file waiting to be written counts against the budget, but never holds up a picture once none is under
// way: the picture it waits for may be that one.
TEST(MemoryBudget, FilesWaitingToBeWrittenCountButNeverStopTheOnlyPicture)
{
    TMemoryBudget budget(100);
    budget.Take(60);
    budget.Keep(60, 50);  // done; its file waits for an earlier picture
    budget.Take(40);      // fits beside the file
    std::atomic<bool> granted = false;
    std::jthread later([&] {
        budget.Take(60);
        granted = true;
    });
    while (budget.Waiting() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(granted) << "40 under way and 50 held leave no room for 60";
    budget.Give(40);
    later.join();
    EXPECT_TRUE(granted) << "no picture under way: the file alone must not stop it";
    budget.Give(60);
    budget.Release(50);
}

}  // namespace
}  // namespace licytex
