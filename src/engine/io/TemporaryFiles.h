#pragma once

#include <csignal>
#include <string>

namespace licytex {

// A temporary file this process is writing: while the object lives, a signal that ends the process
// (Ctrl-C, kill, a closed terminal) removes the file first, once RemoveTemporaryFilesOnSignals ran.
class TTemporaryFileName {
public:
    explicit TTemporaryFileName(std::string path);
    ~TTemporaryFileName();
    TTemporaryFileName(const TTemporaryFileName&) = delete;
    TTemporaryFileName& operator=(const TTemporaryFileName&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int slot_;  // -1 when every slot was taken: the file is then not removed on a signal
};

// SIGINT, SIGTERM and SIGHUP remove the temporary files being written, then end the process by the
// same signal, so that the caller sees the usual status (130, 143, 129 in a shell).
void RemoveTemporaryFilesOnSignals();

// While it lives, SIGINT, SIGTERM and SIGHUP wait on the calling thread, and threads it starts are
// born with them waiting for good: a signal then ends the process only where no work is half done.
class TSignalsDeferred {
public:
    TSignalsDeferred();
    ~TSignalsDeferred();  // a signal that came meanwhile is delivered now
    TSignalsDeferred(const TSignalsDeferred&) = delete;
    TSignalsDeferred& operator=(const TSignalsDeferred&) = delete;

private:
    sigset_t previous_;
};

}  // namespace licytex
