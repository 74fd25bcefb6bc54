/*
 * Keeps the state of one listed log and tells the page when it changes. Each setter compares first
 * and emits only on a real change, so repeating a value causes no updates. The id is fixed at
 * construction and has no setter.
 */
#include "KVXLogEntry.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(LogEntryLog, "test.analyzeview.logentry")

KVXLogEntry::KVXLogEntry(uint32_t id, const QDateTime& time, uint32_t size, bool received, QObject* parent)
    : QObject(parent)
    , _id(id)
    , _size(size)
    , _time(time)
    , _received(received)
    , _status(tr("Pending"))
{
}

QString KVXLogEntry::sizeStr() const
{
    return KVXAppServices::localizedByteSize(_size);
}

void KVXLogEntry::setTime(const QDateTime& time)
{
    if (time != _time) {
        _time = time;
        emit timeChanged();
    }
}

void KVXLogEntry::setSize(uint32_t size)
{
    if (size != _size) {
        _size = size;
        // sizeStr is derived from the size and shares this signal, so both properties refresh
        // together.
        emit sizeChanged();
    }
}

void KVXLogEntry::setReceived(bool received)
{
    if (received != _received) {
        _received = received;
        emit receivedChanged();
    }
}

void KVXLogEntry::setSelected(bool selected)
{
    if (selected != _selected) {
        _selected = selected;
        emit selectedChanged();
    }
}

void KVXLogEntry::setStatus(const QString& status)
{
    if (status != _status) {
        _status = status;
        emit statusChanged();
    }
}
