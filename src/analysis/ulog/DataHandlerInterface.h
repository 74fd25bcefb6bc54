#pragma once

// What the stream reader calls for each decoded part of a ULog stream. Records live only for the
// duration of the call; a handler copies what it keeps. A handler may throw ParsingException to
// refuse a record: the reader treats that as message corruption.

#include "MessageFormat.h"
#include "Messages.h"

#include <string>

namespace ulog_cpp {

class DataHandlerInterface
{
public:
    virtual ~DataHandlerInterface() = default;

    // The header section ended: the first 'A', 'L' or 'C' message follows.
    virtual void onHeaderComplete() = 0;
    virtual void onError(const std::string& message, bool recoverable) = 0;
    virtual void onFileHeader(const LogFileHeader& header) = 0;
    // 'I' and 'M' messages; KeyedValue::multi tells them apart.
    virtual void onInfo(const KeyedValue& info) = 0;
    virtual void onFormat(const MessageFormat& format) = 0;
    virtual void onParameter(const KeyedValue& parameter) = 0;
    virtual void onDefaultParameter(const DefaultParameter& parameter) = 0;
    virtual void onAddLoggedMessage(const AddLoggedMessage& message) = 0;
    // 'L' and 'C' messages.
    virtual void onLoggedString(const LoggedString& message) = 0;
    virtual void onData(const DataSample& sample) = 0;
    virtual void onDropout(const DropoutRecord& dropout) = 0;
    virtual void onSync(const SyncMarker& sync) = 0;
};

} // namespace ulog_cpp
