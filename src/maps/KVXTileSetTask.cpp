#include "KVXTileSetTask.h"

#include "KVXCachedTileSet.h"

#include <QtCore/QMetaMethod>

KVXFetchTileSetTask::KVXFetchTileSetTask()
    : KVXMapTask(taskFetchTileSets)
{
    connect(this, &KVXFetchTileSetTask::_recordFetched, this, &KVXFetchTileSetTask::_makeSet, Qt::QueuedConnection);
}

void KVXFetchTileSetTask::_makeSet(const KVXTileSetRecord& record)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&KVXFetchTileSetTask::tileSetFetched))) {
        return;
    }
    auto* const set = new KVXCachedTileSet(record.name);
    set->applyRecord(record);
    emit tileSetFetched(set);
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
    if (!_saved) {
        delete _tileSet;
    }
}

void KVXCreateTileSetTask::_applyResult(const KVXTileSetRecord& record)
{
    _tileSet->applyRecord(record);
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
