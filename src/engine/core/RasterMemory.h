#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace licytex {

// Memory for pixels. A large raster is taken in whole 2 MiB pages aligned to them and offered to
// the kernel for transparent huge pages, so that writing it faults in one page per 2 MiB instead
// of 512. Where the kernel declines, it takes small pages as any memory does. Either way nothing
// is mapped in before it is written.
void* AllocateRaster(std::size_t bytes);
void FreeRaster(void* memory, std::size_t bytes) noexcept;

// Takes its memory from AllocateRaster and constructs elements without a value, so that a raster
// that is written whole is not set first.
template <typename T>
struct TRasterAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TRasterAllocator<U>;
    };

    T* allocate(std::size_t count) { return static_cast<T*>(AllocateRaster(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept { FreeRaster(memory, count * sizeof(T)); }

    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... TArgs>
    void construct(U* p, TArgs&&... args)
    {
        std::construct_at(p, std::forward<TArgs>(args)...);
    }
};

}  // namespace licytex
