#pragma once

// Every read or write of the tile cache is a task: made with new and no parent on the GUI thread,
// handed to KVXMapEngine::addTask, run by the cache worker one at a time in arrival order, and
// answered through its own signals, which are emitted on the worker thread and so reach GUI-thread
// receivers queued. The worker owns a task once it is handed over and deletes it later on the GUI
// thread, after those signals are delivered. A task reports failure only through error(), with its
// own type.
//
// The task classes of single tiles and of the whole cache live here; those of the offline tile sets
// in KVXTileSetTask.h.

#include "KVXCacheTile.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class KVXMapTask : public QObject
{
    Q_OBJECT

public:
    enum TaskType {
        taskInit,
        taskCacheTile,
        taskFetchTile,
        taskFetchTileSets,
        taskCreateTileSet,
        taskGetTileDownloadList,
        taskUpdateTileDownloadState,
        taskDeleteTileSet,
        taskRenameTileSet,
        taskPruneCache,
        taskReset,
        taskExport,
        taskImport,
    };
    Q_ENUM(TaskType)

    explicit KVXMapTask(TaskType type)
        : _type(type)
    {
    }

    TaskType type() const { return _type; }

    // Emits error() with the task's own type; called from the worker thread.
    void setError(const QString& errorString) { emit error(_type, errorString); }

signals:
    void error(KVXMapTask::TaskType type, const QString& errorString);

private:
    const TaskType _type;
};

// Saves one tile and links it to its set (the default set when the tile's set has all bits set).
class KVXSaveTileTask : public KVXMapTask
{
    Q_OBJECT

public:
    // Takes the tile.
    explicit KVXSaveTileTask(KVXCacheTile* tile)
        : KVXMapTask(taskCacheTile)
        , _tile(tile)
    {
    }

    const KVXCacheTile& tile() const { return *_tile; }

private:
    std::unique_ptr<KVXCacheTile> _tile;
};

class KVXFetchTileTask : public KVXMapTask
{
    Q_OBJECT

public:
    explicit KVXFetchTileTask(const QString& hash)
        : KVXMapTask(taskFetchTile)
        , _hash(hash)
    {
    }

    const QString& hash() const { return _hash; }

signals:
    // A copy travels with the queued call (the bytes are shared, not copied): a receiver deleted
    // before the call is delivered leaves nothing behind.
    void tileFetched(const KVXCacheTile& tile);

private:
    const QString _hash;
};

// Deletes the oldest tiles that belong to the default set alone until amount bytes are freed (at
// most 128 tiles a pass).
class KVXPruneCacheTask : public KVXMapTask
{
    Q_OBJECT

public:
    explicit KVXPruneCacheTask(quint64 amount)
        : KVXMapTask(taskPruneCache)
        , _amount(amount)
    {
    }

    quint64 amount() const { return _amount; }

signals:
    void pruned();

private:
    const quint64 _amount;
};

// Drops every table and makes them anew with the default set.
class KVXResetTask : public KVXMapTask
{
    Q_OBJECT

public:
    KVXResetTask()
        : KVXMapTask(taskReset)
    {
    }

signals:
    void resetCompleted();
};
