#pragma once

// The writes (PARAM_SET) and single reads (PARAM_REQUEST_READ by name) a parameter manager awaits,
// per component, until the vehicle answers with PARAM_VALUE.
//
// A write is confirmed only by an echo of a value that was sent: of several quick changes the
// vehicle may echo an earlier one first, which leaves the latest awaited; any other value is the
// vehicle refusing the write, which the operator is told. After a silence writes are sent again
// before reads (a read retried before its write settled could bring back the old value), at most
// 11 per silence and 5 times each; one asked too often is given up with a message.
//
// Private to kvx_parameters. Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class Fact;
class ParameterWire;

class ParameterWriter
{
public:
    explicit ParameterWriter(ParameterWire& wire);

    bool knowsComponent(int componentId) const { return _writes.contains(componentId); }
    void addComponent(int componentId);
    // The component's set came whole by other means: nothing of it is awaited.
    void clearComponent(int componentId);

    // False (nothing awaited) for a component not known yet.
    bool awaitWrite(int componentId, const QString& name, const QVariant& rawValue);
    bool awaitRead(int componentId, const QString& name);

    enum class Echo {
        NotAwaited, // no write of the name was awaited
        Confirmed,
        EarlierConfirmed, // an earlier change came back; the latest is still awaited
        Refused, // the vehicle kept another value
    };
    // A PARAM_VALUE of the name: ends a read of it and answers a write of it.
    Echo answer(int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& value);

    // After a silence: sends again what is still awaited; false when nothing was.
    using FactLookup = std::function<const Fact*(int componentId, const QString& name)>;
    bool resend(const FactLookup& factFor);

    int awaitedWrites() const;
    int awaitedReads() const;
    // How many names this run of writes (reads) took, for the progress bar; reset when it ends.
    int writeBatchCount() const { return _writeBatchCount; }
    int readBatchCount() const { return _readBatchCount; }
    void endWriteBatch() { _writeBatchCount = 0; }
    void endReadBatch() { _readBatchCount = 0; }

private:
    // Sends each awaited name again (at most the batch, counting sent), or gives it up with the
    // failure text after too many tries; true when anything was awaited.
    bool _resendAwaited(QMap<int, QMap<QString, int>>& awaited, const char* failureText, int& sent,
        const std::function<void(int, const QString&)>& send, const std::function<void(int, const QString&)>& giveUp);

    ParameterWire& _wire;
    QMap<int, QMap<QString, int>> _writes; // component -> name -> times sent again
    QMap<int, QMap<QString, int>> _reads;
    // What was sent for each awaited write, oldest first.
    QMap<int, QMap<QString, QList<QVariant>>> _writtenValues;
    int _writeBatchCount = 0;
    int _readBatchCount = 0;
};
