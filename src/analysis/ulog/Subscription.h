#pragma once

// One announced topic instance ('A' message) of a ULog file with its format and its samples.

#include "MessageFormat.h"
#include "Messages.h"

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
    Subscription(AddLoggedMessage announcement, std::shared_ptr<MessageFormat> format)
        : _announcement(std::move(announcement)), _format(std::move(format))
    {
    }

    const AddLoggedMessage& announcement() const { return _announcement; }
    const std::shared_ptr<MessageFormat>& format() const { return _format; }
    const std::vector<DataSample>& samples() const { return _samples; }

    void addSample(const DataSample& sample) { _samples.push_back(sample); }

private:
    AddLoggedMessage _announcement;
    std::shared_ptr<MessageFormat> _format;
    std::vector<DataSample> _samples;
};

} // namespace ulog_cpp
