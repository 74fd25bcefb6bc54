// The cache worker's handlers of the tile-set tasks, export and import. They run on the worker
// thread like every handler; the statements live in KVXTileSetDatabase and KVXTileSetExchange.

#include "KVXCacheWorker.h"

#include "KVXTileSetDatabase.h"
#include "KVXTileSetExchange.h"
#include "KVXTileSetTask.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

// Copies a file into the target in one atomic replacement.
bool replaceFile(const QString& from, const QString& to)
{
    QFile source(from);
    // QSaveFile writes to a temporary file and renames it over the target in commit, so each early
    // return leaves the old target intact.
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // An empty read before the end of the source is a read error; without this test the loop
        // could spin forever. A short write fails too, so a truncated copy is never committed.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

} // namespace

// False makes _runTask log the type as unhandled. True means that the type was recognised, not
// that its handler succeeded.
bool KVXCacheWorker::_runTileSetTask(KVXMapTask* task)
{
    switch (task->type()) {
    case KVXMapTask::taskFetchTileSets:
        _fetchTileSets(task);
        return true;
    case KVXMapTask::taskCreateTileSet:
        _createTileSet(task);
        return true;
    case KVXMapTask::taskGetTileDownloadList:
        _getTileDownloadList(task);
        return true;
    case KVXMapTask::taskUpdateTileDownloadState:
        _updateTileDownloadState(task);
        return true;
    case KVXMapTask::taskDeleteTileSet:
        _deleteTileSet(task);
        return true;
    case KVXMapTask::taskRenameTileSet:
        _renameTileSet(task);
        return true;
    case KVXMapTask::taskExport:
        _exportSets(task);
        return true;
    case KVXMapTask::taskImport:
        _importSets(task);
        return true;
    default:
        return false;
    }
}

void KVXCacheWorker::_fetchTileSets(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    QList<KVXTileSetRecord> sets;
    // _currentTotals recounts first when the totals are marked dirty, so the list is not built on
    // sums that an earlier task made stale.
    if (!KVXTileSetDatabase(*_database).fetchSets(sets, _currentTotals())) {
        task->setError(QStringLiteral("No tile set in database"));
        return;
    }
    auto* const fetch = static_cast<KVXFetchTileSetTask*>(task);
    for (const KVXTileSetRecord& set : std::as_const(sets)) {
        fetch->addFetched(set);
    }
}

void KVXCacheWorker::_createTileSet(KVXMapTask* task)
{
    auto* const create = static_cast<KVXCreateTileSetTask*>(task);
    // Tested here rather than with _checkValid, whose error text differs: this task answers as it
    // does for a set that could not be added.
    if (!_valid) {
        task->setError(QStringLiteral("Error saving tile set"));
        return;
    }
    KVXTileSetRecord record = create->record();
    // The totals are taken before the flag below is set. A recount inside _currentTotals clears
    // the flag, so setting it first would lose the mark for the changes this call makes.
    const KVXTileSetDatabase::CreateResult result = KVXTileSetDatabase(*_database).createSet(record, _currentTotals());
    // Cached tiles that join the set no longer count as the map view's own.
    _totalsDirty = true;
    switch (result) {
    case KVXTileSetDatabase::Created:
        create->storeResult(record);
        break;
    case KVXTileSetDatabase::SetNotAdded:
        task->setError(QStringLiteral("Error saving tile set"));
        break;
    case KVXTileSetDatabase::ListNotAdded:
        task->setError(QStringLiteral("Error creating tile set download list"));
        break;
    }
}

void KVXCacheWorker::_getTileDownloadList(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    auto* const list = static_cast<KVXGetTileDownloadListTask*>(task);
    // Emitted on the worker thread, so with default connections a receiver living in another
    // thread gets the list as a queued call.
    emit list->tileListFetched(KVXTileSetDatabase(*_database).downloadList(list->setID(), list->count()));
}

void KVXCacheWorker::_updateTileDownloadState(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    auto* const update = static_cast<KVXUpdateTileDownloadStateTask*>(task);
    // Success is not answered. These updates batch with tile saves, so several waiting in a row
    // share one commit.
    KVXTileSetDatabase(*_database).updateDownloadState(update->setID(), update->state(), update->hash());
}

void KVXCacheWorker::_deleteTileSet(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    auto* const remove = static_cast<KVXDeleteTileSetTask*>(task);
    // Marked before the delete, so a failed one leads to a recount as well.
    _totalsDirty = true;
    if (!KVXTileSetDatabase(*_database).deleteSet(remove->setID())) {
        task->setError(QStringLiteral("Error deleting tile set"));
        return;
    }
    // Recounts and reports at once, so updateTotals is emitted ahead of tileSetDeleted rather than
    // after the task.
    _computeTotals();
    emit remove->tileSetDeleted(remove->setID());
}

void KVXCacheWorker::_renameTileSet(KVXMapTask* task)
{
    if (!_checkValid(task)) {
        return;
    }
    auto* const rename = static_cast<KVXRenameTileSetTask*>(task);
    if (!KVXTileSetDatabase(*_database).renameSet(rename->setID(), rename->newName())) {
        task->setError(QStringLiteral("Error renaming tile set"));
    }
}

void KVXCacheWorker::_exportSets(KVXMapTask* task)
{
    auto* const exporting = static_cast<KVXExportTileTask*>(task);
    // The view waits for the end of every export, also one that could not start.
    if (_checkValid(task)) {
        const QString error = KVXTileSetExchange(*_database, _databasePath)
                                  .exportSets(exporting->sets(), exporting->path(),
                                      [exporting](int percentage) { emit exporting->actionProgress(percentage); });
        // An empty string means success. The error is set before actionCompleted is emitted, so
        // completion alone does not tell that the export worked.
        if (!error.isEmpty()) {
            task->setError(error);
        }
    }
    emit exporting->actionCompleted();
}

void KVXCacheWorker::_importSets(KVXMapTask* task)
{
    auto* const importing = static_cast<KVXImportTileTask*>(task);
    if (_checkValid(task)) {
        QString error;
        if (importing->replace()) {
            error = _replaceCache(*importing);
        } else {
            // Set whatever the outcome of the merge: the running sums do not follow imported
            // tiles, so the next report has to count afresh.
            _totalsDirty = true;
            error = KVXTileSetExchange(*_database, _databasePath)
                        .mergeImport(importing->path(),
                            [importing](int percentage) { emit importing->actionProgress(percentage); });
        }
        if (!error.isEmpty()) {
            task->setError(error);
        }
    }
    emit importing->actionCompleted();
}

QString KVXCacheWorker::_replaceCache(KVXImportTileTask& task)
{
    // The file is checked as a copy beside the cache, and only a sound copy takes the cache's place,
    // in one rename; anything less leaves the cache as it was.
    const QString copyPath = _databasePath + QStringLiteral(".import");
    const QString refused = KVXTileSetExchange(*_database, _databasePath).prepareReplacement(task.path(), copyPath);
    emit task.actionProgress(25);
    // A refusal returns while the worker's connection is still open, so the cache stays in use.
    // Progress still runs to 100.
    if (!refused.isEmpty()) {
        emit task.actionProgress(100);
        return refused;
    }
    // From here on the worker has no open connection until the reopening below. The file must not
    // be exchanged under an open one, which could keep using the old file.
    _database->close();
    // A journal left by the old file must not be replayed onto the new one.
    for (const char* companion : { "-wal", "-shm" }) {
        QFile::remove(_databasePath + QLatin1String(companion));
    }
    // A failure does not return here: the connection is already closed, so the steps below must
    // run to reopen the file that is still in place.
    const bool replaced = replaceFile(copyPath, _databasePath);
    QFile::remove(copyPath);
    // Saves compare a tile's set with the default set's id, and the new file may hold a different
    // one.
    _database->forgetDefaultSetId();
    _totalsDirty = true;
    // Prepares the schema and resets running downloads through a connection of its own, then
    // closes it. That is why the worker's connection is opened separately afterwards.
    _initDatabase();
    if (_valid) {
        emit task.actionProgress(50);
        _valid = _database->open(_databasePath);
    }
    emit task.actionProgress(100);
    // Tells whether the exchange itself worked. After a failed one the old cache may be open
    // again, yet the import still reports an error.
    return replaced ? QString() : QStringLiteral("Error replacing the tile cache");
}
