#include "Subscription.h"

#include <algorithm>
#include <cstring>

namespace ulog_cpp {

namespace {

constexpr size_t kBlockSize = 1024 * 1024;

} // namespace

Subscription::Subscription(AddLoggedMessage announcement, std::shared_ptr<MessageFormat> format)
    : _announcement(std::move(announcement))
    , _format(std::move(format))
{
}

void Subscription::addSample(const DataSample& sample)
{
    const size_t size = sample.data.size();
    if (size > _blockFree) {
        // A topic with few samples takes a block sized to what it has needed so far.
        const size_t blockSize = std::max(size, std::min(kBlockSize, size * (_samples.size() + 1) * 2));
        _blocks.emplace_back(new uint8_t[blockSize]); // left uninitialised: every byte used is copied in
        _blockNext = _blocks.back().get();
        _blockFree = blockSize;
    }
    if (size > 0) {
        std::memcpy(_blockNext, sample.data.data(), size);
    }
    _samples.emplace_back(sample.msgId, ByteView(_blockNext, size));
    _blockNext += size;
    _blockFree -= size;
}

} // namespace ulog_cpp
