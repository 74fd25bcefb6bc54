/*
 * Gives the process one entry to the cache worker: tasks go in through addTask, and the worker's
 * totals come back through _updateTotals. That method passes them on and starts a prune task when
 * the default tiles exceed the configured limit, with _pruning allowing one pass at a time.
 */
#include "KVXMapEngine.h"

#include "Fact.h"
#include "KVXCacheTile.h"
#include "KVXCacheWorker.h"
#include "KVXLoggingCategory.h"
#include "KVXMapTask.h"
#include "KVXProcessWide.h"
#include "KVXTile.h"
#include "KVXTileSet.h"
#include "KVXTileSetRecord.h"
#include "MapsSettings.h"
#include "SettingsManager.h"

#include <QtCore/QQueue>

KVX_LOGGING_CATEGORY(KVXMapEngineLog, "kvx.qtlocationplugin.kvxmapengine")

KVXMapEngine::KVXMapEngine(QObject* parent)
    : QObject(parent)
    , _worker(new KVXCacheWorker(this))
{
    // Queued signals between threads can carry these types only once they are registered.
    qRegisterMetaType<KVXMapTask::TaskType>("TaskType");
    qRegisterMetaType<KVXTile>("KVXTile");
    qRegisterMetaType<QList<KVXTile>>("QList<KVXTile>");
    qRegisterMetaType<KVXTileSet>("KVXTileSet");
    qRegisterMetaType<KVXCacheTile>("KVXCacheTile");
    qRegisterMetaType<QQueue<KVXTile>>("QQueue<KVXTile>");
    qRegisterMetaType<KVXTileSetRecord>("KVXTileSetRecord");
    connect(_worker, &KVXCacheWorker::updateTotals, this, &KVXMapEngine::_updateTotals);
}

KVXMapEngine::~KVXMapEngine()
{
    // Cut off first, so no totals reach an engine being destroyed.
    disconnect(_worker, nullptr, this, nullptr);
    _worker->stop();
    // The running task finishes; the stopped thread then ends without its idle wait.
    _worker->wait();
}

KVXMapEngine* KVXMapEngine::instance()
{
    return KVXProcessWide<KVXMapEngine>::instance();
}

bool KVXMapEngine::addTask(KVXMapTask* task)
{
    return _worker->enqueueTask(task);
}

bool KVXMapEngine::initDatabase(const QString& databasePath)
{
    // Set before the init task is queued, so the worker has the path when it runs.
    _worker->setDatabaseFile(databasePath);
    return addTask(new KVXMapTask(KVXMapTask::taskInit));
}

void KVXMapEngine::_updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize)
{
    emit updateTotals(totaltiles, totalsize, defaulttiles, defaultsize);

    SettingsManager* const settings = SettingsManager::instance();
    MapsSettings* const maps = settings ? settings->mapsSettings() : nullptr;
    if (!maps || _pruning) {
        return;
    }
    // Megabytes to bytes, in double because 4096 MB would already overflow 32 bits.
    const quint64 limit = quint64(maps->maxCacheDiskSize()->rawValue().toUInt() * 1024.0 * 1024.0);
    if (defaultsize <= limit) {
        return;
    }
    // Set before addTask, so an error raised during that call can still clear it.
    _pruning = true;
    auto* const task = new KVXPruneCacheTask(defaultsize - limit);
    connect(task, &KVXPruneCacheTask::pruned, this, &KVXMapEngine::_pruned);
    // A refused or failed pass must not stop pruning for the rest of the process.
    connect(task, &KVXMapTask::error, this, &KVXMapEngine::_pruned);
    addTask(task);
}

void KVXMapEngine::_pruned()
{
    _pruning = false;
}
