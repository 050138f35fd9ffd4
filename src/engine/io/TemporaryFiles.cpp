#include "engine/io/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace licytex {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

enum TSlotState : int { kFree, kFilling, kNamed };

// A signal handler may neither allocate nor lock, so the names live in fixed slots it can walk.
struct TSlot {
    std::atomic<int> State{kFree};
    char Path[PATH_MAX];
};

// More than the writers that can run at once: one per conversion job and one for the window.
constexpr std::size_t kSlotCount = 512;
std::array<TSlot, kSlotCount> slots;

extern "C" void RemoveTemporaryFilesAndEnd(int signal)
{
    for (TSlot& slot : slots)
        if (slot.State.load() == kNamed)
            ::unlink(slot.Path);
    // The handler was reset to the default on entry; the signal is delivered once the handler returns.
    ::raise(signal);
}

}  // namespace

TTemporaryFileName::TTemporaryFileName(std::string path) : path_(std::move(path)), slot_(-1)
{
    if (path_.size() >= PATH_MAX)
        return;  // no such file can be created either
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        int free = kFree;
        if (slots[i].State.compare_exchange_strong(free, kFilling)) {
            std::memcpy(slots[i].Path, path_.c_str(), path_.size() + 1);
            slots[i].State.store(kNamed);
            slot_ = int(i);
            return;
        }
    }
}

TTemporaryFileName::~TTemporaryFileName()
{
    if (slot_ >= 0)
        slots[std::size_t(slot_)].State.store(kFree);
}

void RemoveTemporaryFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFilesAndEnd;
    action.sa_flags = int(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

TSignalsDeferred::TSignalsDeferred()
{
    sigset_t deferred;
    sigemptyset(&deferred);
    for (const int signal : kEndingSignals)
        sigaddset(&deferred, signal);
    pthread_sigmask(SIG_BLOCK, &deferred, &previous_);
}

TSignalsDeferred::~TSignalsDeferred() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace licytex
