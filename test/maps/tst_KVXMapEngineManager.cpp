// The offline map manager on the real cache: names (unique, rename, find), the estimate over a zoom
// range with its elevation tiles, creating a map set and its elevation set, the tile limit, delete
// and the default set's reset, the list order, task error texts, the provider lists and settings.

#include "KVXMapEngineManager.h"
#include "QmlObjectListModel.h"
#include "TileSetTestFixture.h"

#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

const QString google = QStringLiteral("Google Street Map");

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so a row starts with a
// reset cache, a new responder and a new manager. The map engine is the process-wide instance set
// up once in initTestCase(), and its database work is asynchronous: tests wait on the manager's
// list or call sync() before they look at stored data.
class tst_KVXMapEngineManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uniqueName();
    void rename_data();
    void rename();
    void findNameIsExact();
    void estimate_data();
    void estimate();
    void startDownloadMakesSets_data();
    void startDownloadMakesSets();
    void startDownloadRefusesTooManyTiles();
    void takenNameOfTheSetOrItsElevation_data();
    void takenNameOfTheSetOrItsElevation();
    void deleteSetAndDefaultSet();
    void resetStopsDownloads();
    void replacingImportStopsDownloads();
    void taskErrorTexts_data();
    void taskErrorTexts();
    void exchangeErrorTexts_data();
    void exchangeErrorTexts();
    void exportOfSetsWithoutTilesRefused();
    void providerLists();
    void exportNeedsSelection();
    void settingsInTheirGroup();

private:
    // The manager with the stored sets loaded.
    bool _load(const QStringList& names = {})
    {
        // The names must be the only sets in the cache besides the default one, because the wait
        // below compares a bare count: two names wait for a list of 3. With no names it waits for
        // the default set alone. False means the list did not reach that size within 10 seconds.
        for (const QString& name : names) {
            // Only the stored set matters here. The object createSet() hands back is the caller's
            // to delete, and the manager builds its own from the database.
            delete createSet(areaRecord(name, google, 15, 0, 0, 0, 0));
        }
        _manager->loadTileSets();
        return QTest::qWaitFor([this, &names] { return _manager->tileSets()->count() == names.size() + 1; }, 10000);
    }
    // Finds a set by exact name, or gives nullptr. The pointer is the list's own object, so it
    // must not be used after a reload or reset has replaced the list; look the set up again or
    // hold it in a QPointer.
    KVXCachedTileSet* _set(const QString& name)
    {
        for (QObject* object : _manager->tileSets()->objectList()) {
            // The cast is unchecked and relies on the list holding nothing but tile sets.
            auto* const set = static_cast<KVXCachedTileSet*>(object);
            if (set->name() == name) {
                return set;
            }
        }
        return nullptr;
    }
    // Names come in list order, so comparing the result with an expected list checks the sorting
    // as well as the content.
    QStringList _names()
    {
        QStringList names;
        for (QObject* object : _manager->tileSets()->objectList()) {
            names << static_cast<KVXCachedTileSet*>(object)->name();
        }
        return names;
    }

    // cleanup() resets both in a fixed order, the manager first. Left to member destruction, the
    // order would be reversed and the server would go first.
    std::unique_ptr<KVXMapEngineManager> _manager;
    std::unique_ptr<TestHttpServer> _server;
};

void tst_KVXMapEngineManager::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoMapEngineManagerTest"));
    // A failure here keeps QtTest from running the other tests, which could do nothing without the
    // engine.
    QVERIFY(initMapEngine());
}

// A warning fails the test unless its text begins with one of the prefixes listed in the negative
// lookahead.
void tst_KVXMapEngineManager::init()
{
    // Downloads started here fail against the responder; their warnings are not the subject.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!(_networkReply|taskError|startDownload|Map Cache)).")));
    // The engine outlives the single test, so sets and tiles left by the previous one have to go
    // before a manager loads them.
    QVERIFY(resetCache());
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    pointServersAt(*_server);
    // Built last, so that requests it causes already go to the responder.
    _manager = std::make_unique<KVXMapEngineManager>();
}

void tst_KVXMapEngineManager::cleanup()
{
    // The manager goes while the responder still runs and the servers still point at it, since its
    // sets may have replies under way.
    _manager.reset();
    restoreServers();
    _server.reset();
}

void tst_KVXMapEngineManager::uniqueName()
{
    QVERIFY(_load());
    QCOMPARE(_manager->getUniqueName(), QStringLiteral("Tile Set 001"));
    // With 001 and 003 taken the proposal is 002: the lowest free number, not the one after the
    // highest.
    QVERIFY(_load({ QStringLiteral("Tile Set 001"), QStringLiteral("Tile Set 003") }));
    QCOMPARE(_manager->getUniqueName(), QStringLiteral("Tile Set 002"));
    // The elevation set of a deleted map set keeps its name: the proposal passes over it, or the
    // download under that name could not make its elevation set.
    _manager->deleteTileSet(_set(QStringLiteral("Tile Set 001")));
    // Deleting is answered later by the engine. The set has to be gone from the list before the
    // case is built, or its own name would still block 001 and the elevation set would prove
    // nothing.
    QVERIFY(QTest::qWaitFor([this] { return !_set(QStringLiteral("Tile Set 001")); }, 10000));
    delete createSet(areaRecord(QStringLiteral("Tile Set 001 Elevation"), QStringLiteral("Copernicus"), 1, 0, 0, 0, 0));
    // _load() does not fit here: given one name it would wait for 2 sets, while the cache now
    // holds 3.
    _manager->loadTileSets();
    QVERIFY(QTest::qWaitFor([this] { return _names().contains(QStringLiteral("Tile Set 001 Elevation")); }, 10000));
    // 001 itself is free again, but "Tile Set 001 Elevation" is not, so the answer moves on to
    // 002, which is free in both forms.
    QCOMPARE(_manager->getUniqueName(), QStringLiteral("Tile Set 002"));
}

void tst_KVXMapEngineManager::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result");
    QTest::newRow("to a taken name") << "Andes"
                                     << "Alps"
                                     << "Alps (1)";
    // The set being renamed is not left out of the search for taken names, so renaming it to its
    // present name also adds a suffix.
    QTest::newRow("to its own name") << "Andes"
                                     << "Andes"
                                     << "Andes (1)";
    QTest::newRow("to a free name") << "Andes"
                                    << "Ural"
                                    << "Ural";
}

void tst_KVXMapEngineManager::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, result);
    QVERIFY(_load({ QStringLiteral("Alps"), QStringLiteral("Andes") }));
    KVXCachedTileSet* const set = _set(from);
    QSignalSpy nameChanged(set, &KVXCachedTileSet::nameChanged);
    _manager->renameTileSet(set, to);
    // The new name is there as soon as the call returns, without waiting for the database.
    QCOMPARE(set->name(), result);
    // One signal even when a suffix is added: the refused name is never announced on the way.
    QCOMPARE(nameChanged.count(), 1);
    // Stored under that name too.
    _manager->loadTileSets();
    // Three sets are the default one, "Alps" and the renamed one.
    QVERIFY(QTest::qWaitFor([this, &result] { return _names().size() == 3 && _names().contains(result); }, 10000));
}

// The comparison respects case and spaces, so "alps" and "Alps " count as free names beside
// "Alps".
void tst_KVXMapEngineManager::findNameIsExact()
{
    QVERIFY(_load({ QStringLiteral("Alps") }));
    QVERIFY(_manager->findName(QStringLiteral("Alps")));
    QVERIFY(!_manager->findName(QStringLiteral("alps")));
    QVERIFY(!_manager->findName(QStringLiteral("Alps ")));
}

void tst_KVXMapEngineManager::estimate_data()
{
    QTest::addColumn<bool>("elevation");
    QTest::newRow("with elevation") << true;
    QTest::newRow("map tiles alone") << false;
}

void tst_KVXMapEngineManager::estimate()
{
    QFETCH(bool, elevation);
    _manager->setFetchElevation(elevation);
    // The spy is attached after the elevation option is set, so only signals of the view update
    // are counted.
    QSignalSpy countChanged(_manager.get(), &KVXMapEngineManager::tileCountChanged);
    // The first corner is the north-west one and the second the south-east one, hence lat0 is
    // greater than lat1.
    const double lon0 = 7.0, lat0 = 46.0, lon1 = 7.1, lat1 = 45.9;
    _manager->updateForCurrentView(lon0, lat0, lon1, lat1, 13, 15, google);
    // A range of three zoom levels gives one signal, not one for each level.
    QCOMPARE(countChanged.count(), 1);
    qint64 mapTiles = 0;
    qint64 mapSize = 0;
    // Both ends of the zoom range count: the expected sum covers 13, 14 and 15.
    for (int z = 13; z <= 15; z++) {
        mapTiles += UrlFactory::tileSetForArea(z, lon0, lat0, lon1, lat1, google).tileCount;
        mapSize += UrlFactory::tileSetForArea(z, lon0, lat0, lon1, lat1, google).tileSize;
    }
    // Elevation tiles are added once, taken at zoom 1, however many map zoom levels are chosen.
    const KVXTileSet terrain = UrlFactory::tileSetForArea(1, lon0, lat0, lon1, lat1, QStringLiteral("Copernicus"));
    // Were this zero, the rows with and without elevation would expect the same count and could
    // not tell the option's effect.
    QVERIFY(terrain.tileCount > 0);
    QCOMPARE(_manager->tileCount(), quint64(mapTiles + (elevation ? terrain.tileCount : 0)));
    QCOMPARE(_manager->tileSize(), quint64(mapSize + (elevation ? terrain.tileSize : 0)));
    QCOMPARE(_manager->tileCountStr(), KVXAppServices::localizedNumber(_manager->tileCount()));
}

void tst_KVXMapEngineManager::startDownloadMakesSets_data()
{
    QTest::addColumn<QString>("mapType");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("map type") << "Bing Satellite" << QStringList { "Default Tile Set", "Alps", "Alps Elevation" };
    // An elevation type is itself the elevation data, so no second set comes with it.
    QTest::newRow("elevation type") << "Copernicus" << QStringList { "Default Tile Set", "Alps" };
}

void tst_KVXMapEngineManager::startDownloadMakesSets()
{
    QFETCH(QString, mapType);
    QFETCH(QStringList, names);
    QVERIFY(_load());
    // startDownload() gets only a name and a map type; area and zoom range come from this last
    // view update. The elevation option stays as the new manager has it, and the map type row
    // needs it to be on.
    _manager->updateForCurrentView(7.0, 46.0, 7.01, 45.99, 12, 12, mapType);
    QVERIFY(_manager->tileCount() > 0);
    _manager->startDownload(QStringLiteral("Alps"), mapType);
    QVERIFY(QTest::qWaitFor([this, &names] { return _manager->tileSets()->count() == names.size(); }, 10000));
    QCOMPARE(_names(), names);
    KVXCachedTileSet* const set = _set(QStringLiteral("Alps"));
    QCOMPARE(set->mapTypeStr(), mapType);
    QCOMPARE(set->minZoom(), 12);
    QCOMPARE(set->maxZoom(), 12);
    if (names.size() == 3) {
        KVXCachedTileSet* const elevation = _set(QStringLiteral("Alps Elevation"));
        QCOMPARE(elevation->type(), QStringLiteral("Copernicus"));
        // The elevation set is stored with zoom 1 at both ends, regardless of the map set's zoom
        // 12.
        QCOMPARE(elevation->minZoom(), 1);
        QCOMPARE(elevation->maxZoom(), 1);
    }
    // Each set started its download at once (against the responder, which has no tiles).
    QTRY_VERIFY(!_server->requests().isEmpty());
    // Failed tiles must let the download come to an end. The wait for a first request comes before
    // this, as a set that has not started yet would pass as well.
    QTRY_VERIFY(!set->downloading());
}

void tst_KVXMapEngineManager::startDownloadRefusesTooManyTiles()
{
    QVERIFY(_load());
    // Without elevation the count below is that of the map tiles alone.
    _manager->setFetchElevation(false);
    // Two degrees each way at zoom 16 make about 364 columns by 524 rows, some 190,000 tiles.
    _manager->updateForCurrentView(6.0, 47.0, 8.0, 45.0, 16, 16, google);
    QVERIFY(_manager->tileCount() > KVXMapEngineManager::maxTilesForDownload());
    QSignalSpy error(_manager.get(), &KVXMapEngineManager::errorMessageChanged);
    _manager->startDownload(QStringLiteral("Alps"), google);
    QCOMPARE(error.count(), 1);
    QVERIFY(_manager->errorMessage().startsWith(QStringLiteral("Too many tiles")));
    // Lets the engine finish its queue first, so that a set created despite the refusal would show
    // up in the next check, where only the default set may remain.
    sync(*KVXMapEngine::instance());
    QCOMPARE(fetchSets().size(), 1);
}

void tst_KVXMapEngineManager::takenNameOfTheSetOrItsElevation_data()
{
    // "existing" is stored beforehand, "taken" is the name expected to stand in the way of "Alps"
    // (empty when none does), and "names" is the final list.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("mapType");
    QTest::addColumn<bool>("elevation");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("its own name") << "Alps"
                                  << "Bing Satellite" << true << "Alps" << QStringList { "Default Tile Set", "Alps" };
    QTest::newRow("its elevation set's name")
        << "Alps Elevation"
        << "Bing Satellite" << true << "Alps Elevation" << QStringList { "Default Tile Set", "Alps Elevation" };
    // With the elevation option off only "Alps" itself is needed, so an unrelated "Alps Elevation"
    // is no obstacle.
    QTest::newRow("no elevation set comes along")
        << "Alps Elevation"
        << "Bing Satellite" << false << "" << QStringList { "Default Tile Set", "Alps", "Alps Elevation" };
    // The option is on, yet an elevation map type makes no companion set, so the name is again no
    // obstacle.
    QTest::newRow("an elevation map type")
        << "Alps Elevation"
        << "Copernicus" << true << "" << QStringList { "Default Tile Set", "Alps", "Alps Elevation" };
}

void tst_KVXMapEngineManager::takenNameOfTheSetOrItsElevation()
{
    QFETCH(QString, existing);
    QFETCH(QString, mapType);
    QFETCH(bool, elevation);
    QFETCH(QString, taken);
    QFETCH(QStringList, names);
    QVERIFY(_load({ existing }));
    _manager->setFetchElevation(elevation);
    // The result is the name that collides, not the one asked for: "Alps Elevation" may come back
    // for "Alps". An empty result means free, and a null QString compares equal to an empty one.
    QCOMPARE(_manager->takenName(QStringLiteral("Alps"), mapType), taken);
    QCOMPARE(_manager->takenName(QStringLiteral("Ural"), mapType), QString());

    // A taken name makes no set at all, instead of the map set without its elevation set and the
    // database's refusal.
    _manager->updateForCurrentView(7.0, 46.0, 7.01, 45.99, 12, 12, mapType);
    _manager->startDownload(QStringLiteral("Alps"), mapType);
    if (!taken.isEmpty()) {
        QCOMPARE(_manager->errorMessage(), QStringLiteral("A tile set named \"%1\" exists already.").arg(taken));
    }
    // The creation tasks must be finished before the reload, or the list could be read without the
    // new set.
    sync(*KVXMapEngine::instance());
    _manager->loadTileSets();
    QVERIFY(QTest::qWaitFor([this, &names] { return _names().size() == names.size(); }, 10000));
    sync(*KVXMapEngine::instance());
    QCOMPARE(_names(), names);
    if (taken.isEmpty()) {
        // An accepted name leaves no error behind, neither the refusal nor one from the database.
        QCOMPARE(_manager->errorMessage(), QString());
    }
}

void tst_KVXMapEngineManager::deleteSetAndDefaultSet()
{
    // Stored as b, a and listed as a, b: the default set stands first and the others follow by
    // name.
    QVERIFY(_load({ QStringLiteral("b"), QStringLiteral("a") }));
    QCOMPARE(_names(), (QStringList { QStringLiteral("Default Tile Set"), QStringLiteral("a"), QStringLiteral("b") }));
    QSignalSpy changed(_manager.get(), &KVXMapEngineManager::tileSetsChanged);
    _manager->deleteTileSet(_set(QStringLiteral("a")));
    // The flag is set at once, while the set stays in the list until the engine has answered.
    QVERIFY(_set(QStringLiteral("a"))->deleting());
    QTRY_COMPARE(_names(), (QStringList { QStringLiteral("Default Tile Set"), QStringLiteral("b") }));

    // The default set's delete empties the whole cache and reloads the list.
    KVXCachedTileSet* const b = _set(QStringLiteral("b"));
    _manager->deleteTileSet(_manager->tileSets()->objectAt<KVXCachedTileSet*>(0));
    // Deleting the default set marks the other sets too. This must be checked before the event
    // loop runs again, because the reload ends the life of b.
    QVERIFY(b->deleting());
    QVERIFY(_manager->tileSets()->objectAt<KVXCachedTileSet*>(0)->deleting());
    QTRY_COMPARE(_names(), QStringList { QStringLiteral("Default Tile Set") });
    // Looked up anew after the reload: the default set survives its own delete and is usable
    // again.
    QVERIFY(!_manager->tileSets()->objectAt<KVXCachedTileSet*>(0)->deleting());
}

void tst_KVXMapEngineManager::resetStopsDownloads()
{
    QVERIFY(_load());
    _manager->setFetchElevation(false);
    // The responder takes requests but keeps back its answers, which freezes the download with
    // replies in flight.
    _server->setHolding(true);
    _server->setFallbackResponse({ 200, QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(100, 'x') });
    _manager->updateForCurrentView(7.0, 46.0, 7.05, 45.95, 14, 14, google);
    _manager->startDownload(QStringLiteral("Alps"), google);
    // The area has to yield at least maxInFlight tiles for this count to be reached. From here on
    // the set has its full number of requests open.
    QTRY_COMPARE(_server->held(), KVXCachedTileSet::maxInFlight);
    // The reset drops this object while the test still holds it; a QPointer turns null instead of
    // dangling.
    QPointer<KVXCachedTileSet> set = _set(QStringLiteral("Alps"));
    QVERIFY(set && set->downloading());

    // The reset must not meet tiles saved for an id that a new set may take.
    _manager->deleteTileSet(_manager->tileSets()->objectAt<KVXCachedTileSet*>(0));
    // Checked without returning to the event loop: the download is stopped within the
    // deleteTileSet() call, not when the reset is answered.
    QVERIFY(!set->downloading());
    QCOMPARE(set->repliesInFlight(), 0);
    QTRY_COMPARE(_names(), QStringList { QStringLiteral("Default Tile Set") });
    // Lets the late answers out only after the reset is done. Whatever still arrives must not be
    // saved.
    while (_server->releaseOne()) { }
    sync(*KVXMapEngine::instance());
    QCoreApplication::processEvents();
    QVERIFY(fetch(*KVXMapEngine::instance(), UrlFactory::tileHash(google, 0, 0, 0)).error.size() > 0);
    TestDatabase db(cachePath());
    // Neither a tile nor an entry of a download list may be left, since a later set could get the
    // same id and inherit them.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 0);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")).toInt(), 0);
}

void tst_KVXMapEngineManager::replacingImportStopsDownloads()
{
    QVERIFY(_load());
    _manager->setFetchElevation(false);
    _server->setHolding(true);
    _server->setFallbackResponse({ 200, QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(100, 'x') });
    _manager->updateForCurrentView(7.0, 46.0, 7.05, 45.95, 14, 14, google);
    _manager->startDownload(QStringLiteral("Alps"), google);
    QTRY_COMPARE(_server->held(), KVXCachedTileSet::maxInFlight);
    QPointer<KVXCachedTileSet> set = _set(QStringLiteral("Alps"));
    QVERIFY(set && set->downloading());

    // The import that replaces the cache drops every set: none may go on saving tiles under its id.
    QTemporaryDir dir;
    _manager->setImportReplace(true);
    // The file does not exist, yet the call returns true: that only says the import was started.
    // The downloads are stopped at that moment, before the outcome is known.
    QVERIFY(_manager->importSets(dir.filePath(QStringLiteral("none.kvxtiledb"))));
    // Still the same object, as no event has been handled since the call; that makes the two
    // checks below meaningful.
    QVERIFY(set);
    QVERIFY(!set->downloading());
    QCOMPARE(set->repliesInFlight(), 0);
    // Either outcome will do. The wait keeps a running import from reaching into the next test.
    QTRY_VERIFY(_manager->importAction() != KVXMapEngineManager::ActionImporting);
    while (_server->releaseOne()) { }
}

void tst_KVXMapEngineManager::taskErrorTexts_data()
{
    // The enum travels as int and is cast back in the test, so it needs no metatype of its own.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("fetch") << int(KVXMapTask::taskFetchTileSets) << "Fetch Tile Set";
    QTest::newRow("create") << int(KVXMapTask::taskCreateTileSet) << "Create Tile Set";
    QTest::newRow("list") << int(KVXMapTask::taskGetTileDownloadList) << "Get Tile Download List";
    QTest::newRow("state") << int(KVXMapTask::taskUpdateTileDownloadState) << "Update Tile Download Status";
    QTest::newRow("delete") << int(KVXMapTask::taskDeleteTileSet) << "Delete Tile Set";
    QTest::newRow("reset") << int(KVXMapTask::taskReset) << "Reset Tile Sets";
    // A rename has no title of its own and falls back to the general one.
    QTest::newRow("rename") << int(KVXMapTask::taskRenameTileSet) << "Database Error";
}

void tst_KVXMapEngineManager::exchangeErrorTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    const int import = int(KVXMapTask::taskImport);
    const int exportTask = int(KVXMapTask::taskExport);
    // The leading "Invalid import database: " is dropped and the rest becomes the reason after the
    // colon.
    QTest::newRow("not a tile database") << import << "Invalid import database: it is not a tile database"
                                         << "The tile set file could not be imported: it is not a tile database.";
    // This text is not passed on; it is replaced by a sentence that says what it means for the
    // user.
    QTest::newRow("nothing new")
        << import << "No unique tiles in imported database"
        << "The tile set file could not be imported: every tile in it is already in the cache.";
    QTest::newRow("no cache") << import << "Database Not Initialized"
                              << "The tile set file could not be imported: the tile cache is not open.";
    // The engine's own text is kept, with its first letter made small because it continues the
    // sentence.
    QTest::newRow("export into the cache") << exportTask << "Cannot export into the tile cache itself"
                                           << "The tile sets could not be exported: cannot export into the tile cache "
                                              "itself.";
}

void tst_KVXMapEngineManager::exchangeErrorTexts()
{
    QFETCH(int, type);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    // Called directly with the engine's wording, so no import or export has to run. Both types use
    // a plain sentence instead of the "Error in task" form.
    _manager->taskError(KVXMapTask::TaskType(type), error);
    QCOMPARE(_manager->errorMessage(), shown);
}

void tst_KVXMapEngineManager::exportOfSetsWithoutTilesRefused()
{
    // The set is only stored, never downloaded, so it has no tiles to export.
    QVERIFY(_load({ QStringLiteral("Alps") }));
    _set(QStringLiteral("Alps"))->setSelected(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alps.kvxtiledb"));
    // Has to be registered before the call. It also demands the warning: the test fails if it does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^taskError")));
    // True although nothing is exported. The refusal shows in the error message and in the action
    // being back at none, both already in place when the call returns.
    QVERIFY(_manager->exportSets(path));
    QCOMPARE(_manager->errorMessage(),
        QStringLiteral("The tile sets could not be exported: the selected sets hold no downloaded tiles."));
    QCOMPARE(_manager->importAction(), KVXMapEngineManager::ActionNone);
    // An export queued in spite of the refusal would have written its file by now.
    sync(*KVXMapEngine::instance());
    QVERIFY(!QFile::exists(path));
}

void tst_KVXMapEngineManager::taskErrorTexts()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QSignalSpy changed(_manager.get(), &KVXMapEngineManager::errorMessageChanged);
    _manager->taskError(KVXMapTask::TaskType(type), QStringLiteral("it broke"));
    QCOMPARE(_manager->errorMessage(),
        QStringLiteral("Error in task: ") + name + QStringLiteral("\nError description:\nit broke"));
    // The same text again is no news.
    _manager->taskError(KVXMapTask::TaskType(type), QStringLiteral("it broke"));
    // The signal follows a change of the text, not each reported error: two equal errors give one
    // signal.
    QCOMPARE(changed.count(), 1);
}

void tst_KVXMapEngineManager::providerLists()
{
    const QStringList types { QStringLiteral("Bing Road"), QStringLiteral("Bing Satellite"),
        QStringLiteral("Google Street Map"), QStringLiteral("Copernicus") };
    // The family is the first word of a type. "Bing Road" and "Bing Satellite" give one "Bing",
    // families keep the order of first appearance, and "Copernicus", having no second word, is its
    // own family.
    QCOMPARE(KVXMapEngineManager::providerFamilies(types),
        (QStringList { QStringLiteral("Bing"), QStringLiteral("Google"), QStringLiteral("Copernicus") }));
    // The family name and the space are cut off: "Bing Road" becomes "Road".
    QCOMPARE(KVXMapEngineManager::typesOfFamily(types, QStringLiteral("Bing")),
        (QStringList { QStringLiteral("Road"), QStringLiteral("Satellite") }));
    QVERIFY(_manager->mapProviderList().contains(QStringLiteral("Copernicus")));
    QCOMPARE(_manager->mapTypeList(QStringLiteral("Bing")),
        (QStringList { QStringLiteral("Road"), QStringLiteral("Satellite"), QStringLiteral("Hybrid") }));
}

void tst_KVXMapEngineManager::exportNeedsSelection()
{
    QVERIFY(_load({ QStringLiteral("Alps") }));
    // The path is given, so it is the lack of a selected set that is refused. The action must stay
    // at none, or the manager would seem to be busy.
    QVERIFY(!_manager->exportSets(QStringLiteral("/tmp/never.db")));
    QCOMPARE(_manager->importAction(), KVXMapEngineManager::ActionNone);
    QVERIFY(!_manager->importSets(QString()));
    QSignalSpy selected(_manager.get(), &KVXMapEngineManager::selectedCountChanged);
    _manager->selectAll();
    QCOMPARE(_manager->selectedCount(), 2);
    _manager->selectNone();
    QCOMPARE(_manager->selectedCount(), 0);
    // One signal for each set that changes: two sets selected and then deselected make 4.
    QCOMPARE(selected.count(), 4);
    QVERIFY(!_manager->exportSets(QString()));
}

void tst_KVXMapEngineManager::settingsInTheirGroup()
{
    // Nothing is stored under the key yet, so the caller's default comes back.
    QCOMPARE(_manager->loadSetting(QStringLiteral("lastMapType"), QStringLiteral("none")), QStringLiteral("none"));
    _manager->saveSetting(QStringLiteral("lastMapType"), QStringLiteral("Bing Satellite"));
    // Read through plain QSettings to pin the group: a changed group name would lose values that
    // users have already stored.
    QCOMPARE(
        QSettings().value(QStringLiteral("KVXOfflineMap/lastMapType")).toString(), QStringLiteral("Bing Satellite"));
    // A stored value takes precedence over the default passed in.
    QCOMPARE(_manager->loadSetting(QStringLiteral("lastMapType"), QString()), QStringLiteral("Bing Satellite"));
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_KVXMapEngineManager)
#include "tst_KVXMapEngineManager.moc"
