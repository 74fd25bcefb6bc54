#include "Subscription.h"

#include <algorithm>
#include <cstring>

namespace ulog_cpp {

namespace {

constexpr size_t kBlockSize = 1024 * 1024;

} // namespace

Subscription::Subscription(
    AddLoggedMessage announcement, std::shared_ptr<MessageFormat> format, std::shared_ptr<SampleArena> arena)
    : _announcement(std::move(announcement))
    , _format(std::move(format))
    , _arena(std::move(arena))
{
}

void Subscription::addSample(const DataSample& sample)
{
    const size_t size = sample.data.size();
    if (size > _blockFree) {
        // A topic with few samples takes a block sized to what it has needed so far.
        const size_t blockSize = std::max(size, std::min(kBlockSize, size * (_samples.size() + 1) * 2));
        _blockNext = _arena->allocate(blockSize); // left uninitialised: every byte used is copied in
        _blockFree = blockSize;
    }
    if (size > 0) {
        std::memcpy(_blockNext, sample.data.data(), size);
    }
    _samples.push_back(DataSample(sample.msgId, ByteView(_blockNext, size)), *_arena);
    _blockNext += size;
    _blockFree -= size;
}

} // namespace ulog_cpp
