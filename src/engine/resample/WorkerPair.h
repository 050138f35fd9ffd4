#pragma once

#include <exception>
#include <functional>
#include <semaphore>
#include <stop_token>
#include <thread>

namespace licytex {

// A second thread that runs part 1 of each job while the calling thread runs part 0.
class TWorkerPair {
public:
    TWorkerPair();
    ~TWorkerPair();
    TWorkerPair(const TWorkerPair&) = delete;
    TWorkerPair& operator=(const TWorkerPair&) = delete;

    // Returns once both parts are done, and throws what either threw.
    void Run(const std::function<void(int part)>& work);

private:
    void Serve(const std::stop_token& stop);

    const std::function<void(int part)>* work_ = nullptr;
    std::exception_ptr helperError_;
    std::binary_semaphore start_{0};
    std::binary_semaphore done_{0};
    std::jthread helper_;  // last: it starts once everything it uses exists, and is joined first
};

}  // namespace licytex
