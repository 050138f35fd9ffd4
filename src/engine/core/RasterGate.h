#pragma once

#include <cstdint>

namespace licytex {

// A thread that converts a picture may install a gate for as long as it converts
// (TRasterGateScope): every raster size TBitmap32 is asked for on that thread, once checked and
// before any memory is taken, is shown to the gate, which may make the thread wait for memory.
// Threads without a gate (the wizard's, a job's helper threads) are never held up.
class TRasterGate {
public:
    virtual void BeforeRaster(std::int64_t width, std::int64_t height) = 0;

protected:
    ~TRasterGate() = default;
};

class TRasterGateScope {
public:
    explicit TRasterGateScope(TRasterGate& gate);
    ~TRasterGateScope();
    TRasterGateScope(const TRasterGateScope&) = delete;
    TRasterGateScope& operator=(const TRasterGateScope&) = delete;

private:
    TRasterGate* previous_;
};

// Shows the size to the calling thread's gate, if it has one.
void PassRasterGate(std::int64_t width, std::int64_t height);

}  // namespace licytex
