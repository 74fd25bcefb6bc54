// Path and polyline queries through the process-wide tile manager against the terrain service
// played by the tests' responder: one PathHeightInfo_t per path and per polyline segment in order,
// a failed segment failing the whole polyline, and the objects deleting themselves after their one
// answer.

#include "TerrainPathQuery.h"
#include "TerrainPolyPathQuery.h"
#include "TerrainTestFixture.h"

#include <QtTest/QtTest>

using namespace TerrainTest;
using PathHeightInfo = TerrainPathQuery::PathHeightInfo_t;

// Sends path and polyline queries over tiles whose cell heights are known and compares the ends of
// each returned profile with the cells the path starts and ends in. The query tests take an unused
// row of tiles, so heights come from the server and not from the cache of an earlier test. Where
// an answer has to be waited for, each signal is added to a list, so a second answer would show up
// in the count. init() puts a new server in place before each test, which resets the request count
// and the failing rows.
class tst_TerrainPathQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pathAnswersOnceAndDeletesItself();
    void polylineAnswersOneEntryPerSegment();
    void failedSegmentFailsThePolyline();
    void polylineOfOneCoordinateFails();
    void metaTypesByName();

private:
    // There is no cleanup(), so the server stays until the next init() or the end of the test
    // object.
    std::unique_ptr<TerrainServer> _server;
};

void tst_TerrainPathQuery::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTerrainPathQueryTest"));
}

void tst_TerrainPathQuery::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The old server must be gone before the new one is built. Its destructor restores the server
    // addresses, and with a plain assignment it would run after the new constructor and undo the
    // redirection.
    _server.reset();
    _server = std::make_unique<TerrainServer>();
}

void tst_TerrainPathQuery::pathAnswersOnceAndDeletesItself()
{
    const int y = freshTileRow();
    const QGeoCoordinate start = cellCentre(firstTileX, y, 0, 0);
    // Start and end lie in the same row of one tile, 9 cells apart, so the last height must be 9
    // metres above the first. With y = 13713 the tile's base is 2000 and the ends are 2000 and
    // 2009.
    const QGeoCoordinate end = cellCentre(firstTileX, y, 0, 9);
    QPointer<TerrainPathQuery> query = new TerrainPathQuery(true);
    QList<std::pair<bool, PathHeightInfo>> answers;
    connect(query, &TerrainPathQuery::terrainDataReceived, this, [&answers](bool success, const PathHeightInfo& info) {
        answers.append({ success, info });
    });
    query->requestHeights(start, end);
    QTRY_COMPARE(answers.count(), 1);
    QVERIFY(answers.first().first);
    const PathHeightInfo& info = answers.first().second;
    QCOMPARE(info.heights.first(), double(heightAt(firstTileX, y, 0, 0)));
    QCOMPARE(info.heights.last(), double(heightAt(firstTileX, y, 0, 9)));
    // The path is about 680 m long, so steps of at most 30 mean that points between the two ends
    // were sampled as well.
    QVERIFY(info.distanceBetween > 0 && info.distanceBetween <= 30);
    QVERIFY(info.finalDistanceBetween > 0 && info.finalDistanceBetween <= 30);
    QTRY_VERIFY(query.isNull());
    // Counted again after the event loop has run until the deletion, so a late second answer would
    // be noticed.
    QCOMPARE(answers.count(), 1);
}

void tst_TerrainPathQuery::polylineAnswersOneEntryPerSegment()
{
    const int y = freshTileRow();
    // Three coordinates make two segments: the first crosses into the neighbouring tile, the
    // second runs north inside it.
    const QList<QGeoCoordinate> polyline { cellCentre(firstTileX, y, 1, 1), cellCentre(firstTileX + 1, y, 1, 1),
        cellCentre(firstTileX + 1, y, 8, 1) };
    QPointer<TerrainPolyPathQuery> query = new TerrainPolyPathQuery(true);
    QList<std::pair<bool, QList<PathHeightInfo>>> answers;
    connect(query, &TerrainPolyPathQuery::terrainDataReceived, this,
        [&answers](bool success, const QList<PathHeightInfo>& infos) {
            answers.append({ success, infos });
        });
    query->requestHeights(polyline);
    QTRY_COMPARE(answers.count(), 1);
    QVERIFY(answers.first().first);
    const QList<PathHeightInfo>& infos = answers.first().second;
    QCOMPARE(infos.count(), 2);
    // The end of segment 0 and the start of segment 1 are the same cell. Checking both ends of
    // both entries also proves their order, since swapped entries would not match.
    QCOMPARE(infos.at(0).heights.first(), double(heightAt(firstTileX, y, 1, 1)));
    QCOMPARE(infos.at(0).heights.last(), double(heightAt(firstTileX + 1, y, 1, 1)));
    QCOMPARE(infos.at(1).heights.first(), double(heightAt(firstTileX + 1, y, 1, 1)));
    QCOMPARE(infos.at(1).heights.last(), double(heightAt(firstTileX + 1, y, 8, 1)));
    QTRY_VERIFY(query.isNull());
    QCOMPARE(answers.count(), 1);
}

void tst_TerrainPathQuery::failedSegmentFailsThePolyline()
{
    const int y = freshTileRow();
    // freshTileRow() moves on by 3 rows per call, so y + 1 is unused too and no later test gets
    // the row that fails here.
    _server->failingRows << y + 1;
    const QList<QGeoCoordinate> polyline { cellCentre(firstTileX, y, 1, 1), cellCentre(firstTileX, y, 1, 8),
        cellCentre(firstTileX, y + 1, 1, 8) };
    QPointer<TerrainPolyPathQuery> query = new TerrainPolyPathQuery(true);
    QList<std::pair<bool, QList<PathHeightInfo>>> answers;
    connect(query, &TerrainPolyPathQuery::terrainDataReceived, this,
        [&answers](bool success, const QList<PathHeightInfo>& infos) {
            answers.append({ success, infos });
        });
    // Expected warnings must be announced, as init() makes any other warning fail the test. Each
    // call covers one message, and the test also fails if that message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Server Error")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Elevation tile fetching returned error:")));
    query->requestHeights(polyline);
    QTRY_COMPARE(answers.count(), 1);
    QVERIFY(!answers.first().first);
    // The first segment could be answered, but its heights are not passed on once the second has
    // failed.
    QVERIFY(answers.first().second.isEmpty());
    QTRY_VERIFY(query.isNull());
    // One request for each of the two tiles, so the failed one is not asked for again.
    QCOMPARE(_server->carpetRequests(), 2);
}

void tst_TerrainPathQuery::polylineOfOneCoordinateFails()
{
    QPointer<TerrainPolyPathQuery> query = new TerrainPolyPathQuery(true);
    QSignalSpy spy(query.data(), &TerrainPolyPathQuery::terrainDataReceived);
    query->requestHeights({ cellCentre(firstTileX, freshTileRow()) });
    // Checked without waiting: a line without a segment is refused while requestHeights() is still
    // running. Only the deletion comes later, through the event loop.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!spy.first().first().toBool());
    QTRY_VERIFY(query.isNull());
    QCOMPARE(_server->carpetRequests(), 0);
}

void tst_TerrainPathQuery::metaTypesByName()
{
    // The query lives on the stack, so it must not delete itself.
    TerrainPathQuery query(false);
    // fromName() finds only types registered under exactly this spelling, so the full name is used
    // and not the local alias. The list is a type of its own and needs its own registration.
    QVERIFY(QMetaType::fromName("TerrainPathQuery::PathHeightInfo_t").isValid());
    QVERIFY(QMetaType::fromName("QList<TerrainPathQuery::PathHeightInfo_t>").isValid());
    PathHeightInfo info;
    info.heights = { 1, 2 };
    QCOMPARE(QVariant::fromValue(info).value<PathHeightInfo>().heights, info.heights);
}

QTEST_MAIN(tst_TerrainPathQuery)
#include "tst_TerrainPathQuery.moc"
