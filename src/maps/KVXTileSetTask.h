#pragma once

// The cache worker's tasks on offline tile sets: list the sets, create one with its download list,
// hand out and record the tiles to download, delete, rename, export and import. Like every
// KVXMapTask they are made on the GUI thread, run on the worker and answer through their signals.
//
// Threading: the worker reads only plain values copied when the task was made (KVXTileSetRecord)
// and answers with plain values; the KVXCachedTileSet objects are created and changed on the GUI
// thread alone, in the task's own queued slot, before the public signal goes out. That slot may
// never run: Qt Quick delivers deferred deletes out of turn, so the worker's deleteLater can come
// first. The destructor then delivers what is still pending.

#include "KVXMapTask.h"
#include "KVXTile.h"
#include "KVXTileSetRecord.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QQueue>

#include <atomic>

class KVXCachedTileSet;

class KVXFetchTileSetTask : public KVXMapTask
{
    Q_OBJECT

public:
    KVXFetchTileSetTask();
    ~KVXFetchTileSetTask() override;

    // Worker thread: one call per stored set.
    void addFetched(const KVXTileSetRecord& record);

signals:
    // The set belongs to the receiver.
    void tileSetFetched(KVXCachedTileSet* tileSet);
    void _recordsFetched();

private slots:
    void _makeSets();

private:
    QMutex _mutex;
    QList<KVXTileSetRecord> _records; // guarded by _mutex: fetched, not yet handed out
};

class KVXCreateTileSetTask : public KVXMapTask
{
    Q_OBJECT

public:
    // Holds the set until it is stored; a task destroyed before that deletes it.
    explicit KVXCreateTileSetTask(KVXCachedTileSet* tileSet);
    ~KVXCreateTileSetTask() override;

    const KVXTileSetRecord& record() const { return _record; }
    bool saved() const { return _saved; }
    // Worker thread: the stored set's id and counts.
    void storeResult(const KVXTileSetRecord& record);

signals:
    // From here on the set belongs to the receiver.
    void tileSetSaved(KVXCachedTileSet* tileSet);
    void _resultReady();

private slots:
    void _applyResult();

private:
    KVXCachedTileSet* _tileSet = nullptr;
    const KVXTileSetRecord _record;
    KVXTileSetRecord _result; // written by the worker before _stored is set
    std::atomic<bool> _stored { false };
    bool _saved = false;
};

class KVXGetTileDownloadListTask : public KVXMapTask
{
    Q_OBJECT

public:
    KVXGetTileDownloadListTask(quint64 setID, int count)
        : KVXMapTask(taskGetTileDownloadList)
        , _setID(setID)
        , _count(count)
    {
    }

    quint64 setID() const { return _setID; }
    int count() const { return _count; }

signals:
    // By value: a list for a set deleted before the queued call arrives goes with the call.
    void tileListFetched(const QQueue<KVXTile>& tiles);

private:
    const quint64 _setID;
    const int _count;
};

class KVXUpdateTileDownloadStateTask : public KVXMapTask
{
    Q_OBJECT

public:
    // The hash "*" means every tile of the set.
    KVXUpdateTileDownloadStateTask(quint64 setID, KVXTile::DownloadState state, const QString& hash)
        : KVXMapTask(taskUpdateTileDownloadState)
        , _setID(setID)
        , _state(state)
        , _hash(hash)
    {
    }

    quint64 setID() const { return _setID; }
    KVXTile::DownloadState state() const { return _state; }
    const QString& hash() const { return _hash; }

private:
    const quint64 _setID;
    const KVXTile::DownloadState _state;
    const QString _hash;
};

class KVXDeleteTileSetTask : public KVXMapTask
{
    Q_OBJECT

public:
    explicit KVXDeleteTileSetTask(quint64 setID)
        : KVXMapTask(taskDeleteTileSet)
        , _setID(setID)
    {
    }

    quint64 setID() const { return _setID; }

signals:
    void tileSetDeleted(qulonglong setID);

private:
    const quint64 _setID;
};

class KVXRenameTileSetTask : public KVXMapTask
{
    Q_OBJECT

public:
    KVXRenameTileSetTask(quint64 setID, const QString& newName)
        : KVXMapTask(taskRenameTileSet)
        , _setID(setID)
        , _newName(newName)
    {
    }

    quint64 setID() const { return _setID; }
    const QString& newName() const { return _newName; }

private:
    const quint64 _setID;
    const QString _newName;
};

// Export and import: progress in whole percent, and actionCompleted once at the end, whatever the
// outcome (an error comes first).
class KVXExportTileTask : public KVXMapTask
{
    Q_OBJECT

public:
    // The sets are read here, on the GUI thread; the worker sees only the copies.
    KVXExportTileTask(const QList<KVXCachedTileSet*>& sets, const QString& path);

    const QList<KVXTileSetRecord>& sets() const { return _sets; }
    const QString& path() const { return _path; }

signals:
    void actionProgress(int percentage);
    void actionCompleted();

private:
    QList<KVXTileSetRecord> _sets;
    const QString _path;
};

class KVXImportTileTask : public KVXMapTask
{
    Q_OBJECT

public:
    KVXImportTileTask(const QString& path, bool replace)
        : KVXMapTask(taskImport)
        , _path(path)
        , _replace(replace)
    {
    }

    const QString& path() const { return _path; }
    bool replace() const { return _replace; }

signals:
    void actionProgress(int percentage);
    void actionCompleted();

private:
    const QString _path;
    const bool _replace;
};
