/*
 * Keeps one gate pointer per thread. Each scope restores the gate it replaced, so scopes can nest
 * and must end in reverse order.
 */
#include "engine/core/RasterGate.h"

namespace licytex {
namespace {

thread_local TRasterGate* installedGate = nullptr;

}  // namespace

TRasterGateScope::TRasterGateScope(TRasterGate& gate) : previous_(installedGate) { installedGate = &gate; }

TRasterGateScope::~TRasterGateScope() { installedGate = previous_; }

void PassRasterGate(std::int64_t width, std::int64_t height)
{
    if (installedGate)
        installedGate->BeforeRaster(width, height);
}

}  // namespace licytex
