#pragma once

// Every read or write of the tile cache is a task: made with new and no parent on the GUI thread,
// handed to KVXMapEngine::addTask, run by the cache worker one at a time in arrival order, and
// answered through its own signals. Most tasks emit them on the worker thread as they run, so they
// reach GUI-thread receivers queued; a tile fetch keeps its answer and emits it on its own thread
// when the worker hands it back. The worker owns a task once it is handed over
// and deletes it on the GUI thread, after its answers are delivered. A task reports failure only
// through error(), with its own type.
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

    // Emits error() with the task's own type.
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

    // Worker thread: the answer, kept until the task is handed back. A map screen asks for dozens
    // of tiles at once; answered one queued signal each, the GUI thread would wake once per tile.
    void keepTile(std::unique_ptr<KVXCacheTile> tile) { _tile = std::move(tile); }
    void keepError(const QString& errorString) { _errorString = errorString; }
    qsizetype keptBytes() const { return _tile ? _tile->image.size() : 0; }
    // After the answer went out: the tile's bytes, for their buffer to be used again.
    QByteArray takeTileBytes() { return _tile ? std::move(_tile->image) : QByteArray(); }

    // On the task's own thread, once, when the worker hands the task back.
    void emitKeptAnswer()
    {
        if (_tile) {
            emit tileFetched(*_tile);
        } else if (!_errorString.isEmpty()) {
            setError(_errorString);
        }
    }

signals:
    // Emitted on the task's own thread, so receivers there are called directly; a receiver deleted
    // before the answer is simply no longer connected.
    void tileFetched(const KVXCacheTile& tile);

private:
    const QString _hash;
    std::unique_ptr<KVXCacheTile> _tile;
    QString _errorString;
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
