/*
 * Collects what the ULog reader reports through the on... callbacks and answers lookups by topic
 * afterwards. Keys that arrive before the header ends are resolved together in onHeaderComplete,
 * since formats are still being added until then; later ones are resolved on arrival. A
 * subscription is reached by message id for incoming samples and by name and instance for queries,
 * and both ways lead to the same object. Messages that contradict earlier ones raise a
 * ParsingException.
 */
#include "DataContainer.h"

#include "Exception.h"

namespace ulog_cpp {

DataContainer::DataContainer(StorageMode storageMode)
    : _storageMode(storageMode)
    , _arena(std::make_shared<SampleArena>())
{
}

void DataContainer::reserve(size_t logBytes)
{
    if (_storageMode == StorageMode::AllData) {
        // The samples' bytes are a little less than the log's; their index takes 24 bytes each.
        _arena->reserve(logBytes + logBytes / 2);
    }
}

void DataContainer::shareSource(std::shared_ptr<const void> owner, const uint8_t* begin, size_t size)
{
    // When ignored, the shared range stays null and onData passes samples to addSample instead.
    if (_storageMode != StorageMode::AllData || !owner) {
        return;
    }
    _arena->keep(std::move(owner));
    _sharedBegin = begin;
    _sharedEnd = begin + size;
}

void DataContainer::onHeaderComplete()
{
    // A format may refer to one defined after it, so this waits until the header's formats are all
    // in the map.
    for (auto& [name, format] : _formats) {
        format->resolve(_formats);
    }
    for (auto& [name, info] : _infos) {
        info.key.resolve(_formats, 0);
    }
    for (auto& [name, values] : _multiInfos) {
        for (auto& value : values) {
            for (auto& part : value) {
                part.key.resolve(_formats, 0);
            }
        }
    }
    for (auto& [name, parameter] : _defaultParameters) {
        parameter.key.resolve(_formats, 0);
    }
    for (auto& [name, parameter] : _initialParameters) {
        parameter.key.resolve(_formats, 0);
    }
    for (auto& parameter : _changedParameters) {
        parameter.key.resolve(_formats, 0);
    }
    // Set last: from here on the callbacks resolve keys themselves and treat parameters as
    // changes.
    _headerComplete = true;
}

void DataContainer::onError(const std::string& message, bool recoverable)
{
    // Once set, the flag stays set. The message is kept for both kinds of error.
    if (!recoverable) {
        _fatalError = true;
    }
    _parseErrors.push_back(message);
}

void DataContainer::onFileHeader(const LogFileHeader& header)
{
    _fileHeader = header;
}

void DataContainer::onInfo(const KeyedValue& info)
{
    KeyedValue copy = info;
    if (_headerComplete) {
        copy.key.resolve(_formats, 0);
        if (_storageMode == StorageMode::HeaderOnly) {
            return;
        }
    }
    if (copy.multi) {
        auto& values = _multiInfos[copy.key.name()];
        // A continued part joins the most recent value of its key: parts A, A2 (continued) and B
        // give { {A, A2}, {B} }. Without a value to continue, the log is inconsistent.
        if (copy.continued) {
            if (values.empty()) {
                throw ParsingException("info_multi msg is continued, but no previous");
            }
            values.back().push_back(std::move(copy));
        } else {
            values.push_back({ std::move(copy) });
        }
        return;
    }
    // emplace does not overwrite, so the first value of a repeated key stays.
    _infos.emplace(copy.key.name(), std::move(copy));
}

void DataContainer::onFormat(const MessageFormat& format)
{
    if (_formats.count(format.name()) != 0) {
        throw ParsingException("Duplicate message format");
    }
    // Held by shared pointer because subscriptions refer to the same format object.
    _formats.emplace(format.name(), std::make_shared<MessageFormat>(format));
}

void DataContainer::onParameter(const KeyedValue& parameter)
{
    // Before the header ends, a parameter is a start value, kept once per name. Afterwards each
    // one is a change, kept in log order with repeats.
    if (!_headerComplete) {
        _initialParameters.emplace(parameter.key.name(), parameter);
        return;
    }
    if (_storageMode == StorageMode::HeaderOnly) {
        return;
    }
    KeyedValue copy = parameter;
    copy.key.resolve(_formats, 0);
    _changedParameters.push_back(std::move(copy));
}

void DataContainer::onDefaultParameter(const DefaultParameter& parameter)
{
    DefaultParameter copy = parameter;
    if (_headerComplete) {
        copy.key.resolve(_formats, 0);
    }
    _defaultParameters.emplace(copy.key.name(), std::move(copy));
}

void DataContainer::onAddLoggedMessage(const AddLoggedMessage& message)
{
    if (_dropsDataSection()) {
        return;
    }
    if (_subscriptionsById.count(message.msgId) != 0) {
        throw ParsingException("Duplicate AddLoggedMessage message ID");
    }
    const auto format = _formats.find(message.messageName);
    if (format == _formats.end()) {
        throw ParsingException("AddLoggedMessage message format not found");
    }
    auto subscription = std::make_shared<Subscription>(message, format->second, _arena);
    _subscriptionsById.emplace(message.msgId, subscription);
    // The table is indexed directly by message id to make the lookup in onData cheap. Id 5 in an
    // empty table makes six entries, with null in 0 to 4. Its plain pointers are kept alive by
    // _subscriptionsById.
    if (_subscriptionTable.size() <= message.msgId) {
        _subscriptionTable.resize(size_t(message.msgId) + 1, nullptr);
    }
    _subscriptionTable[message.msgId] = subscription.get();
    // If another id already has this name and instance, lookups by name keep finding the earlier
    // subscription.
    _subscriptionsByName.emplace(SubscriptionKey { message.messageName, message.multiId }, subscription);
}

void DataContainer::onLoggedString(const LoggedString& message)
{
    if (!_dropsDataSection()) {
        _loggedStrings.push_back(message);
    }
}

void DataContainer::onData(const DataSample& sample)
{
    if (_storageMode == StorageMode::HeaderOnly) {
        return;
    }
    Subscription* subscription = sample.msgId < _subscriptionTable.size() ? _subscriptionTable[sample.msgId] : nullptr;
    if (!subscription) {
        throw ParsingException("Invalid subscription");
    }
    // Compared as integers, because ordering pointers into unrelated buffers is unspecified in
    // C++. Only a sample that lies wholly inside the shared range may stay in place; one held in
    // another buffer could vanish after this call.
    const auto bytes = reinterpret_cast<uintptr_t>(sample.data.data());
    if (_sharedBegin && bytes >= reinterpret_cast<uintptr_t>(_sharedBegin)
        && bytes + sample.data.size() <= reinterpret_cast<uintptr_t>(_sharedEnd)) {
        subscription->addSampleInPlace(sample);
    } else {
        subscription->addSample(sample);
    }
}

void DataContainer::onDropout(const DropoutRecord& dropout)
{
    if (!_dropsDataSection()) {
        _dropouts.push_back(dropout);
    }
}

void DataContainer::onSync(const SyncMarker&) { }

std::set<std::string> DataContainer::topicNames() const
{
    std::set<std::string> names;
    for (const auto& [key, subscription] : _subscriptionsByName) {
        // Several instances of a topic give one name, so a name found here does not promise
        // instance 0.
        names.insert(key.messageName);
    }
    return names;
}

std::shared_ptr<Subscription> DataContainer::findSubscription(const std::string& name, int multiId) const
{
    const auto it = _subscriptionsByName.find(SubscriptionKey { name, multiId });
    if (it == _subscriptionsByName.end()) {
        // Absence is an exception, not a null result, so callers need a catch.
        throw AccessException("Subscription not found: " + name);
    }
    return it->second;
}

} // namespace ulog_cpp
