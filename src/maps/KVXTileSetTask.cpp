/*
 * Hands tile set data from the worker to the GUI thread in two steps: the worker stores a plain
 * record and emits a private signal, then a queued slot builds or updates the set object and emits
 * the public signal. Destructors call the same slots directly, so a slot must cope with running
 * again or finding nothing to deliver. The export task needs no such step, since it copies its
 * records when made.
 */
#include "KVXTileSetTask.h"

#include "KVXCachedTileSet.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMutexLocker>

KVXFetchTileSetTask::KVXFetchTileSetTask()
    : KVXMapTask(taskFetchTileSets)
{
    connect(this, &KVXFetchTileSetTask::_recordsFetched, this, &KVXFetchTileSetTask::_makeSets, Qt::QueuedConnection);
}

KVXFetchTileSetTask::~KVXFetchTileSetTask()
{
    _makeSets();
}

void KVXFetchTileSetTask::addFetched(const KVXTileSetRecord& record)
{
    {
        QMutexLocker locker(&_mutex);
        _records.append(record);
    }
    emit _recordsFetched();
}

void KVXFetchTileSetTask::_makeSets()
{
    QList<KVXTileSetRecord> records;
    {
        QMutexLocker locker(&_mutex);
        // Swapping drains the list under the lock: if three records wait, the first call takes
        // them all and the later two loop over nothing.
        records.swap(_records);
    }
    // With no receiver nobody would own the new sets, so none are made.
    if (!isSignalConnected(QMetaMethod::fromSignal(&KVXFetchTileSetTask::tileSetFetched))) {
        return;
    }
    for (const KVXTileSetRecord& record : std::as_const(records)) {
        auto* const set = new KVXCachedTileSet(record.name);
        set->applyRecord(record);
        emit tileSetFetched(set);
    }
}

KVXCreateTileSetTask::KVXCreateTileSetTask(KVXCachedTileSet* tileSet)
    : KVXMapTask(taskCreateTileSet)
    , _tileSet(tileSet)
    , _record(tileSet->record())
{
    connect(this, &KVXCreateTileSetTask::_resultReady, this, &KVXCreateTileSetTask::_applyResult, Qt::QueuedConnection);
}

KVXCreateTileSetTask::~KVXCreateTileSetTask()
{
    // Must come before the check, as a stored result still pending sets _saved here and so keeps
    // the set from being deleted.
    _applyResult();
    if (!_saved) {
        delete _tileSet;
    }
}

void KVXCreateTileSetTask::storeResult(const KVXTileSetRecord& record)
{
    _result = record;
    _stored = true;
    emit _resultReady();
}

void KVXCreateTileSetTask::_applyResult()
{
    if (_saved || !_stored) {
        return;
    }
    _tileSet->applyRecord(_result);
    _saved = true;
    emit tileSetSaved(_tileSet);
}

KVXExportTileTask::KVXExportTileTask(const QList<KVXCachedTileSet*>& sets, const QString& path)
    : KVXMapTask(taskExport)
    , _path(path)
{
    for (const KVXCachedTileSet* set : sets) {
        _sets.append(set->record());
    }
}
