#pragma once

// The handler that keeps what the stream reader delivers, and resolves every field definition
// to its byte offset when the header section ends. Samples are read through SampleView.
//
// Threading: none inside; filled and read on one thread.

#include "DataHandlerInterface.h"
#include "Subscription.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ulog_cpp {

enum class StorageMode {
    HeaderOnly, // the header section's content only
    AllData,
};

class DataContainer : public DataHandlerInterface
{
public:
    explicit DataContainer(StorageMode storageMode);

    // The length of the whole log in bytes, where the caller knows it before reading: the samples'
    // memory is then taken in one piece of about that size.
    void reserve(size_t logBytes);
    // The bytes [begin, begin + size) stay unchanged as long as owner lives (a mapped file, or a
    // buffer the caller holds the whole log in): samples read from them are kept where they are,
    // and owner is kept with the samples. Other samples (split between chunks) are copied.
    void shareSource(std::shared_ptr<const void> owner, const uint8_t* begin, size_t size);

    void onHeaderComplete() override;
    void onError(const std::string& message, bool recoverable) override;
    void onFileHeader(const LogFileHeader& header) override;
    void onInfo(const KeyedValue& info) override;
    void onFormat(const MessageFormat& format) override;
    void onParameter(const KeyedValue& parameter) override;
    void onDefaultParameter(const DefaultParameter& parameter) override;
    void onAddLoggedMessage(const AddLoggedMessage& message) override;
    void onLoggedString(const LoggedString& message) override;
    void onData(const DataSample& sample) override;
    void onDropout(const DropoutRecord& dropout) override;
    void onSync(const SyncMarker& sync) override;

    const std::vector<std::string>& parseErrors() const { return _parseErrors; }
    bool hasFatalError() const { return _fatalError; }
    bool headerParsed() const { return _headerComplete; }
    std::set<std::string> topicNames() const;
    // Throws AccessException when no subscription has that name and multi id.
    std::shared_ptr<Subscription> findSubscription(const std::string& name, int multiId = 0) const;

    const LogFileHeader& fileHeader() const { return _fileHeader; }
    const FormatMap& formats() const { return _formats; }
    const std::map<std::string, KeyedValue>& messageInfo() const { return _infos; }
    const std::map<std::string, std::vector<std::vector<KeyedValue>>>& messageInfoMulti() const { return _multiInfos; }
    const std::map<std::string, KeyedValue>& initialParameters() const { return _initialParameters; }
    const std::map<std::string, DefaultParameter>& defaultParameters() const { return _defaultParameters; }
    const std::vector<KeyedValue>& changedParameters() const { return _changedParameters; }
    const std::map<uint16_t, std::shared_ptr<Subscription>>& subscriptionsById() const { return _subscriptionsById; }
    const std::map<SubscriptionKey, std::shared_ptr<Subscription>>& subscriptionsByName() const
    {
        return _subscriptionsByName;
    }
    const std::vector<LoggedString>& loggedStrings() const { return _loggedStrings; }
    const std::vector<DropoutRecord>& dropouts() const { return _dropouts; }

private:
    bool _dropsDataSection() const { return _headerComplete && _storageMode == StorageMode::HeaderOnly; }

    StorageMode _storageMode;
    bool _headerComplete = false;
    bool _fatalError = false;
    std::vector<std::string> _parseErrors;
    LogFileHeader _fileHeader;
    std::map<std::string, KeyedValue> _infos;
    std::map<std::string, std::vector<std::vector<KeyedValue>>> _multiInfos;
    FormatMap _formats;
    std::map<std::string, KeyedValue> _initialParameters;
    std::map<std::string, DefaultParameter> _defaultParameters;
    std::vector<KeyedValue> _changedParameters;
    // The samples' memory, shared by the subscriptions (which may outlive the container).
    std::shared_ptr<SampleArena> _arena;
    const uint8_t* _sharedBegin = nullptr;
    const uint8_t* _sharedEnd = nullptr;
    std::map<uint16_t, std::shared_ptr<Subscription>> _subscriptionsById;
    // The same subscriptions indexed by msg_id, for the lookup every data message needs.
    std::vector<Subscription*> _subscriptionTable;
    std::map<SubscriptionKey, std::shared_ptr<Subscription>> _subscriptionsByName;
    std::vector<LoggedString> _loggedStrings;
    std::vector<DropoutRecord> _dropouts;
};

} // namespace ulog_cpp
