// The terrain tile manager before the tile cache has opened and without a network: the tile reply
// then fails inside its constructor. Every request must still be answered (a failure), the manager
// must take the next request, and once the cache and the network are there the heights come.
// A process of its own: the other terrain tests open the cache at start.

#include "TerrainAtCoordinateQuery.h"
#include "TerrainOfflineQuery.h"
#include "TerrainTestFixture.h"
#include "TerrainTileManager.h"

#include <QtTest/QtTest>

using namespace TerrainTest;

class tst_TerrainTileManagerNoCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestsEndWithoutCacheOrNetwork();
    void batchedQueriesEndWithoutCacheOrNetwork();
    void heightsComeOnceCacheAndNetworkAreUp();

private:
    bool _online = false;
};

namespace {

struct Answers {
    QList<bool> successes;
};

void record(TerrainQueryInterface& backEnd, Answers& answers)
{
    QObject::connect(&backEnd, &TerrainQueryInterface::coordinateHeightsReceived, &backEnd,
        [&answers](bool success, const QList<double>&) { answers.successes << success; });
    QObject::connect(&backEnd, &TerrainQueryInterface::pathHeightsReceived, &backEnd,
        [&answers](bool success, double, double, const QList<double>&) { answers.successes << success; });
}

} // namespace

void tst_TerrainTileManagerNoCache::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoTerrainTileManagerNoCacheTest"));
    KVXDeviceInfo::setInternetAvailableProvider([this] { return _online; });
    QVERIFY(!KVXMapEngine::instance()->worker()->isValid());
}

void tst_TerrainTileManagerNoCache::requestsEndWithoutCacheOrNetwork()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    TerrainOfflineQuery first;
    TerrainOfflineQuery second;
    TerrainOfflineQuery path;
    Answers firstAnswers;
    Answers secondAnswers;
    Answers pathAnswers;
    record(first, firstAnswers);
    record(second, secondAnswers);
    record(path, pathAnswers);

    manager.addCoordinateQuery(&first, { cellCentre(firstTileX, y) });
    // Asked while the first tile's failure is still on its way: waits for it and fails with it.
    manager.addCoordinateQuery(&second, { cellCentre(firstTileX + 1, y) });
    QTRY_COMPARE(firstAnswers.successes, QList<bool>({ false }));
    QTRY_COMPARE(secondAnswers.successes, QList<bool>({ false }));

    // The manager is free again: a later request starts its own download and ends too.
    const QGeoCoordinate start = cellCentre(firstTileX, y + 1);
    manager.addPathQuery(&path, start, start.atDistanceAndAzimuth(100, 0));
    QTRY_COMPARE(pathAnswers.successes, QList<bool>({ false }));

    QList<double> heights;
    bool error = false;
    QVERIFY(!manager.getAltitudesForCoordinates({ cellCentre(firstTileX, y) }, heights, error));
}

void tst_TerrainTileManagerNoCache::batchedQueriesEndWithoutCacheOrNetwork()
{
    const int y = freshTileRow();
    // Through the process-wide batch manager and tile manager, as the plan view asks.
    for (int round = 0; round < 2; round++) {
        auto* const query = new TerrainAtCoordinateQuery(true);
        QSignalSpy answered(query, &TerrainAtCoordinateQuery::terrainDataReceived);
        query->requestHeights({ cellCentre(firstTileX, y + round) });
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toBool(), false);
    }
}

void tst_TerrainTileManagerNoCache::heightsComeOnceCacheAndNetworkAreUp()
{
    TerrainServer server;
    _online = true;
    QVERIFY(MapsTest::initDatabase(
        *KVXMapEngine::instance(), MapsTest::mapViewProcess().cacheDir.filePath(QStringLiteral("kvxMapCache.db"))));
    const int y = freshTileRow();
    TerrainTileManager manager;
    TerrainOfflineQuery backEnd;
    QList<double> received;
    bool succeeded = false;
    connect(&backEnd, &TerrainQueryInterface::coordinateHeightsReceived, this,
        [&](bool success, const QList<double>& heights) {
            succeeded = success;
            received = heights;
        });
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y, 2, 3) });
    QTRY_COMPARE(received, QList<double>({ double(heightAt(firstTileX, y, 2, 3)) }));
    QVERIFY(succeeded);
}

QTEST_MAIN(tst_TerrainTileManagerNoCache)
#include "tst_TerrainTileManagerNoCache.moc"
