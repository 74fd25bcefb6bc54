/*
 * Tracks which parameter writes and reads still wait for the vehicle's answer, and repeats or
 * abandons them. awaitWrite() and awaitRead() enter a name with a retry count of zero, answer()
 * settles it when a value arrives, and resend() works through what is left. For writes the values
 * sent are kept as well, oldest first, so that a late echo of an earlier value is not taken for a
 * refusal.
 */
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

// Uses the same translation context as the texts listed below, otherwise their translations would
// not be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("ParameterManager", text);
}

// Listed for the translation tools; looked up through tr() where they are used.
[[maybe_unused]] const char* const failureTexts[] = {
    QT_TRANSLATE_NOOP("ParameterManager", "Parameter write failed: veh:%1 comp:%2 param:%3"),
    QT_TRANSLATE_NOOP("ParameterManager", "Parameter read failed: veh:%1 comp:%2 param:%3"),
};

} // namespace

ParameterWriter::ParameterWriter(ParameterWire& wire)
    : _wire(wire)
{
}

void ParameterWriter::addComponent(int componentId)
{
    // Indexing creates the empty entry that awaitWrite() and awaitRead() require; an existing one
    // keeps its names.
    _writes[componentId];
    _reads[componentId];
}

void ParameterWriter::clearComponent(int componentId)
{
    // Emptied rather than removed, so the component stays known and can be waited for again.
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
    // Only a name not yet waiting starts a new list. Writing 5 and then 7 before any echo leaves
    // [5, 7], with the retry count back at zero.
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

// With [5, 7] waiting, an echo of 5 leaves [7] and the write still awaited, an echo of 7 confirms
// it, and an echo of 6 matches neither and ends the wait as refused.
ParameterWriter::Echo ParameterWriter::answer(
    int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    // Any value that arrives for the name satisfies a read, even while a write is also waiting.
    _reads[componentId].remove(name);
    QMap<QString, int>& waitingWrites = _writes[componentId];
    if (!waitingWrites.contains(name)) {
        return Echo::NotAwaited;
    }
    QList<QVariant>& written = _writtenValues[componentId][name];
    qsizetype echoed = -1;
    // Searched from the newest, so with [5, 7, 5] an echo of 5 confirms the latest write at once.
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

// Reads are repeated only in a call that finds no write waiting. factFor must find a fact for
// every name still awaited as a write.
bool ParameterWriter::resend(const FactLookup& factFor)
{
    int sent = 0;
    const bool writesRequested
        = _resendAwaited(_writes, "Parameter write failed: veh:%1 comp:%2 param:%3", sent,
            [this, &factFor](int componentId, const QString& name) {
                const Fact* const fact = factFor(componentId, name);
                QList<QVariant>& written = _writtenValues[componentId][name];
                // The fact may have changed since the write was entered; its present value is what
                // goes out, so it must be in the list for answer() to recognise the echo.
                if (written.isEmpty() || written.last() != fact->rawValue()) {
                    written.append(fact->rawValue());
                }
                _wire.sendParamSet(componentId, name, fact->type(), fact->rawValue());
            },
            [this](int componentId, const QString& name) { _writtenValues[componentId].remove(name); });
    if (writesRequested) {
        return true;
    }
    return _resendAwaited(_reads, "Parameter read failed: veh:%1 comp:%2 param:%3", sent,
        [this](int componentId, const QString& name) { _wire.sendParamRequestRead(componentId, name, -1); },
        [](int, const QString&) {});
}

// Returns false only when nothing was waiting; a round that merely gives up names still returns
// true.
bool ParameterWriter::_resendAwaited(QMap<int, QMap<QString, int>>& awaited, const char* failureText, int& sent,
    const std::function<void(int, const QString&)>& send, const std::function<void(int, const QString&)>& giveUp)
{
    bool requested = false;
    for (auto component = awaited.begin(); component != awaited.end(); ++component) {
        QMap<QString, int>& names = component.value();
        for (auto it = names.begin(); it != names.end();) {
            requested = true;
            // Counts 1 to 5 send again; the sixth round drops the name and reports the failure.
            if (++it.value() > maxRetry) {
                // Copied first, because erasing the entry destroys the key it refers to.
                const QString name = it.key();
                it = names.erase(it);
                giveUp(component.key(), name);
                KVXAppServices::showAppMessage(
                    tr(failureText).arg(_wire.vehicleId()).arg(component.key()).arg(name));
                continue;
            }
            send(component.key(), it.key());
            ++it;
            // Stops after the eleventh send. The next call starts from the first name again, so
            // later ones get their turn as earlier ones are answered or given up.
            if (++sent > maxBatchFull) {
                return true;
            }
        }
    }
    return requested;
}

int ParameterWriter::awaitedWrites() const
{
    // Counts names, not values: two unanswered writes to one parameter count once.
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
