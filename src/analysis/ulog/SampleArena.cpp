#include "SampleArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define KVX_ULOG_ARENA_MMAP 1
#endif

namespace ulog_cpp {

namespace {

// Huge pages are 2 MiB on the common machines; a region aligned to them can be backed by them.
constexpr size_t kRegionAlignment = size_t(2) << 20;
// Regions grow to this size when the log's length is not known.
constexpr size_t kLargestGrownRegion = size_t(256) << 20;

size_t roundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

void* mapRegion(size_t size)
{
#if KVX_ULOG_ARENA_MMAP
    // Mapped with room to cut out an aligned stretch; the ends are given back at once.
    const size_t mapped = size + kRegionAlignment;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = roundUp(start, kRegionAlignment);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const size_t tail = mapped - (aligned - start) - size;
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    }
    void* region = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Advice only: where the system offers no huge pages the region stays in small ones.
    madvise(region, size, MADV_HUGEPAGE);
#endif
    return region;
#else
    void* region = std::malloc(size);
    if (!region) {
        throw std::bad_alloc();
    }
    return region;
#endif
}

void unmapRegion(void* base, size_t size)
{
#if KVX_ULOG_ARENA_MMAP
    munmap(base, size);
#else
    (void)size;
    std::free(base);
#endif
}

} // namespace

SampleArena::~SampleArena()
{
    for (const Region& region : _regions) {
        unmapRegion(region.base, region.size);
    }
}

void SampleArena::reserve(size_t bytes)
{
    _nextRegionSize = std::max(_nextRegionSize, bytes);
}

uint8_t* SampleArena::allocate(size_t size, size_t alignment)
{
    const size_t padding = size_t(-reinterpret_cast<uintptr_t>(_next)) & (alignment - 1);
    if (!_next || size + padding > _free) {
        _newRegion(size);
        return allocate(size, alignment);
    }
    uint8_t* piece = _next + padding;
    _next = piece + size;
    _free -= size + padding;
    return piece;
}

void SampleArena::_newRegion(size_t atLeast)
{
    const size_t size = roundUp(std::max(atLeast, _nextRegionSize), kRegionAlignment);
    _regions.reserve(_regions.size() + 1);
    void* base = mapRegion(size);
    _regions.push_back({ base, size });
    _next = static_cast<uint8_t*>(base);
    _free = size;
    _nextRegionSize = std::min(kLargestGrownRegion, std::max(_nextRegionSize, size) * 2);
}

} // namespace ulog_cpp
