#include "engine/core/RasterMemory.h"

#include <sys/mman.h>

namespace licytex {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this, rounding up to whole huge pages would cost more than the faults it spares.
constexpr std::size_t kLargeRaster = 4 * kHugePage;

bool IsLarge(std::size_t bytes) { return bytes >= kLargeRaster; }

std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateRaster(std::size_t bytes)
{
    if (!IsLarge(bytes))
        return ::operator new(bytes);
    const std::size_t whole = WholeHugePages(bytes);
    void* memory = ::operator new (whole, std::align_val_t{kHugePage});
    // Only a hint: a kernel without transparent huge pages refuses it, and the pages stay small.
    ::madvise(memory, whole, MADV_HUGEPAGE);
    return memory;
}

void FreeRaster(void* memory, std::size_t bytes) noexcept
{
    // Unsized: clang offers the sized forms only with -fsized-deallocation.
    if (!IsLarge(bytes))
        ::operator delete(memory);
    else
        ::operator delete (memory, std::align_val_t{kHugePage});
}

}  // namespace licytex
