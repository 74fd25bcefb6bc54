#pragma once

// The process-wide front of the tile cache: owns the cache worker, hands it every producer's tasks,
// tells it where the cache file is, forwards the cache totals and keeps the map view's own tiles
// (those unique to the default set) within the Maps setting maxCacheDiskSize by sending prune
// tasks, one at a time.
//
// Threading: GUI thread. The worker's totals arrive queued from its thread.

#include <QtCore/QObject>

class KVXCacheWorker;
class KVXMapTask;

class KVXMapEngine : public QObject
{
    Q_OBJECT

public:
    // Through instance(); tests build their own.
    explicit KVXMapEngine(QObject* parent = nullptr);
    ~KVXMapEngine() override;

    static KVXMapEngine* instance();

    // Takes the task in every case (the worker deletes it).
    bool addTask(KVXMapTask* task);
    // Once per process, with the cache file's path; starts the worker, which opens the file.
    bool initDatabase(const QString& databasePath);

    // A prune task is on its way.
    bool pruning() const { return _pruning; }
    KVXCacheWorker* worker() const { return _worker; }

signals:
    void updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

private slots:
    void _updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);
    void _pruned();

private:
    KVXCacheWorker* _worker = nullptr; // child
    bool _pruning = false;
};
