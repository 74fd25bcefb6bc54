#pragma once

// One announced topic instance ('A' message) of a ULog file with its format and its samples.
// The samples' bytes are packed into large blocks the subscription owns, so keeping millions of
// small samples costs one copy each and no allocation per sample; the views stay valid while the
// subscription lives.

#include "MessageFormat.h"
#include "Messages.h"

#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ulog_cpp {

struct SubscriptionKey {
    std::string messageName;
    int32_t multiId = 0;

    bool operator<(const SubscriptionKey& other) const
    {
        return std::tie(messageName, multiId) < std::tie(other.messageName, other.multiId);
    }
};

class Subscription
{
public:
    Subscription(AddLoggedMessage announcement, std::shared_ptr<MessageFormat> format);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    const AddLoggedMessage& announcement() const { return _announcement; }
    const std::shared_ptr<MessageFormat>& format() const { return _format; }
    const std::deque<DataSample>& samples() const { return _samples; }

    // Keeps a copy of the sample's bytes.
    void addSample(const DataSample& sample);

private:
    AddLoggedMessage _announcement;
    std::shared_ptr<MessageFormat> _format;
    // A deque: growing never copies the millions of entries a long log has, and references to
    // samples already kept stay valid.
    std::deque<DataSample> _samples;
    std::vector<std::unique_ptr<uint8_t[]>> _blocks;
    size_t _blockFree = 0;
    uint8_t* _blockNext = nullptr;
};

} // namespace ulog_cpp
