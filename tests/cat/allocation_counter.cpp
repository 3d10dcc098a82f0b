// The test program's replacement of the global allocation functions: each counts one
// allocation on the calling thread and then allocates as usual.
#include "cat/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Each thread starts from its own zero, so plain increments need no locking. A count is meaningful
// only as the difference of two readings taken on the same thread.
thread_local std::uint64_t t_allocations = 0;
std::atomic<std::uint64_t> g_allocations{0};

void* CountedAllocate(std::size_t size) {
    ++t_allocations;
    // Relaxed order is enough because the total is a bare tally and publishes no other data to the
    // threads that read it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t align) {
    ++t_allocations;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc is given a whole multiple of the alignment: 100 bytes at alignment 64 become
    // 163 / 64 * 64 = 128, and 0 bytes become 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

std::uint64_t pourpaw::testing::AllocationsSoFar() { return t_allocations; }
std::uint64_t pourpaw::testing::AllocationsOnAnyThreadSoFar() {
    return g_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
// Turns the bad_alloc of the shared helper into null. The counters have already gone up by then,
// so a failed request is counted too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return CountedAllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAllocateAligned(size, align); }
// Blocks from malloc and from aligned_alloc are both released with free, so every form of delete
// can do the same. Freeing leaves the counts alone.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
