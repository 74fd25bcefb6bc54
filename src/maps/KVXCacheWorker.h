#pragma once

// The one thread that touches the tile cache file. Tasks queue in arrival order and run one at a
// time; the thread starts with the first task, ends after the idle timeout (5000 ms) without one,
// and starts again with the next. After tasks it recomputes the cache totals and reports them.
// Tile fetches that have run go back to the GUI thread in groups, one posted event each, which
// delivers the answers they kept and deletes them there; other tasks answer as they run.
//
// Threading: enqueueTask, stop and the setters run on the GUI thread; the thread body and every
// handler on the worker thread. The queue and the running flag are guarded by the queue mutex;
// valid and failed are atomics because enqueueTask reads valid while the worker writes it. The SQL
// connection lives only inside the thread body.

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QQueue>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include "KVXTileCacheDatabase.h"

#include <atomic>
#include <functional>
#include <memory>

class KVXFetchTileTask;
class KVXImportTileTask;
class KVXMapTask;
class KVXTileBufferPool;

class KVXCacheWorker : public QThread
{
    Q_OBJECT

public:
    static constexpr int defaultIdleTimeoutMs = 5000;
    // Tasks queued one behind the other that share one transaction: at most this many, of one kind
    // (writeBatch: tile saves and download states; readBatch: tile fetches; 0: a task that runs
    // in a transaction of its own).
    static constexpr int maxBatch = 256;
    static constexpr int writeBatch = 1;
    static constexpr int readBatch = 2;
    static int batchKind(int type);
    // The fetches of a read batch go back to the GUI thread, answers and all, in groups of at most
    // this many tasks or, counted by the tiles' bytes, of about this size: the first tiles of a
    // long batch are not held until its last has been read, and the tile bytes in flight stay few
    // (megabytes held and then freed make the worker's heap shrink and fault in fresh pages).
    static constexpr int handBackCount = 64;
    static constexpr qsizetype handBackBytes = 128 * 1024;
    static constexpr const char* bingNoTileDoneKey = "_deleteBingNoTileTilesDone";
    static constexpr const char* bingNoTileResource = ":/res/BingNoTileBytes.dat";

    explicit KVXCacheWorker(QObject* parent = nullptr);
    ~KVXCacheWorker() override;

    // Set before the first task.
    void setDatabaseFile(const QString& path) { _databasePath = path; }
    const QString& databaseFile() const { return _databasePath; }
    bool isValid() const { return _valid; }
    bool isFailed() const { return _failed; }

    // The totals' refresh interval while tasks wait: 5 ms above 100 queued, 2 ms below 25, else
    // unchanged.
    static int nextUpdateTimeout(qsizetype queued, int current);

    // Tests: points where a test can hold or observe the worker. beforeTask runs on the worker
    // thread before each task; atExitPoint there after the thread has decided to end and before it
    // ends; beforeRestartWait on the GUI thread when enqueueTask waits for such a thread;
    // duringTotals on the worker thread in a full count, after its queries and before it takes
    // their results.
    struct TestHooks {
        std::function<void()> beforeTask;
        std::function<void()> duringTotals;
        std::function<void()> atExitPoint;
        std::function<void()> beforeRestartWait;
    };
    void setIdleTimeout(int ms) { _idleTimeoutMs = ms; }
    void setTestHooks(const TestHooks& hooks) { _hooks = hooks; }

public slots:
    // Takes the task in every case.
    bool enqueueTask(KVXMapTask* task);
    // Deletes the queued tasks unrun and without signals, and lets the thread end.
    void stop();

signals:
    void updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

protected:
    void run() override;

private:
    bool _initDatabase();
    // Runs the tasks of one batch, in one transaction when there are several, and hands the
    // fetches back.
    void _runBatch(const QList<KVXMapTask*>& batch, int kind);
    void _runTask(KVXMapTask* task);
    void _saveTile(KVXMapTask* task);
    void _fetchTile(KVXMapTask* task);
    void _pruneCache(KVXMapTask* task);
    void _resetCacheDatabase(KVXMapTask* task);
    void _computeTotals();
    // deleteLater for the tasks of a batch that has run, posted to the GUI thread as one event.
    void _deleteLater(const QList<KVXMapTask*>& batch);
    // Hands fetches that have run back to their own thread as one posted event, which emits their
    // kept answers in order and then deletes them. Clears the list.
    void _handBackFetches(QList<KVXFetchTileTask*>& tasks);
    // The totals as they stand, recomputed first when a task changed them in a way not counted.
    KVXTileCacheDatabase::Totals _currentTotals();

    // Tile sets, export and import (KVXCacheWorkerTileSets.cpp). False for a type not theirs.
    bool _runTileSetTask(KVXMapTask* task);
    void _fetchTileSets(KVXMapTask* task);
    void _createTileSet(KVXMapTask* task);
    void _getTileDownloadList(KVXMapTask* task);
    void _updateTileDownloadState(KVXMapTask* task);
    void _deleteTileSet(KVXMapTask* task);
    void _renameTileSet(KVXMapTask* task);
    void _exportSets(KVXMapTask* task);
    void _importSets(KVXMapTask* task);
    QString _replaceCache(KVXImportTileTask& task);
    void _deleteBingNoTileTiles();
    void _setAside();
    bool _checkValid(KVXMapTask* task);

    std::unique_ptr<KVXTileCacheDatabase> _database; // worker thread only
    // The buffers fetched tiles are read into, given back where their answers went; shared with the
    // hand-backs in flight, which may outlive the worker.
    const std::shared_ptr<KVXTileBufferPool> _tileBuffers;
    QMutex _queueMutex;
    QQueue<KVXMapTask*> _taskQueue; // guarded by _queueMutex
    bool _running = false; // guarded by _queueMutex: cleared before the loop ends
    bool _stopping = false; // guarded by _queueMutex
    QWaitCondition _waitc;
    QString _databasePath;
    quint32 _totalCount = 0;
    quint64 _totalSize = 0;
    quint32 _defaultCount = 0;
    quint64 _defaultSize = 0;
    // Saves and prunes keep the totals above up to date as they go; any other change of tiles or
    // memberships marks them for a full recount at the next report.
    bool _totalsDirty = true;
    QElapsedTimer _updateTimer;
    int _updateTimeout = 2;
    int _idleTimeoutMs = defaultIdleTimeoutMs;
    std::atomic<bool> _failed { false };
    std::atomic<bool> _valid { false };
    TestHooks _hooks;
};
