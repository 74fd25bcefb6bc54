/*
 * Turns each action of the offline maps page into a task for the cache worker and each answer into
 * a changed property and a signal. updateForCurrentView() stores an area with its tile estimate,
 * startDownload() builds sets from that stored state, and a set enters the list and starts
 * downloading once the worker reports it saved. The list mirrors the database: a fetch fills it
 * one set at a time, and a reset or a finished import reads it anew. Exports and imports share one
 * running action, from _startAction() to _actionCompleted(), while errors arrive separately and
 * end up in the single error message.
 */
#include "KVXMapEngineManager.h"

#include "Fact.h"
#include "FlightMapSettings.h"
#include "KVXAppServices.h"
#include "KVXCacheWorker.h"
#include "KVXCachedTileSet.h"
#include "KVXLoggingCategory.h"
#include "KVXMapEngine.h"
#include "KVXProcessWide.h"
#include "KVXTileSetTask.h"
#include "OfflineMapsSettings.h"
#include "QGeoTiledMappingManagerEngineKVX.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "UrlFactory.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

#include <algorithm>

KVX_LOGGING_CATEGORY(KVXMapEngineManagerLog, "kvx.qtlocation.qmlcontrol.kvxmapenginemanagerlog")

namespace {

// A first word, a blank and the rest.
const QRegularExpression providerAndType(QStringLiteral("^([^\\ ]*) (.*)$"));

// Stores a value and emits its change signal only when it differs, so bindings do not run for
// nothing. The member is written before the emit because receivers read it back through the
// getter. One consequence: setting an equal error text twice notifies once, so a repeat is
// announced only if the text was cleared in between.
template <typename T, typename Signal> void assign(KVXMapEngineManager* manager, T& member, T value, Signal changed)
{
    if (member != value) {
        member = value;
        emit(manager->*changed)();
    }
}

} // namespace

KVXMapEngineManager::KVXMapEngineManager()
    : _tileSets(new QmlObjectListModel(this))
{
    // An object without a parent that reaches QML through a method call may otherwise be taken
    // over by the engine and garbage collected; this one must outlive its views.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Registered so that QML can name the ImportAction values; creating an instance there fails
    // with the given text.
    qmlRegisterUncreatableType<KVXMapEngineManager>(
        "Korvane.KVXMapEngineManager", 1, 0, "KVXMapEngineManager", QStringLiteral("Reference only"));
    connect(KVXMapEngine::instance(), &KVXMapEngine::updateTotals, this, &KVXMapEngineManager::_updateTotals);
}

KVXMapEngineManager::~KVXMapEngineManager()
{
    // The list model is a child and goes by itself, but the sets in it have to be deleted here,
    // while the model still exists.
    _tileSets->clearAndDeleteContents();
}

KVXMapEngineManager* KVXMapEngineManager::instance()
{
    return KVXProcessWide<KVXMapEngineManager>::instance();
}

void KVXMapEngineManager::setFetchElevation(bool fetchElevation)
{
    // The estimate is not recalculated here: the elevation part changes with the next
    // updateForCurrentView().
    assign(this, _fetchElevation, fetchElevation, &KVXMapEngineManager::fetchElevationChanged);
}

void KVXMapEngineManager::setImportReplace(bool importReplace)
{
    assign(this, _importReplace, importReplace, &KVXMapEngineManager::importReplaceChanged);
}

void KVXMapEngineManager::setImportAction(ImportAction action)
{
    // Sets only what the view sees. The job in progress is kept apart in _runningAction, so a view
    // that resets this property does not make the manager forget an export or import that is still
    // running.
    assign(this, _importAction, action, &KVXMapEngineManager::importActionChanged);
}

int KVXMapEngineManager::selectedCount() const
{
    int count = 0;
    for (int i = 0; i < _tileSets->count(); i++) {
        count += _tileSets->objectAt<KVXCachedTileSet*>(i)->selected() ? 1 : 0;
    }
    return count;
}

quint64 KVXMapEngineManager::tileCount() const
{
    return quint64(_imageSet.tileCount + _elevationSet.tileCount);
}

quint64 KVXMapEngineManager::tileSize() const
{
    return quint64(_imageSet.tileSize + _elevationSet.tileSize);
}

QString KVXMapEngineManager::tileCountStr() const
{
    return KVXAppServices::localizedNumber(tileCount());
}

QString KVXMapEngineManager::tileSizeStr() const
{
    return KVXAppServices::localizedByteSize(tileSize());
}

QStringList KVXMapEngineManager::mapList() const
{
    return UrlFactory::providerTypes();
}

// Keeps the first word of each type and drops repeats in order: "A Road", "A Hybrid", "B Road"
// gives "A", "B". A type without a blank does not match the pattern and stays whole.
QStringList KVXMapEngineManager::providerFamilies(const QStringList& types)
{
    QStringList families = types;
    families.replaceInStrings(providerAndType, QStringLiteral("\\1"));
    families.removeDuplicates();
    return families;
}

QStringList KVXMapEngineManager::typesOfFamily(const QStringList& types, const QString& provider)
{
    // The provider name is used as a regular expression here, not compared as plain text.
    QStringList family = types.filter(QRegularExpression(provider));
    // The split is at the first blank, so "A Street Map" becomes "Street Map".
    family.replaceInStrings(providerAndType, QStringLiteral("\\2"));
    family.removeDuplicates();
    return family;
}

QStringList KVXMapEngineManager::mapProviderList() const
{
    return providerFamilies(UrlFactory::providerTypes() + UrlFactory::elevationProviderTypes());
}

QStringList KVXMapEngineManager::elevationProviderList() const
{
    return UrlFactory::elevationProviderTypes();
}

QStringList KVXMapEngineManager::mapTypeList(const QString& provider) const
{
    return typesOfFamily(UrlFactory::providerTypes(), provider);
}

quint64 KVXMapEngineManager::maxTilesForDownload()
{
    SettingsManager* const settings = SettingsManager::instance();
    OfflineMapsSettings* const offline = settings ? settings->offlineMapsSettings() : nullptr;
    // The fallback serves callers that run without a settings manager.
    return offline ? offline->maxTilesForDownload()->rawValue().toULongLong() : 100000;
}

QString KVXMapEngineManager::_elevationProviderType()
{
    SettingsManager* const settings = SettingsManager::instance();
    FlightMapSettings* const flightMap = settings ? settings->flightMapSettings() : nullptr;
    return flightMap ? flightMap->elevationMapProvider()->rawValue().toString() : QStringLiteral("Copernicus");
}

// Stores the area, the zoom range and the estimate that startDownload() uses later, so it has to
// run before a download. Longitude comes before latitude in the parameters, while
// KVXCachedTileSet::setArea() is given latitude first.
void KVXMapEngineManager::updateForCurrentView(
    double lon0, double lat0, double lon1, double lat1, int minZoom, int maxZoom, const QString& mapName)
{
    _topleftLat = lat0;
    _topleftLon = lon0;
    _bottomRightLat = lat1;
    _bottomRightLon = lon1;
    _minZoom = minZoom;
    _maxZoom = maxZoom;
    // Both estimates start from zero: the image part is summed up below, and the elevation part
    // must not keep an old count when elevation is switched off.
    _imageSet = KVXTileSet();
    _elevationSet = KVXTileSet();
    // Each zoom level adds its own tiles: levels with 4, 9 and 16 tiles give 29. Both ends are
    // included, and a minimum above the maximum leaves the estimate at zero.
    for (int z = minZoom; z <= maxZoom; z++) {
        const KVXTileSet set = UrlFactory::tileSetForArea(z, lon0, lat0, lon1, lat1, mapName);
        _imageSet.tileX0 += set.tileX0;
        _imageSet.tileX1 += set.tileX1;
        _imageSet.tileY0 += set.tileY0;
        _imageSet.tileY1 += set.tileY1;
        _imageSet.tileCount += set.tileCount;
        _imageSet.tileSize += set.tileSize;
    }
    if (_fetchElevation) {
        // Elevation is counted for level 1 alone, whatever zoom range the view asks for.
        // startDownload() creates the elevation set with the same range, 1 to 1, and the two must
        // stay in step.
        _elevationSet = UrlFactory::tileSetForArea(1, lon0, lat0, lon1, lat1, _elevationProviderType());
    }
    emit tileCountChanged();
    emit tileSizeChanged();
}

// Builds an unsaved set from the area stored by updateForCurrentView() and the given estimate. It
// is not in the list yet; _tileSetSaved() adds it once the worker has stored it.
KVXCachedTileSet* KVXMapEngineManager::_newSet(
    const QString& name, const QString& type, int minZoom, int maxZoom, const KVXTileSet& tiles)
{
    auto* const set = new KVXCachedTileSet(name);
    set->setMapTypeStr(type);
    set->setType(type);
    set->setArea(_topleftLat, _topleftLon, _bottomRightLat, _bottomRightLon);
    set->setZoomRange(minZoom, maxZoom);
    set->setTotalTileCount(quint32(tiles.tileCount));
    set->setTotalTilesSize(quint64(tiles.tileSize));
    set->setManager(this);
    return set;
}

bool KVXMapEngineManager::_sendCreate(KVXCachedTileSet* set)
{
    auto* const task = new KVXCreateTileSetTask(set);
    // Connected before the handover, because the worker may answer or refuse as soon as it has the
    // task, and an answer without a receiver is lost.
    connect(task, &KVXCreateTileSetTask::tileSetSaved, this, &KVXMapEngineManager::_tileSetSaved);
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::taskError);
    return KVXMapEngine::instance()->addTask(task);
}

// Both refusals come before the first task is sent, so a download that is too large or has a taken
// name leaves nothing half created. The map set and its elevation set are then created by separate
// tasks, each with its own answer.
void KVXMapEngineManager::startDownload(const QString& name, const QString& mapType)
{
    // Counts are 32-bit in the sets and their table, so the limit holds here as in the view.
    const quint64 limit = maxTilesForDownload();
    // The limit holds for each set by itself, not for their sum: with a limit of 100000, 90000
    // image tiles and 20000 elevation tiles pass. A count equal to the limit passes too.
    if (quint64(_imageSet.tileCount) > limit || quint64(_elevationSet.tileCount) > limit) {
        qCWarning(KVXMapEngineManagerLog) << "startDownload"
                                          << "Too many tiles" << _imageSet.tileCount;
        _setErrorMessage(tr("Too many tiles: %1 (at most %2)")
                             .arg(KVXAppServices::localizedNumber(quint64(_imageSet.tileCount)),
                                 KVXAppServices::localizedNumber(limit)));
        return;
    }
    // Names are unique in the table: a taken one would create the map set without its elevation set
    // (or neither) and answer with the database's refusal.
    const QString taken = takenName(name, mapType);
    if (!taken.isEmpty()) {
        qCWarning(KVXMapEngineManagerLog) << "startDownload"
                                          << "Name taken" << taken;
        _setErrorMessage(tr("A tile set named \"%1\" exists already.").arg(taken));
        return;
    }
    // An estimate of zero bytes creates no map set, but the elevation set below is still
    // considered.
    if (_imageSet.tileSize) {
        _sendCreate(_newSet(name, mapType, _minZoom, _maxZoom, _imageSet));
    } else {
        qCWarning(KVXMapEngineManagerLog) << "startDownload"
                                          << "No Tiles to save";
    }
    if (_withElevation(mapType)) {
        _sendCreate(_newSet(_elevationSetName(name), _elevationProviderType(), 1, 1, _elevationSet));
    } else {
        qCWarning(KVXMapEngineManagerLog) << "startDownload"
                                          << "No Tiles to save";
    }
}

// Runs only for a set the worker has stored. A refused one reports through taskError() instead and
// never enters the list.
void KVXMapEngineManager::_tileSetSaved(KVXCachedTileSet* set)
{
    _tileSets->append(set);
    emit tileSetsChanged();
    set->createDownloadTask();
}

// Compares exactly, including case, and knows only the sets in the loaded list: before
// loadTileSets() has been answered every name looks free.
bool KVXMapEngineManager::findName(const QString& name) const
{
    for (int i = 0; i < _tileSets->count(); i++) {
        if (_tileSets->objectAt<KVXCachedTileSet*>(i)->name() == name) {
            return true;
        }
    }
    return false;
}

QString KVXMapEngineManager::getUniqueName() const
{
    // An elevation set outlives the map set deleted before it: its name would refuse the proposal.
    for (int n = 1;; n++) {
        // Three digits are a minimum width: 7 gives "Tile Set 007" and 1000 gives "Tile Set 1000".
        // If only "Tile Set 001 Elevation" is left in the list, the proposal is "Tile Set 002".
        const QString name = QStringLiteral("Tile Set ") + QString::asprintf("%03d", n);
        if (!findName(name) && !findName(_elevationSetName(name))) {
            return name;
        }
    }
}

QString KVXMapEngineManager::takenName(const QString& name, const QString& mapType) const
{
    if (findName(name)) {
        return name;
    }
    // With "Park Elevation" in the list, a download named "Park" is refused only when an elevation
    // set would come along; otherwise the name is free.
    if (_withElevation(mapType) && findName(_elevationSetName(name))) {
        return _elevationSetName(name);
    }
    return QString();
}

bool KVXMapEngineManager::_withElevation(const QString& mapType) const
{
    // By name: the views ask with every map type they show, also before one is chosen.
    return _fetchElevation && !UrlFactory::elevationProviderTypes().contains(mapType);
}

// The one place where the suffix is made. Creation and the name checks both use it, so a check
// cannot look for a different name than the one created.
QString KVXMapEngineManager::_elevationSetName(const QString& name)
{
    return name + QStringLiteral(" Elevation");
}

void KVXMapEngineManager::renameTileSet(KVXCachedTileSet* tileSet, const QString& newName)
{
    if (!tileSet) {
        return;
    }
    QString candidate = newName;
    // Counts up until the name is free: with "Park" and "Park (1)" in the list, a rename to "Park"
    // becomes "Park (2)". The number is always added to the requested name, so suffixes do not
    // pile up.
    for (int n = 1; findName(candidate); n++) {
        candidate = QStringLiteral("%1 (%2)").arg(newName).arg(n);
    }
    // The list shows the new name at once, without waiting for the worker's answer.
    tileSet->setName(candidate);
    auto* const task = new KVXRenameTileSetTask(tileSet->id(), candidate);
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::taskError);
    KVXMapEngine::instance()->addTask(task);
}

// Deleting the default set means resetting the whole cache, so every set is stopped and marked;
// any other set goes alone. A set stays in the list, marked as being deleted, until the worker
// confirms.
void KVXMapEngineManager::deleteTileSet(KVXCachedTileSet* tileSet)
{
    if (!tileSet) {
        return;
    }
    KVXMapTask* task = nullptr;
    if (tileSet->defaultSet()) {
        _stopAllDownloads();
        for (int i = 0; i < _tileSets->count(); i++) {
            _tileSets->objectAt<KVXCachedTileSet*>(i)->setDeleting(true);
        }
        auto* const reset = new KVXResetTask;
        connect(reset, &KVXResetTask::resetCompleted, this, &KVXMapEngineManager::_resetCompleted);
        task = reset;
    } else {
        // Its tiles must not be saved for an id that no longer names it.
        tileSet->stopDownload();
        tileSet->setDeleting(true);
        auto* const remove = new KVXDeleteTileSetTask(tileSet->id());
        connect(remove, &KVXDeleteTileSetTask::tileSetDeleted, this, &KVXMapEngineManager::_tileSetDeleted);
        task = remove;
    }
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::taskError);
    KVXMapEngine::instance()->addTask(task);
}

void KVXMapEngineManager::_tileSetDeleted(qulonglong setID)
{
    for (int i = 0; i < _tileSets->count(); i++) {
        auto* const set = _tileSets->objectAt<KVXCachedTileSet*>(i);
        if (set->id() == setID) {
            // Taken out of the list before it is deleted, so the view never holds an entry for a
            // dead object. The deletion is deferred because code further up the call chain may
            // still use the set.
            _tileSets->removeAt(i);
            set->deleteLater();
            emit tileSetsChanged();
            // The removed set may have been a selected one.
            emit selectedCountChanged();
            return;
        }
    }
}

void KVXMapEngineManager::_resetCompleted()
{
    // The reset made the tables anew, so the objects in the list no longer match any stored set
    // and are all replaced.
    loadTileSets();
}

void KVXMapEngineManager::_stopAllDownloads()
{
    for (int i = 0; i < _tileSets->count(); i++) {
        _tileSets->objectAt<KVXCachedTileSet*>(i)->stopDownload();
    }
}

// Replaces the list with what the database holds. It calls itself every 100 ms until the cache has
// opened or failed, and only then drops the old sets and asks for new ones. A failed cache goes on
// as well: the refused fetch is what tells the view that the list is unavailable.
void KVXMapEngineManager::loadTileSets()
{
    KVXCacheWorker* const worker = KVXMapEngine::instance()->worker();
    if (!worker->isValid() && !worker->isFailed()) {
        // No map has opened the cache yet. It opens on the worker thread, which refuses tasks
        // until then, so the list follows once the cache is usable (or has failed).
        if (worker->databaseFile().isEmpty()) {
            QGeoTiledMappingManagerEngineKVX::initCacheDatabase();
        }
        QTimer::singleShot(100, this, &KVXMapEngineManager::loadTileSets);
        return;
    }
    if (_tileSets->count()) {
        // A dropped set downloads no further: its successor in the new list takes over.
        const QList<QObject*> dropped = _tileSets->objectList();
        // The pointers were copied first, because after this call the model no longer knows them
        // and the sets could be neither stopped nor deleted.
        _tileSets->clear();
        for (QObject* object : dropped) {
            auto* const set = static_cast<KVXCachedTileSet*>(object);
            set->stopDownload();
            set->deleteLater();
        }
        emit tileSetsChanged();
        emit selectedCountChanged();
    }
    // Cleared before asking, so that a renewed failure is a change again and is signalled.
    assign(this, _tileSetsUnavailable, false, &KVXMapEngineManager::tileSetsUnavailableChanged);
    auto* const task = new KVXFetchTileSetTask;
    connect(task, &KVXFetchTileSetTask::tileSetFetched, this, &KVXMapEngineManager::_tileSetFetched);
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::taskError);
    KVXMapEngine::instance()->addTask(task);
}

// Called once per set, so the list grows one entry at a time and the view is told after each.
void KVXMapEngineManager::_tileSetFetched(KVXCachedTileSet* tileSet)
{
    if (tileSet->type() == QLatin1String("Invalid")) {
        // Only the displayed map type changes; type() keeps its stored value.
        tileSet->setMapTypeStr(QStringLiteral("Various"));
    }
    tileSet->setManager(this);
    _tileSets->append(tileSet);
    emit tileSetsChanged();
}

// Only the default set takes these totals. Its saved figures are those of the whole cache, and its
// total figures count the default set's own tiles. Without a default set in the list nothing
// happens.
void KVXMapEngineManager::_updateTotals(
    uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize)
{
    for (int i = 0; i < _tileSets->count(); i++) {
        auto* const set = _tileSets->objectAt<KVXCachedTileSet*>(i);
        if (set->defaultSet()) {
            set->setSavedTileCount(totaltiles);
            set->setSavedTileSize(totalsize);
            set->setTotalTileCount(defaulttiles);
            set->setTotalTilesSize(defaultsize);
            return;
        }
    }
}

void KVXMapEngineManager::selectAll()
{
    for (int i = 0; i < _tileSets->count(); i++) {
        _tileSets->objectAt<KVXCachedTileSet*>(i)->setSelected(true);
    }
}

void KVXMapEngineManager::selectNone()
{
    for (int i = 0; i < _tileSets->count(); i++) {
        _tileSets->objectAt<KVXCachedTileSet*>(i)->setSelected(false);
    }
}

// Returns false when nothing was started: no path, or no set selected. True means that an outcome
// is or will be reported through the properties, not that the export succeeded.
bool KVXMapEngineManager::exportSets(const QString& path)
{
    setImportAction(ActionNone);
    if (path.isEmpty()) {
        return false;
    }
    QList<KVXCachedTileSet*> sets;
    for (int i = 0; i < _tileSets->count(); i++) {
        auto* const set = _tileSets->objectAt<KVXCachedTileSet*>(i);
        if (set->selected()) {
            sets.append(set);
        }
    }
    if (sets.isEmpty()) {
        return false;
    }
    // A file without tiles is one that import refuses: said now, instead of written.
    const bool anyTiles = std::any_of(
        sets.cbegin(), sets.cend(), [](const KVXCachedTileSet* set) { return set->savedTileCount() > 0; });
    if (!anyTiles) {
        // Goes through the same steps as a real export that failed, but within this call: the
        // reason is in the error message and the action is back at none before the function
        // returns.
        _startAction(ActionExporting);
        _actionError(KVXMapTask::taskExport, QStringLiteral("the selected sets hold no downloaded tiles"));
        _actionCompleted();
        return true;
    }
    _startAction(ActionExporting);
    auto* const task = new KVXExportTileTask(sets, path);
    connect(task, &KVXExportTileTask::actionCompleted, this, &KVXMapEngineManager::_actionCompleted);
    connect(task, &KVXExportTileTask::actionProgress, this, &KVXMapEngineManager::_actionProgressHandler);
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::_actionError);
    if (!KVXMapEngine::instance()->addTask(task)) {
        // Refused at once (no cache): the action ends here, or the view would wait for it.
        _actionCompleted();
    }
    return true;
}

// Returns false only for an empty path. As with exportSets(), true says nothing about success, and
// a refusal is also answered with true.
bool KVXMapEngineManager::importSets(const QString& path)
{
    setImportAction(ActionNone);
    if (path.isEmpty()) {
        return false;
    }
    // A merging import leaves running downloads alone; a replacing one must end them first.
    if (_importReplace) {
        _stopAllDownloads();
    }
    _startAction(ActionImporting);
    auto* const task = new KVXImportTileTask(path, _importReplace);
    connect(task, &KVXImportTileTask::actionCompleted, this, &KVXMapEngineManager::_actionCompleted);
    connect(task, &KVXImportTileTask::actionProgress, this, &KVXMapEngineManager::_actionProgressHandler);
    connect(task, &KVXMapTask::error, this, &KVXMapEngineManager::_actionError);
    if (!KVXMapEngine::instance()->addTask(task)) {
        // Refused at once (no cache), with its reason told: nothing was imported, so the list is not
        // asked for again. That asking would be refused as well, and its error would replace the
        // import's reason.
        _runningAction = ActionNone;
        setImportAction(ActionNone);
    }
    return true;
}

void KVXMapEngineManager::resetAction()
{
    setImportAction(ActionNone);
}

void KVXMapEngineManager::_actionProgressHandler(int percentage)
{
    assign(this, _actionProgress, percentage, &KVXMapEngineManager::actionProgressChanged);
}

void KVXMapEngineManager::_startAction(ImportAction action)
{
    // The last error is forgotten, so the same refusal of the next action is shown again.
    _setErrorMessage(QString());
    _actionFailed = false;
    setImportAction(action);
    _runningAction = action;
}

// Only notes the failure and shows the reason; the action stays running until _actionCompleted()
// arrives. The error has to come first, or the completion would read as done.
void KVXMapEngineManager::_actionError(KVXMapTask::TaskType type, const QString& error)
{
    _actionFailed = true;
    taskError(type, error);
}

void KVXMapEngineManager::_actionCompleted()
{
    // A completion counts once. A second one, or one that comes after the action was already
    // ended, finds nothing running and is dropped.
    if (_importAction == ActionDone || _runningAction == ActionNone) {
        return;
    }
    // Cleared before the signal below goes out, so a receiver that starts the next action from it
    // does not have its new state wiped.
    const ImportAction finished = std::exchange(_runningAction, ActionNone);
    // A refused action has told its reason; it never reads "Done".
    setImportAction(_actionFailed ? ActionNone : ActionDone);
    // Runs after a failed import too, so the list again shows what the database really holds.
    if (finished == ActionImporting) {
        loadTileSets();
    }
}

// The common end of every failed task: builds the text, logs it and puts it in the error message,
// replacing the previous one. Exports and imports come here by way of _actionError(), which also
// marks the action as failed.
void KVXMapEngineManager::taskError(KVXMapTask::TaskType type, const QString& error)
{
    QString task;
    switch (type) {
    case KVXMapTask::taskFetchTileSets:
        task = QStringLiteral("Fetch Tile Set");
        break;
    case KVXMapTask::taskCreateTileSet:
        task = QStringLiteral("Create Tile Set");
        break;
    case KVXMapTask::taskGetTileDownloadList:
        task = QStringLiteral("Get Tile Download List");
        break;
    case KVXMapTask::taskUpdateTileDownloadState:
        task = QStringLiteral("Update Tile Download Status");
        break;
    case KVXMapTask::taskDeleteTileSet:
        task = QStringLiteral("Delete Tile Set");
        break;
    case KVXMapTask::taskReset:
        task = QStringLiteral("Reset Tile Sets");
        break;
    case KVXMapTask::taskExport:
        task = QStringLiteral("Export Tile Sets");
        break;
    // Types without a name of their own, such as a rename, are shown under this general heading.
    default:
        task = QStringLiteral("Database Error");
        break;
    }
    // What the operator carries in or out is a file: its failure reads as a sentence about the file.
    const QString text = type == KVXMapTask::taskImport
        ? tr("The tile set file could not be imported: %1.").arg(plainExchangeReason(error))
        : type == KVXMapTask::taskExport
        ? tr("The tile sets could not be exported: %1.").arg(plainExchangeReason(error))
        : QStringLiteral("Error in task: ") + task + QStringLiteral("\nError description:\n") + error;
    // Without quoting, the line breaks in the text are logged as breaks and not as escapes.
    qCWarning(KVXMapEngineManagerLog).noquote() << "taskError" << text;
    if (type == KVXMapTask::taskFetchTileSets) {
        // The page would otherwise go on saying that the list is loading.
        assign(this, _tileSetsUnavailable, true, &KVXMapEngineManager::tileSetsUnavailableChanged);
    }
    _setErrorMessage(text);
}

// Turns the worker's error into the end of a sentence. The comparisons are with exact texts, so a
// message reworded at its source falls through to the last line and is shown nearly as it stands.
QString KVXMapEngineManager::plainExchangeReason(const QString& error)
{
    static const QLatin1String refusedPrefix("Invalid import database: ");
    if (error.startsWith(refusedPrefix)) {
        // "Invalid import database: no tiles table" becomes "no tiles table", since the sentence
        // around it already says that the import failed.
        return error.mid(refusedPrefix.size());
    }
    if (error == QLatin1String("No unique tiles in imported database")) {
        return tr("every tile in it is already in the cache");
    }
    if (error == QLatin1String("No tile set in database")) {
        return tr("it holds no tile set");
    }
    if (error == QLatin1String("No Cache Database") || error == QLatin1String("Database Not Initialized")) {
        return tr("the tile cache is not open");
    }
    // Has to come before the last line, which reads the first character.
    if (error.isEmpty()) {
        return tr("the reason is unknown");
    }
    // The rest begin with a capital as whole messages; inside the sentence they do not.
    return error.at(0).toLower() + error.mid(1);
}

void KVXMapEngineManager::_setErrorMessage(const QString& text)
{
    assign(this, _errorMessage, text, &KVXMapEngineManager::errorMessageChanged);
}

// Reads from the group that saveSetting() writes to, so the same key finds the same value. A key
// never saved gives the default, and every value comes back as text.
QString KVXMapEngineManager::loadSetting(const QString& key, const QString& defaultValue)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    return settings.value(key, defaultValue).toString();
}

void KVXMapEngineManager::saveSetting(const QString& key, const QString& value)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    settings.setValue(key, value);
}
