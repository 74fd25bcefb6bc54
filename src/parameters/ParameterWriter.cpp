#include "ParameterWriter.h"

#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "ParameterWire.h"

#include <QtCore/QCoreApplication>

KVX_DECLARE_LOGGING_CATEGORY(ParameterManagerLog)

namespace {

constexpr int maxBatchFull = 10; // more than this many sent: the silence's batch is full
constexpr int maxRetry = 5;

QString tr(const char* text)
{
    return QCoreApplication::translate("ParameterManager", text);
}

} // namespace

ParameterWriter::ParameterWriter(ParameterWire& wire)
    : _wire(wire)
{
}

void ParameterWriter::addComponent(int componentId)
{
    _writes[componentId];
    _reads[componentId];
}

void ParameterWriter::clearComponent(int componentId)
{
    _writes[componentId].clear();
    _reads[componentId].clear();
    _writtenValues[componentId].clear();
}

bool ParameterWriter::awaitWrite(int componentId, const QString& name, const QVariant& rawValue)
{
    if (!_writes.contains(componentId)) {
        return false;
    }
    QMap<QString, int>& waiting = _writes[componentId];
    QList<QVariant>& written = _writtenValues[componentId][name];
    if (!waiting.contains(name)) {
        _writeBatchCount++;
        written.clear();
    }
    waiting[name] = 0;
    written.append(rawValue);
    return true;
}

bool ParameterWriter::awaitRead(int componentId, const QString& name)
{
    if (!_reads.contains(componentId)) {
        return false;
    }
    QMap<QString, int>& waiting = _reads[componentId];
    if (!waiting.contains(name)) {
        _readBatchCount++;
    }
    waiting[name] = 0;
    return true;
}

ParameterWriter::Echo ParameterWriter::answer(
    int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    _reads[componentId].remove(name);
    QMap<QString, int>& waitingWrites = _writes[componentId];
    if (!waitingWrites.contains(name)) {
        return Echo::NotAwaited;
    }
    QList<QVariant>& written = _writtenValues[componentId][name];
    qsizetype echoed = -1;
    for (qsizetype i = written.count() - 1; i >= 0 && echoed < 0; i--) {
        if (ParameterWire::valuesMatch(type, written[i], value)) {
            echoed = i;
        }
    }
    if (echoed >= 0 && echoed < written.count() - 1) {
        // The fact keeps the latest, which is also what a resend takes.
        written.remove(0, echoed + 1);
        return Echo::EarlierConfirmed;
    }
    const QList<QVariant> sent = _writtenValues[componentId].take(name);
    waitingWrites.remove(name);
    if (echoed >= 0) {
        return Echo::Confirmed;
    }
    qCWarning(ParameterManagerLog) << "write not taken" << componentId << name
                                   << ParameterWire::loggable(name, QVariant(sent)) << ParameterWire::loggable(name, value);
    KVXAppServices::showAppMessage(tr("Parameter write refused: veh:%1 comp:%2 param:%3 (vehicle kept %4)")
                                       .arg(_wire.vehicleId())
                                       .arg(componentId)
                                       .arg(name, value.toString()));
    return Echo::Refused;
}

bool ParameterWriter::resend(const FactLookup& factFor)
{
    int sent = 0;
    bool requested = _resendWrites(factFor, sent);
    if (!requested) {
        requested = _resendReads(sent);
    }
    return requested;
}

bool ParameterWriter::_resendWrites(const FactLookup& factFor, int& sent)
{
    bool requested = false;
    for (auto component = _writes.begin(); component != _writes.end(); ++component) {
        QMap<QString, int>& names = component.value();
        for (auto it = names.begin(); it != names.end();) {
            requested = true;
            if (++it.value() > maxRetry) {
                const QString name = it.key();
                it = names.erase(it);
                _writtenValues[component.key()].remove(name);
                KVXAppServices::showAppMessage(tr("Parameter write failed: veh:%1 comp:%2 param:%3")
                                                   .arg(_wire.vehicleId())
                                                   .arg(component.key())
                                                   .arg(name));
                continue;
            }
            const Fact* const fact = factFor(component.key(), it.key());
            QList<QVariant>& written = _writtenValues[component.key()][it.key()];
            if (written.isEmpty() || written.last() != fact->rawValue()) {
                written.append(fact->rawValue());
            }
            _wire.sendParamSet(component.key(), it.key(), fact->type(), fact->rawValue());
            ++it;
            if (++sent > maxBatchFull) {
                return true;
            }
        }
    }
    return requested;
}

bool ParameterWriter::_resendReads(int& sent)
{
    bool requested = false;
    for (auto component = _reads.begin(); component != _reads.end(); ++component) {
        QMap<QString, int>& names = component.value();
        for (auto it = names.begin(); it != names.end();) {
            requested = true;
            if (++it.value() > maxRetry) {
                const QString name = it.key();
                it = names.erase(it);
                KVXAppServices::showAppMessage(tr("Parameter read failed: veh:%1 comp:%2 param:%3")
                                                   .arg(_wire.vehicleId())
                                                   .arg(component.key())
                                                   .arg(name));
                continue;
            }
            _wire.sendParamRequestRead(component.key(), it.key(), -1);
            ++it;
            if (++sent > maxBatchFull) {
                return true;
            }
        }
    }
    return requested;
}

int ParameterWriter::awaitedWrites() const
{
    int count = 0;
    for (const QMap<QString, int>& names : _writes) {
        count += int(names.count());
    }
    return count;
}

int ParameterWriter::awaitedReads() const
{
    int count = 0;
    for (const QMap<QString, int>& names : _reads) {
        count += int(names.count());
    }
    return count;
}
