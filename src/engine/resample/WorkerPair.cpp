/*
 * Splits each job between the caller and one long-lived helper thread, handing over through two
 * binary semaphores: Run publishes the work and releases start_, then Serve runs part 1 and
 * releases done_.
 */
#include "engine/resample/WorkerPair.h"

#include <utility>

namespace licytex {

TWorkerPair::TWorkerPair() : helper_([this](const std::stop_token& stop) { Serve(stop); }) {}

TWorkerPair::~TWorkerPair()
{
    helper_.request_stop();
    // Wakes the helper from its wait, after the stop request so that it sees it.
    start_.release();
}

void TWorkerPair::Run(const std::function<void(int part)>& work)
{
    work_ = &work;
    start_.release();
    std::exception_ptr error;
    try {
        work(0);
    } catch (...) {
        error = std::current_exception();
    }
    // Waits even when part 0 threw, because the helper may still be calling the caller's work.
    done_.acquire();
    if (!error)
        error = std::exchange(helperError_, nullptr);
    if (error)
        std::rethrow_exception(error);
}

void TWorkerPair::Serve(const std::stop_token& stop)
{
    for (;;) {
        start_.acquire();
        if (stop.stop_requested())
            return;
        try {
            (*work_)(1);
        } catch (...) {
            helperError_ = std::current_exception();
        }
        done_.release();
    }
}

}  // namespace licytex
