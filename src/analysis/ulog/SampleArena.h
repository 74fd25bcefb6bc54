#pragma once

// Memory for the samples of one log. A long log keeps millions of small samples; taking their
// memory from the system page by page costs a page fault for every 4 KiB the first time a process
// reads a log, about as much as reading the log itself. The arena takes large regions at once
// (sized from the log's length where the caller knows it), asks for huge pages where the system
// offers them, and hands out pieces that are never freed one by one: everything goes with the
// arena, which every subscription of the log shares.
//
// Threading: none inside; used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ulog_cpp {

class SampleArena
{
public:
    SampleArena() = default;
    SampleArena(const SampleArena&) = delete;
    SampleArena& operator=(const SampleArena&) = delete;
    ~SampleArena();

    // The next region taken holds at least this many bytes (a hint: more regions follow as needed).
    void reserve(size_t bytes);
    // Keeps owner alive as long as the arena: the bytes of a source the samples point into.
    void keep(std::shared_ptr<const void> owner) { _kept.push_back(std::move(owner)); }
    // Uninitialised memory for size bytes, aligned to alignment (a power of two up to 64).
    // Throws std::bad_alloc when the system has none.
    uint8_t* allocate(size_t size, size_t alignment = 1);

private:
    struct Region {
        void* base;
        size_t size;
    };
    void _newRegion(size_t atLeast);

    std::vector<Region> _regions;
    std::vector<std::shared_ptr<const void>> _kept;
    uint8_t* _next = nullptr;
    size_t _free = 0;
    size_t _nextRegionSize = size_t(4) << 20;
};

} // namespace ulog_cpp
