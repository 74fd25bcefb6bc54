#include "KVXCacheWorker.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMapTask.h"
#include "KVXTileBufferPool.h"
#include "KVXTileCacheDatabase.h"
#include "KVXTileSetDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>

KVX_LOGGING_CATEGORY(KVXTileCacheWorkerLog, "kvx.qtlocationplugin.kvxtilecacheworker")

KVXCacheWorker::KVXCacheWorker(QObject* parent)
    : QThread(parent)
    , _tileBuffers(std::make_shared<KVXTileBufferPool>())
{
}

KVXCacheWorker::~KVXCacheWorker()
{
    stop();
    wait();
}

int KVXCacheWorker::batchKind(int type)
{
    switch (type) {
    case KVXMapTask::taskCacheTile:
    case KVXMapTask::taskUpdateTileDownloadState:
        return writeBatch;
    case KVXMapTask::taskFetchTile:
        return readBatch;
    default:
        return 0;
    }
}

int KVXCacheWorker::nextUpdateTimeout(qsizetype queued, int current)
{
    if (queued > 100) {
        return 5;
    }
    if (queued < 25) {
        return 2;
    }
    return current;
}

bool KVXCacheWorker::enqueueTask(KVXMapTask* task)
{
    if (!_valid && task->type() != KVXMapTask::taskInit) {
        task->setError(tr("Database Not Initialized"));
        task->deleteLater();
        return false;
    }
    bool startThread = false;
    {
        QMutexLocker locker(&_queueMutex);
        _taskQueue.enqueue(task);
        _stopping = false;
        if (_running) {
            _waitc.wakeAll();
        } else {
            // Decided under the mutex: a thread that has cleared the flag never looks at the queue
            // again, so this task needs a new start even while that thread is still finishing.
            _running = true;
            startThread = true;
        }
    }
    if (startThread) {
        if (isRunning()) {
            if (_hooks.beforeRestartWait) {
                _hooks.beforeRestartWait();
            }
            wait();
        }
        start(QThread::HighPriority);
    }
    return true;
}

void KVXCacheWorker::stop()
{
    QMutexLocker locker(&_queueMutex);
    qDeleteAll(_taskQueue);
    _taskQueue.clear();
    _stopping = true;
    _waitc.wakeAll();
}

void KVXCacheWorker::run()
{
    if (!_valid && !_failed) {
        if (!_initDatabase()) {
            // The queued tasks still run below and each reports that there is no database.
            qCWarning(KVXTileCacheWorkerLog) << Q_FUNC_INFO << "Failed To Init Database";
        }
    }
    _database = std::make_unique<KVXTileCacheDatabase>();
    if (_valid) {
        _valid = _database->open(_databasePath);
        if (_valid) {
            _deleteBingNoTileTiles();
        }
    }

    QMutexLocker locker(&_queueMutex);
    while (true) {
        if (_taskQueue.isEmpty() && !_stopping) {
            _waitc.wait(&_queueMutex, _idleTimeoutMs);
        }
        if (_taskQueue.isEmpty()) {
            break;
        }
        // Saves (and the download states that follow an offline set's saves) waiting one behind the
        // other share one commit: a commit costs far more than the insert of a tile. Fetches waiting
        // one behind the other share one read transaction (one lock and snapshot instead of one
        // each). The tasks still run one at a time in arrival order; a batch of writes is committed
        // before any later task answers, so what a task reports is in the file for every reader.
        QList<KVXMapTask*> batch { _taskQueue.dequeue() };
        const int kind = batchKind(batch.first()->type());
        if (kind != 0) {
            while (batch.size() < maxBatch && !_taskQueue.isEmpty() && batchKind(_taskQueue.head()->type()) == kind) {
                batch.append(_taskQueue.dequeue());
            }
        }
        locker.unlock();
        _runBatch(batch, kind);
        locker.relock();
        if (kind != readBatch) {
            _deleteLater(batch);
        }

        const qsizetype queued = _taskQueue.size();
        _updateTimeout = nextUpdateTimeout(queued, _updateTimeout);
        const bool due = queued == 0 || !_updateTimer.isValid() || _updateTimer.elapsed() > _updateTimeout;
        if (due && _valid) {
            locker.unlock();
            _computeTotals();
            locker.relock();
        }
    }
    _running = false;
    locker.unlock();

    if (_hooks.atExitPoint) {
        _hooks.atExitPoint();
    }
    _database.reset();
    // Idle long enough to end: the memory goes back. Buffers of hand-backs still on their way
    // stay kept until the next end.
    _tileBuffers->clear();
}

void KVXCacheWorker::_runBatch(const QList<KVXMapTask*>& batch, int kind)
{
    const bool transaction = batch.size() > 1 && _valid && _database->beginTransaction();
    QList<KVXFetchTileTask*> fetched; // run, answers not handed back yet
    qsizetype fetchedBytes = 0;
    for (KVXMapTask* const task : batch) {
        if (_hooks.beforeTask) {
            _hooks.beforeTask();
        }
        _runTask(task);
        if (kind == readBatch) {
            auto* const fetch = static_cast<KVXFetchTileTask*>(task);
            fetched.append(fetch);
            fetchedBytes += fetch->keptBytes();
            if (fetched.size() == handBackCount || fetchedBytes >= handBackBytes) {
                _handBackFetches(fetched);
                fetchedBytes = 0;
            }
        }
    }
    if (transaction && !_database->commitTransaction() && kind == writeBatch) {
        // The saves are gone with the failed commit, so the running totals no longer hold.
        _totalsDirty = true;
    }
    // Before the worker looks for more work: no answer waits for a later task, a timer or a fuller
    // group.
    _handBackFetches(fetched);
}

namespace {

// Holds the tasks of one batch and deletes them with itself. It lives on the GUI thread, where the
// tasks do, so that one deferred delete there stands for the whole batch.
class KVXFinishedTasks : public QObject
{
public:
    explicit KVXFinishedTasks(const QList<KVXMapTask*>& tasks)
        : _tasks(tasks)
    {
    }
    ~KVXFinishedTasks() override { qDeleteAll(_tasks); }

private:
    const QList<KVXMapTask*> _tasks;
};

// Fetches that have run, on their way back to their own thread: one posted event there emits their
// kept answers in arrival order, gives the tiles' buffers no receiver kept back to the worker, and
// then deletes them. Not a deferred delete: Qt Quick delivers those ahead of other posted events,
// and nested event loops hold them back.
class KVXFetchedTasks : public QObject
{
public:
    KVXFetchedTasks(const QList<KVXFetchTileTask*>& tasks, std::shared_ptr<KVXTileBufferPool> buffers)
        : _tasks(tasks)
        , _buffers(std::move(buffers))
    {
    }
    ~KVXFetchedTasks() override { qDeleteAll(_tasks); }

    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != eventType()) {
            return QObject::event(event);
        }
        for (KVXFetchTileTask* const task : std::as_const(_tasks)) {
            task->emitKeptAnswer();
        }
        for (KVXFetchTileTask* const task : std::as_const(_tasks)) {
            _buffers->giveBack(task->takeTileBytes());
        }
        delete this;
        return true;
    }

private:
    const QList<KVXFetchTileTask*> _tasks;
    const std::shared_ptr<KVXTileBufferPool> _buffers;
};

} // namespace

void KVXCacheWorker::_deleteLater(const QList<KVXMapTask*>& batch)
{
    if (batch.size() == 1) {
        batch.first()->deleteLater();
        return;
    }
    // Each posted event wakes the GUI thread; one for the batch instead of one per task. The tasks
    // still go on the GUI thread, by a deferred delete posted after their answers.
    auto* const finished = new KVXFinishedTasks(batch);
    finished->moveToThread(batch.first()->thread());
    finished->deleteLater();
}

void KVXCacheWorker::_handBackFetches(QList<KVXFetchTileTask*>& tasks)
{
    // Tasks come from the GUI thread; one made elsewhere starts a group of its own.
    qsizetype first = 0;
    while (first < tasks.size()) {
        QThread* const thread = tasks.at(first)->thread();
        qsizetype end = first + 1;
        while (end < tasks.size() && tasks.at(end)->thread() == thread) {
            end++;
        }
        // Made here and moved: an object can only be pushed to another thread from its own.
        auto* const fetched = new KVXFetchedTasks(tasks.mid(first, end - first), _tileBuffers);
        fetched->moveToThread(thread);
        QCoreApplication::postEvent(fetched, new QEvent(KVXFetchedTasks::eventType()));
        first = end;
    }
    tasks.clear();
}

bool KVXCacheWorker::_initDatabase()
{
    _failed = false;
    if (_databasePath.isEmpty()) {
        qCritical() << "Could not find suitable cache directory.";
        _failed = true;
        return false;
    }
    _totalsDirty = true;
    KVXTileCacheDatabase database;
    if (database.open(_databasePath)) {
        _valid = database.createSchema(true);
        if (_valid) {
            // Nothing is in flight before the cache is opened.
            KVXTileSetDatabase(database).resetRunningDownloads();
        } else {
            database.close();
            _setAside();
            _failed = true;
        }
    } else {
        qCritical() << "Map Cache SQL error (init() open db):" << database.lastError();
        _failed = true;
    }
    database.close();
    return !_failed;
}

void KVXCacheWorker::_setAside()
{
    // Never deleted: a locked file, a full disk or a read-only folder must not cost the operator
    // the offline tile sets inside it.
    if (!QFile::exists(_databasePath)) {
        return;
    }
    const QString aside = _databasePath + QStringLiteral(".bad-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(_databasePath, aside)) {
        qWarning() << "Map Cache: unusable tile cache file left in place:" << _databasePath;
        return;
    }
    for (const char* companion : { "-wal", "-shm" }) {
        QFile::rename(_databasePath + QLatin1String(companion), aside + QLatin1String(companion));
    }
    qWarning() << "Map Cache: unusable tile cache file moved aside to" << aside;
    const QString message = tr("The map tile cache could not be used and was moved aside to %1. Maps load from the "
                               "network; offline tile sets in that file are not available.")
                                .arg(aside);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [message] { KVXAppServices::showAppMessage(message); }, Qt::QueuedConnection);
}

bool KVXCacheWorker::_checkValid(KVXMapTask* task)
{
    if (!_valid) {
        task->setError(tr("No Cache Database"));
        return false;
    }
    return true;
}

void KVXCacheWorker::_runTask(KVXMapTask* task)
{
    switch (task->type()) {
    case KVXMapTask::taskInit:
        break;
    case KVXMapTask::taskCacheTile:
        _saveTile(task);
        break;
    case KVXMapTask::taskFetchTile:
        _fetchTile(task);
        break;
    case KVXMapTask::taskPruneCache:
        _pruneCache(task);
        break;
    case KVXMapTask::taskReset:
        _resetCacheDatabase(task);
        break;
    default:
        if (!_runTileSetTask(task)) {
            qCWarning(KVXTileCacheWorkerLog) << Q_FUNC_INFO << "given unhandled task type" << task->type();
        }
        break;
    }
}

void KVXCacheWorker::_saveTile(KVXMapTask* task)
{
    if (!_valid) {
        qWarning() << "Map Cache SQL error (saveTile() open db):" << _database->lastError();
        return;
    }
    const KVXCacheTile& tile = static_cast<KVXSaveTileTask*>(task)->tile();
    const KVXTileCacheDatabase::SavedTile saved = _database->saveTile(tile);
    const bool toDefault = tile.set == KVXCacheTile::defaultSet || tile.set == _database->defaultSetId();
    // A tile fetched for one set also belongs to the other sets that cover it. Those are never the
    // default set, and the tile belongs to its own set already, so the default set's share stays.
    if (!toDefault) {
        KVXTileSetDatabase(*_database).linkWaitingSets(tile.hash, tile.set);
    }
    // Kept as running sums: a full count reads every tile's membership and size.
    if (saved.result == KVXTileCacheDatabase::TileAdded) {
        _totalCount++;
        _totalSize += saved.size;
    }
    if (saved.defaultChange > 0) {
        _defaultCount++;
        _defaultSize += saved.size;
    } else if (saved.defaultChange < 0) {
        _defaultCount -= qMin(_defaultCount, 1u);
        _defaultSize -= qMin(_defaultSize, saved.size);
    }
}

void KVXCacheWorker::_fetchTile(KVXMapTask* task)
{
    // Kept, not emitted: the answer goes back with the task (_handBackFetches).
    auto* const fetch = static_cast<KVXFetchTileTask*>(task);
    if (!_valid) {
        fetch->keepError(tr("No Cache Database"));
        return;
    }
    std::unique_ptr<KVXCacheTile> tile = _database->fetchTile(fetch->hash(), _tileBuffers.get());
    if (tile) {
        fetch->keepTile(std::move(tile));
    } else {
        fetch->keepError(tr("Tile not in cache database"));
    }
}

void KVXCacheWorker::_pruneCache(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    auto* const prune = static_cast<KVXPruneCacheTask*>(task);
    KVXTileCacheDatabase::Totals removed;
    if (_database->prune(prune->amount(), &removed)) {
        // The pruned tiles belonged to the default set alone.
        _totalCount -= qMin(_totalCount, removed.totalCount);
        _totalSize -= qMin(_totalSize, removed.totalSize);
        _defaultCount -= qMin(_defaultCount, removed.totalCount);
        _defaultSize -= qMin(_defaultSize, removed.totalSize);
        emit prune->pruned();
    } else {
        // The engine waits for one of the two answers before it prunes again.
        prune->setError(tr("Prune failed"));
    }
}

void KVXCacheWorker::_resetCacheDatabase(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    _valid = _database->reset();
    _totalsDirty = true;
    emit static_cast<KVXResetTask*>(task)->resetCompleted();
}

KVXTileCacheDatabase::Totals KVXCacheWorker::_currentTotals()
{
    KVXTileCacheDatabase::Totals totals { _totalCount, _totalSize, _defaultCount, _defaultSize };
    if (_totalsDirty && _valid) {
        _totalsDirty = !_database->computeTotals(totals);
        if (_hooks.duringTotals) {
            _hooks.duringTotals();
        }
        _totalCount = totals.totalCount;
        _totalSize = totals.totalSize;
        _defaultCount = totals.defaultCount;
        _defaultSize = totals.defaultSize;
    }
    return totals;
}

void KVXCacheWorker::_computeTotals()
{
    _currentTotals();
    emit updateTotals(_totalCount, _totalSize, _defaultCount, _defaultSize);
    _updateTimer.start();
}

void KVXCacheWorker::_deleteBingNoTileTiles()
{
    QSettings settings;
    if (settings.value(QLatin1String(bingNoTileDoneKey), false).toBool()) {
        return;
    }
    // Written first: the purge runs at most once per settings file, whatever its outcome.
    settings.setValue(QLatin1String(bingNoTileDoneKey), true);
    QFile file { QLatin1String(bingNoTileResource) };
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    _database->deleteTilesEqualTo(file.readAll());
    _totalsDirty = true;
}
