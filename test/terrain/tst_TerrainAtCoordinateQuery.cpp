// Coordinate queries and their batching: batches of a little over 50 coordinates, one outstanding at
// a time, each query answered with exactly its own slice, queries deleted while queued or after
// sending, failed and short batch answers, and the whole road through the process-wide managers
// to the terrain service played by the tests' responder.

#include "TerrainAtCoordinateBatchManager.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainQueryInterface.h"
#include "TerrainTestFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

using namespace TerrainTest;

namespace {

// Checks how coordinate queries are gathered into batches and how the answer to a batch is shared
// out again. The batching tests queue queries on a manager whose back end only records, wait for a
// batch to show up, and call answer() by hand, so the test decides how long a batch stays
// outstanding. What a query signals is stored in _answers under the index given to _query(), and
// the test reads it there. The last two tests leave this manager aside and ask through the query
// class itself, down to a local terrain server.
constexpr int testBatchIntervalMs = 40;

// A back end that records each batch and answers when the test says: the height of a coordinate
// is its latitude times 1000, so every slice can be checked.
class BatchRecorder : public TerrainQueryInterface
{
public:
    // Nothing is emitted here, so the batch stays outstanding until the test calls answer().
    void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates) override
    {
        _queryMode = QueryModeCoordinates;
        batches.append(coordinates);
        // sentAt and answeredAt are read from the same clock, so their difference is the pause in
        // milliseconds between an answer and the next batch.
        sentAt.append(clock.elapsed());
    }

    // Expected values come from this same function, so rounding is the same on both sides and
    // exact comparison works.
    static double heightOf(const QGeoCoordinate& coordinate) { return coordinate.latitude() * 1000; }

    // Answers the last batch, the first `keep` heights of it when keep is given.
    void answer(bool success, qsizetype keep = -1)
    {
        // At least one batch must have been recorded, as last() needs a non-empty list.
        QList<double> heights;
        for (const QGeoCoordinate& coordinate : batches.last()) {
            heights.append(heightOf(coordinate));
        }
        // The default of -1 keeps all heights, while 0 would keep none. With 5 coordinates and
        // keep = 3, the last two heights are cut off.
        if (keep >= 0) {
            heights.resize(keep);
        }
        // Noted before the signal goes out, so whatever the receivers do during the emit counts as
        // after the answer.
        answeredAt.append(clock.elapsed());
        emit coordinateHeightsReceived(success, success ? heights : QList<double>());
    }

    QList<QList<QGeoCoordinate>> batches;
    QList<qint64> sentAt;
    QList<qint64> answeredAt;
    QElapsedTimer clock;
};

// The call count tells a query that was never answered (0) from one that failed (1, with success
// false). A lookup of an unknown index yields these defaults.
struct QueryAnswer {
    int calls = 0;
    bool success = false;
    QList<double> heights;
};

// Each number has a latitude of its own: number 7 lies at 10.007 and so gets the height 10007.
QGeoCoordinate coordinateNumber(int i)
{
    return QGeoCoordinate(10.0 + i * 0.001, 20.0);
}

} // namespace

class tst_TerrainAtCoordinateQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sixtyQueriesMakeTwoBatches();
    void oneLargeQueryIsOneBatch();
    void queryDeletedAfterSendingIsSkipped();
    void queryDeletedWhileQueuedIsNeverSent();
    void failedBatchFailsItsQueriesOnly();
    void shortAnswerFailsUncoveredQueries();
    void emptyListIsNeverAnswered();
    void heightsFromTheTerrainService();
    void synchronousLookup();

private:
    // A query whose answer lands in answers[index].
    TerrainAtCoordinateQuery* _query(int index, bool autoDelete = true)
    {
        // The index is captured by value because the lambda runs long after this function has
        // returned. With autoDelete the query frees itself after its answer, so the caller should
        // hold it in a QPointer if it looks at it later.
        auto* const query = new TerrainAtCoordinateQuery(autoDelete);
        connect(query, &TerrainAtCoordinateQuery::terrainDataReceived, this,
            [this, index](bool success, const QList<double>& heights) {
                QueryAnswer& answer = _answers[index];
                answer.calls++;
                answer.success = success;
                answer.heights = heights;
            });
        return query;
    }

    // Made anew by init() and handed to the manager; nothing in this class deletes it.
    BatchRecorder* _backEnd = nullptr;
    std::unique_ptr<TerrainAtCoordinateBatchManager> _manager;
    // Emptied by init(), so every test can number its queries from 0.
    QHash<int, QueryAnswer> _answers;
};

void tst_TerrainAtCoordinateQuery::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTerrainQueryTest"));
}

void tst_TerrainAtCoordinateQuery::init()
{
    // The pattern matches any warning with text in it, so a test here passes only if no such
    // warning is logged.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backEnd = new BatchRecorder;
    // The clock has to run before the first batch arrives, since the elapsed time of a timer that
    // was not started is undefined.
    _backEnd->clock.start();
    _manager = std::make_unique<TerrainAtCoordinateBatchManager>(_backEnd);
    _manager->setBatchInterval(testBatchIntervalMs);
    _answers.clear();
}

void tst_TerrainAtCoordinateQuery::cleanup()
{
    // The manager goes first, so it is no longer there when the remaining queries are deleted.
    _manager.reset();
    // The auto-deleting queries go with the events left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_TerrainAtCoordinateQuery::sixtyQueriesMakeTwoBatches()
{
    // A QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the queries are gone.
    QList<QPointer<TerrainAtCoordinateQuery>> queries;
    for (int i = 0; i < 60; i++) {
        queries << _query(i);
        _manager->addQuery(queries.last(), { coordinateNumber(i) });
    }
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    // All 60 queries are added before the event loop runs again, so they are waiting together when
    // the batch is made. It takes 51 of them, and the other 9 are left for the second batch.
    QCOMPARE(_backEnd->batches.first().count(), 51);
    QCOMPARE(_backEnd->batches.first().first(), coordinateNumber(0));

    // Nothing more goes out while the batch is outstanding, however often the timer runs out.
    QTest::qWait(3 * testBatchIntervalMs);
    QCOMPARE(_backEnd->batches.count(), 1);
    _backEnd->answer(true);
    QTRY_COMPARE(_backEnd->batches.count(), 2);
    QCOMPARE(_backEnd->batches.at(1).count(), 9);
    // The pause is counted from the answer, not from the previous sending. The 5 ms allow for a
    // timer that fires slightly early and for rounding to whole milliseconds, so 35 ms are enough.
    QVERIFY(_backEnd->sentAt.at(1) - _backEnd->answeredAt.at(0) >= testBatchIntervalMs - 5);
    _backEnd->answer(true);

    for (int i = 0; i < 60; i++) {
        // Exactly one call each: the second answer must not reach the first 51 queries again.
        QCOMPARE(_answers.value(i).calls, 1);
        QVERIFY(_answers.value(i).success);
        QCOMPARE(_answers.value(i).heights, QList<double>({ BatchRecorder::heightOf(coordinateNumber(i)) }));
    }
    // Every query deleted itself after its answer.
    QTRY_VERIFY(std::all_of(queries.cbegin(), queries.cend(), [](const auto& query) { return query.isNull(); }));
}

void tst_TerrainAtCoordinateQuery::oneLargeQueryIsOneBatch()
{
    QList<QGeoCoordinate> coordinates;
    for (int i = 0; i < 200; i++) {
        coordinates << coordinateNumber(i);
    }
    _manager->addQuery(_query(0), coordinates);
    _manager->addQuery(_query(1), { coordinateNumber(500) });
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    // A query is not split, even at 200 coordinates. Comparing the whole list also shows that the
    // coordinate of the second query was not added to this batch.
    QCOMPARE(_backEnd->batches.first(), coordinates);
    _backEnd->answer(true);
    // Read without waiting, so the queries must get their slices while answer() is still running.
    QCOMPARE(_answers.value(0).heights.count(), 200);
    QCOMPARE(_answers.value(0).heights.last(), BatchRecorder::heightOf(coordinateNumber(199)));
    QTRY_COMPARE(_backEnd->batches.count(), 2);
    QCOMPARE(_backEnd->batches.at(1), QList<QGeoCoordinate>({ coordinateNumber(500) }));
}

void tst_TerrainAtCoordinateQuery::queryDeletedAfterSendingIsSkipped()
{
    TerrainAtCoordinateQuery* const first = _query(0);
    TerrainAtCoordinateQuery* const gone = _query(1);
    TerrainAtCoordinateQuery* const last = _query(2);
    _manager->addQuery(first, { coordinateNumber(0) });
    _manager->addQuery(gone, { coordinateNumber(1), coordinateNumber(2) });
    _manager->addQuery(last, { coordinateNumber(3) });
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    QCOMPARE(_backEnd->batches.first().count(), 4);
    // The batch is already out, so its answer still holds 4 heights. The two of the deleted query
    // must be stepped over: the last query has to get 10003, not 10001.
    delete gone;
    _backEnd->answer(true);
    QCOMPARE(_answers.value(0).heights, QList<double>({ BatchRecorder::heightOf(coordinateNumber(0)) }));
    QCOMPARE(_answers.value(1).calls, 0);
    QCOMPARE(_answers.value(2).heights, QList<double>({ BatchRecorder::heightOf(coordinateNumber(3)) }));
}

void tst_TerrainAtCoordinateQuery::queryDeletedWhileQueuedIsNeverSent()
{
    TerrainAtCoordinateQuery* const gone = _query(0);
    _manager->addQuery(gone, { coordinateNumber(7) });
    _manager->addQuery(_query(1), { coordinateNumber(8) });
    // Deleted before the event loop has run, so no batch can have been made yet and coordinate 7
    // must drop out of the queue.
    delete gone;
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    QCOMPARE(_backEnd->batches.first(), QList<QGeoCoordinate>({ coordinateNumber(8) }));
    _backEnd->answer(true);
    QCOMPARE(_answers.value(1).heights, QList<double>({ BatchRecorder::heightOf(coordinateNumber(8)) }));
    QCOMPARE(_answers.value(0).calls, 0);
}

void tst_TerrainAtCoordinateQuery::failedBatchFailsItsQueriesOnly()
{
    for (int i = 0; i < 51; i++) {
        _manager->addQuery(_query(i), { coordinateNumber(i) });
    }
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    // Queued while the first 51 are outstanding, so the failure of that batch must not touch it.
    _manager->addQuery(_query(51), { coordinateNumber(51) });
    _backEnd->answer(false);
    for (int i = 0; i < 51; i++) {
        QCOMPARE(_answers.value(i).calls, 1);
        QVERIFY(!_answers.value(i).success);
        QVERIFY(_answers.value(i).heights.isEmpty());
    }
    // The query queued behind the failed batch goes out next.
    QTRY_COMPARE(_backEnd->batches.count(), 2);
    _backEnd->answer(true);
    QVERIFY(_answers.value(51).success);
}

void tst_TerrainAtCoordinateQuery::shortAnswerFailsUncoveredQueries()
{
    _manager->addQuery(_query(0), { coordinateNumber(0), coordinateNumber(1) });
    _manager->addQuery(_query(1), { coordinateNumber(2), coordinateNumber(3) });
    _manager->addQuery(_query(2), { coordinateNumber(4) });
    QTRY_COMPARE(_backEnd->batches.count(), 1);
    // Three heights for five coordinates: query 0 takes the first two, query 1 finds only one of
    // its two, and query 2 finds none. A partly covered query fails with an empty list instead of
    // getting half its heights.
    _backEnd->answer(true, 3);
    QVERIFY(_answers.value(0).success);
    QCOMPARE(_answers.value(0).heights.count(), 2);
    for (int i : { 1, 2 }) {
        QCOMPARE(_answers.value(i).calls, 1);
        QVERIFY(!_answers.value(i).success);
        QVERIFY(_answers.value(i).heights.isEmpty());
    }
}

void tst_TerrainAtCoordinateQuery::emptyListIsNeverAnswered()
{
    // Without an answer the query would not delete itself, so it is created without autoDelete and
    // owned here.
    std::unique_ptr<TerrainAtCoordinateQuery> query(_query(0, false));
    _manager->addQuery(query.get(), {});
    query->requestHeights({});
    QTest::qWait(2 * testBatchIntervalMs);
    QVERIFY(_backEnd->batches.isEmpty());
    QCOMPARE(_answers.value(0).calls, 0);
}

void tst_TerrainAtCoordinateQuery::heightsFromTheTerrainService()
{
    TerrainServer server;
    const int y = freshTileRow();
    QPointer<TerrainAtCoordinateQuery> first = _query(0);
    QPointer<TerrainAtCoordinateQuery> second = _query(1);
    // The three coordinates lie in two tiles, as the second query falls into the first tile again.
    // That is why two carpet requests are expected below.
    first->requestHeights({ cellCentre(firstTileX, y, 1, 2), cellCentre(firstTileX + 1, y, 3, 4) });
    second->requestHeights({ cellCentre(firstTileX, y, 9, 9) });
    // Waiting for the second query is enough, because the first must have been answered by then.
    QTRY_COMPARE_WITH_TIMEOUT(_answers.value(1).calls, 1, 10000);
    QCOMPARE(_answers.value(0).calls, 1);
    QCOMPARE(_answers.value(0).heights,
        QList<double>({ double(heightAt(firstTileX, y, 1, 2)), double(heightAt(firstTileX + 1, y, 3, 4)) }));
    QCOMPARE(_answers.value(1).heights, QList<double>({ double(heightAt(firstTileX, y, 9, 9)) }));
    QCOMPARE(server.carpetRequests(), 2);
    QTRY_VERIFY(first.isNull() && second.isNull());
}

void tst_TerrainAtCoordinateQuery::synchronousLookup()
{
    TerrainServer server;
    const int y = freshTileRow();
    const QList<QGeoCoordinate> coordinates { cellCentre(firstTileX, y, 4, 4) };
    QList<double> altitudes;
    bool error = false;
    // The tile row is unused, so the first lookup finds no height. It must also start the
    // download, since nothing else here asks for the tile.
    QVERIFY(!TerrainAtCoordinateQuery::getAltitudesForCoordinates(coordinates, altitudes, error));
    // The macro evaluates the expression again on every poll, so the list is emptied each time and
    // cannot keep values from an earlier try.
    QTRY_VERIFY(TerrainAtCoordinateQuery::getAltitudesForCoordinates(coordinates, altitudes = {}, error));
    QVERIFY(!error);
    QCOMPARE(altitudes, QList<double>({ double(heightAt(firstTileX, y, 4, 4)) }));
}

// The .moc file is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(tst_TerrainAtCoordinateQuery)
#include "tst_TerrainAtCoordinateQuery.moc"
