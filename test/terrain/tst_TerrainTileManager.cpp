// The terrain tile manager against the terrain service played by the tests' responder and the real
// tile cache: path sampling, one elevation download at a time, the order waiting requests are
// answered in, failures that fail every waiting request, answers from memory within the call, the
// synchronous lookup, tiles without a value, an unknown provider setting, and receivers that ask
// again or go away while they wait.

#include "TerrainOfflineQuery.h"
#include "TerrainTestFixture.h"
#include "TerrainTileManager.h"

#include <QtTest/QtTest>

#include <cmath>

using namespace TerrainTest;

namespace {

// One answer of either kind. Coordinate answers carry no distances and leave both at 0; a failed
// answer is expected to have no heights.
struct Answer {
    bool success = false;
    double distanceBetween = 0;
    double finalDistanceBetween = 0;
    QList<double> heights;
};

// A back end that keeps what the manager answered it.
class RecordingBackEnd : public TerrainOfflineQuery
{
public:
    // Listens to its own signals, so whatever the manager makes this back end emit is recorded, in
    // the order of arrival.
    RecordingBackEnd()
    {
        connect(this, &TerrainQueryInterface::coordinateHeightsReceived, this,
            [this](bool success, const QList<double>& heights) {
                answers.append({ success, 0, 0, heights });
            });
        connect(this, &TerrainQueryInterface::pathHeightsReceived, this,
            [this](bool success, double between, double finalBetween, const QList<double>& heights) {
                answers.append({ success, between, finalBetween, heights });
            });
    }

    // The count tells how often the manager answered; the tests wait on it and also check that it
    // stays at 0 where no answer may come.
    QList<Answer> answers;
};

// Counts the manager's fetches (its debug line) and its warnings, and keeps the tile replies' own
// failure lines out of the test's warning checks.
struct FetchLog {
    // Static because a Qt message handler is a plain function without an object. Two logs at the
    // same time would therefore share their counts and overwrite the previous handler.
    static inline int fetches = 0;
    static inline QStringList warnings;
    static inline QtMessageHandler previous = nullptr;

    // The counts outlive the object and start afresh here. The manager's debug category is
    // switched on because the fetches are counted by its debug line, which would otherwise not
    // reach the handler.
    FetchLog()
    {
        fetches = 0;
        warnings.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("kvx.terrain.terraintilemanager.debug=true"));
        previous = qInstallMessageHandler(&FetchLog::handle);
    }
    // Puts back the handler that was there before, so that the tests after this one see their
    // messages again.
    ~FetchLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The category of a message can be null, which QLatin1String is spared here.
        const QLatin1String category(context.category ? context.category : "");
        if (category == QLatin1String("kvx.terrain.terraintilemanager")) {
            if (type == QtDebugMsg && text.startsWith(QLatin1String("Fetching elevation tile"))) {
                fetches++;
            } else if (type == QtWarningMsg) {
                warnings << text;
            }
            // The manager's messages end here, warnings included, so they do not trip
            // failOnWarning; a test using the log has to check the warnings list itself.
            return;
        }
        if (category == QLatin1String("kvx.qtlocationplugin.qgeomapreplykvx") || type == QtDebugMsg) {
            return;
        }
        // Everything else goes on to the handler of Qt Test, so ignoreMessage and failOnWarning
        // keep working for other categories.
        previous(type, context, text);
    }
};

} // namespace

class tst_TerrainTileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pathSampling_data();
    void pathSampling();
    void answeredWithinTheCallFromMemory();
    void threeMissingTilesDownloadOneAfterAnother();
    void requestsOfOneTileAnsweredNewestFirst();
    void failedDownloadFailsEveryWaitingRequest();
    void invalidTileFailsWaitingRequests();
    void synchronousLookupStartsTheDownload();
    void tileWithoutValueIsFailure();
    void unknownProviderFallsBackToCopernicus();
    void requestQueuedFromAnswerSlotIsKept();
    void deletedBackEndIsSkipped();
    void emptyListIsNeverAnswered();
    void carpetWithoutNumbersGivesNoTile_data();
    void carpetWithoutNumbersGivesNoTile();
    void repeatedFailuresBackOff_data();
    void repeatedFailuresBackOff();

private:
    // Replaced in init(), so request counts and failing rows start anew for each test and data
    // row.
    std::unique_ptr<TerrainServer> _server;
};

void tst_TerrainTileManager::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTerrainTileManagerTest"));
}

void tst_TerrainTileManager::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The old server goes before the new one is made. With the assignment alone, both would exist
    // for a moment.
    _server.reset();
    _server = std::make_unique<TerrainServer>();
}

void tst_TerrainTileManager::pathSampling_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("samples");
    QTest::addColumn<double>("spacing");

    // There is one sample more than there are intervals. 25 m stays one interval, 31 m is cut into
    // 2 of 15.5 m with 3 samples, and 100 m into 4 of 25 m with 5. A path without length still has
    // its two ends.
    QTest::newRow("start is end") << 0.0 << 2 << 0.0;
    QTest::newRow("25 m") << 25.0 << 2 << 25.0;
    QTest::newRow("31 m") << 31.0 << 3 << 15.5;
    QTest::newRow("100 m") << 100.0 << 5 << 25.0;
}

void tst_TerrainTileManager::pathSampling()
{
    QFETCH(double, metres);
    QFETCH(int, samples);
    QFETCH(double, spacing);

    // The tests count downloads, which works as long as no earlier test has left tiles of this row
    // in the cache.
    const int y = freshTileRow();
    const QGeoCoordinate start = cellCentre(firstTileX, y, 1, 1);
    // Without a distance the end is the start itself, not a computed point that might differ by
    // rounding.
    const QGeoCoordinate end = metres > 0 ? start.atDistanceAndAzimuth(metres, 45) : start;
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    manager.addPathQuery(&backEnd, start, end);
    QTRY_COMPARE(backEnd.answers.count(), 1);

    const Answer& answer = backEnd.answers.first();
    QVERIFY(answer.success);
    QCOMPARE(answer.heights.count(), samples);
    // Half a metre of tolerance leaves room for the geodesic arithmetic but still tells 15.5 m
    // from 25 m.
    QVERIFY2(std::abs(answer.distanceBetween - spacing) < 0.5, qPrintable(QString::number(answer.distanceBetween)));
    QVERIFY2(std::abs(answer.finalDistanceBetween - spacing) < 0.5,
        qPrintable(QString::number(answer.finalDistanceBetween)));
    // The first sample is the start of the path.
    QCOMPARE(answer.heights.first(), double(heightAt(firstTileX, y, 1, 1)));
}

void tst_TerrainTileManager::answeredWithinTheCallFromMemory()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    RecordingBackEnd first;
    manager.addCoordinateQuery(&first, { cellCentre(firstTileX, y) });
    // The tile has to be downloaded first, so nothing is answered within this call.
    QVERIFY(first.answers.isEmpty());
    QTRY_COMPARE(first.answers.count(), 1);

    RecordingBackEnd second;
    manager.addCoordinateQuery(&second, { cellCentre(firstTileX, y, 3, 4), cellCentre(firstTileX, y, 9, 0) });
    // Checked without a turn of the event loop: with the tile in memory the answer comes before
    // addCoordinateQuery() returns. A caller must therefore be ready for its answer by the time it
    // asks.
    QCOMPARE(second.answers.count(), 1);
    QVERIFY(second.answers.first().success);
    QCOMPARE(second.answers.first().heights,
        QList<double>({ double(heightAt(firstTileX, y, 3, 4)), double(heightAt(firstTileX, y, 9, 0)) }));
    // Two queries with three coordinates in one tile cost a single download.
    QCOMPARE(_server->carpetRequests(), 1);
}

void tst_TerrainTileManager::threeMissingTilesDownloadOneAfterAnother()
{
    const int y = freshTileRow();
    // The server keeps its replies back until releaseHeld(), so the test can look at the state
    // between two downloads.
    _server->server.setHolding(true);
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    manager.addCoordinateQuery(&backEnd,
        { cellCentre(firstTileX, y, 2, 2), cellCentre(firstTileX + 1, y, 3, 3), cellCentre(firstTileX + 2, y, 4, 4) });
    // In each round exactly one request is held, the total has grown by one, and the query is
    // still unanswered, as it needs all three tiles.
    for (int download = 1; download <= 3; download++) {
        QTRY_COMPARE(_server->server.heldCount(), 1);
        QCOMPARE(_server->carpetRequests(), download);
        QVERIFY(backEnd.answers.isEmpty());
        _server->server.releaseHeld();
    }
    QTRY_COMPARE(backEnd.answers.count(), 1);
    // Each download was asked only after the one before it had its answer.
    QCOMPARE(_server->server.answeredBeforeRequest(), QList<int>({ 0, 1, 2 }));
    QVERIFY(backEnd.answers.first().success);
    // The heights come in the order of the coordinates asked for.
    QCOMPARE(backEnd.answers.first().heights,
        QList<double>({ double(heightAt(firstTileX, y, 2, 2)), double(heightAt(firstTileX + 1, y, 3, 3)),
            double(heightAt(firstTileX + 2, y, 4, 4)) }));
}

void tst_TerrainTileManager::requestsOfOneTileAnsweredNewestFirst()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    // One list for both receivers, since their separate answer lists could not show which was
    // answered first.
    QStringList order;
    RecordingBackEnd older;
    RecordingBackEnd newer;
    connect(&older, &TerrainQueryInterface::coordinateHeightsReceived, this, [&order] { order << "older"; });
    connect(&newer, &TerrainQueryInterface::coordinateHeightsReceived, this, [&order] { order << "newer"; });
    // Both queries wait for the same tile and are answered from its single download, the later one
    // first.
    manager.addCoordinateQuery(&older, { cellCentre(firstTileX, y, 1, 0) });
    manager.addCoordinateQuery(&newer, { cellCentre(firstTileX, y, 2, 0) });
    QTRY_COMPARE(order.count(), 2);
    QCOMPARE(order, QStringList({ "newer", "older" }));
    // Each query gets the height of its own cell, although one tile answers both.
    QCOMPARE(older.answers.first().heights, QList<double>({ double(heightAt(firstTileX, y, 1, 0)) }));
    QCOMPARE(newer.answers.first().heights, QList<double>({ double(heightAt(firstTileX, y, 2, 0)) }));
    QCOMPARE(_server->carpetRequests(), 1);
}

void tst_TerrainTileManager::failedDownloadFailsEveryWaitingRequest()
{
    const int y = freshTileRow();
    // Just row y fails at the server. The other two queries need row y + 1, which the server would
    // deliver, and still fail along with the first.
    _server->failingRows << y;
    TerrainTileManager manager;
    RecordingBackEnd coordinates;
    RecordingBackEnd otherTile;
    RecordingBackEnd path;
    // One warning for the server's error and one from the manager, although three requests fail.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Server Error")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Elevation tile fetching returned error:")));
    manager.addCoordinateQuery(&coordinates, { cellCentre(firstTileX, y) });
    manager.addCoordinateQuery(&otherTile, { cellCentre(firstTileX, y + 1) });
    const QGeoCoordinate start = cellCentre(firstTileX, y + 1);
    manager.addPathQuery(&path, start, start.atDistanceAndAzimuth(100, 0));
    QTRY_COMPARE(coordinates.answers.count(), 1);
    // Compared at once and not waited for: the failures of all three requests are handed out
    // together.
    QCOMPARE(otherTile.answers.count(), 1);
    QCOMPARE(path.answers.count(), 1);
    for (const RecordingBackEnd* backEnd : { &coordinates, &otherTile, &path }) {
        QVERIFY(!backEnd->answers.first().success);
        QVERIFY(backEnd->answers.first().heights.isEmpty());
    }
    // A path failure still carries the sampling's distances.
    QVERIFY(std::abs(path.answers.first().distanceBetween - 25.0) < 0.5);
    // The tile of row y + 1 was not even asked for.
    QCOMPARE(_server->carpetRequests(), 1);

    // The tile was not kept: the next request downloads it again.
    _server->failingRows.clear();
    // The retry goes out at once, as a first failure brings no waiting time.
    RecordingBackEnd again;
    manager.addCoordinateQuery(&again, { cellCentre(firstTileX, y) });
    QTRY_COMPARE(again.answers.count(), 1);
    QVERIFY(again.answers.first().success);
    QCOMPARE(_server->carpetRequests(), 2);
}

void tst_TerrainTileManager::invalidTileFailsWaitingRequests()
{
    const int y = freshTileRow();
    // South edge at 1 and north edge at 0. The grid size and its 2 bytes match, so the extent is
    // the one thing wrong with this tile.
    TerrainTile::TileInfo_s backwards;
    backwards.swLat = 1;
    backwards.swLon = 1;
    backwards.neLat = 0;
    backwards.neLon = 2;
    backwards.gridSizeLat = 1;
    backwards.gridSizeLon = 1;
    // Stored before the query, so the manager gets these bytes from the cache; the 0 downloads at
    // the end confirm that.
    QVERIFY(seedTile(firstTileX, y, TerrainTile::serializeHeader(backwards) + QByteArray(2, '\0')));
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    // The tile reports its reason first, then the manager that the tile is of no use. The waiting
    // request must then fail and not wait on.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Tile extent is infeasible")));
    QTest::ignoreMessage(QtWarningMsg, "Received invalid tile");
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y) });
    QTRY_COMPARE(backEnd.answers.count(), 1);
    QVERIFY(!backEnd.answers.first().success);
    QCOMPARE(_server->carpetRequests(), 0);
}

void tst_TerrainTileManager::synchronousLookupStartsTheDownload()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    const QList<QGeoCoordinate> coordinates { cellCentre(firstTileX, y, 6, 7) };
    QList<double> altitudes;
    // Starts out true, so the check below shows that a successful lookup clears it.
    bool error = true;
    // False means that there is no answer yet. The call does not wait, but starts the download
    // that a later call can be answered from.
    QVERIFY(!manager.getAltitudesForCoordinates(coordinates, altitudes, error));
    QTRY_COMPARE(_server->carpetRequests(), 1);
    // QTRY_VERIFY evaluates its expression repeatedly, so the list is emptied within it; heights
    // from one attempt cannot then pile up on those of another.
    QTRY_VERIFY(manager.getAltitudesForCoordinates(coordinates, altitudes = {}, error));
    QVERIFY(!error);
    QCOMPARE(altitudes, QList<double>({ double(heightAt(firstTileX, y, 6, 7)) }));
    // Asking again while the tile was on its way started no second download.
    QCOMPARE(_server->carpetRequests(), 1);
}

void tst_TerrainTileManager::tileWithoutValueIsFailure()
{
    // A valid tile stored under this key whose box lies elsewhere holds no value for the coordinate.
    const int y = freshTileRow();
    // A well-formed tile with its box at 10 degrees, stored under the key of the tile asked for.
    // It passes as valid, so the trouble appears at the lookup.
    TerrainTile::TileInfo_s elsewhere;
    elsewhere.swLat = 10;
    elsewhere.swLon = 10;
    elsewhere.neLat = 10.01;
    elsewhere.neLon = 10.01;
    elsewhere.gridSizeLat = 1;
    elsewhere.gridSizeLon = 1;
    QVERIFY(seedTile(firstTileX, y, TerrainTile::serializeHeader(elsewhere) + QByteArray(2, '\0')));
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    // Three messages in turn: the tile finds the coordinate outside, the manager has no height
    // from a tile it holds, and the waiting request is failed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Internal Error: missing elevation in tile cache")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("signalling failure due to internal error")));
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y) });
    QTRY_COMPARE(backEnd.answers.count(), 1);
    QVERIFY(!backEnd.answers.first().success);
    QVERIFY(backEnd.answers.first().heights.isEmpty());

    QList<double> altitudes;
    // Starts out false, so the true below was set by the call.
    bool error = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Internal Error: missing elevation in tile cache")));
    // True here means that the tiles were at hand and the answer is final, while error says that
    // it holds no usable height. A caller has to check both; false would have meant to ask again
    // later.
    QVERIFY(manager.getAltitudesForCoordinates({ cellCentre(firstTileX, y) }, altitudes, error));
    QVERIFY(error);
    QCOMPARE(altitudes.count(), 1);
    // The list keeps one entry per coordinate, with NaN in place of the height.
    QVERIFY(std::isnan(altitudes.first()));
}

void tst_TerrainTileManager::unknownProviderFallsBackToCopernicus()
{
    Fact* const setting = flightMapSettings()->elevationMapProvider();
    const QVariant saved = setting->rawValue();
    // Restores the setting on every way out, including the early return of a failing check; the
    // later tests in this process share it.
    const auto restore = qScopeGuard([setting, saved] { setting->setRawValue(saved); });
    setting->setRawValue(QStringLiteral("No Such Provider"));
    // Makes sure that the setting took the unknown name, otherwise the test would pass with an
    // ordinary provider.
    QCOMPARE(setting->rawValue().toString(), QStringLiteral("No Such Provider"));
    const int y = freshTileRow();
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Unknown elevation provider.*No Such Provider")));
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y, 5, 5) });
    QTRY_COMPARE(backEnd.answers.count(), 1);
    QVERIFY(backEnd.answers.first().success);
    // The height matches what the terrain server of the tests delivers, so the query was served in
    // spite of the warning.
    QCOMPARE(backEnd.answers.first().heights, QList<double>({ double(heightAt(firstTileX, y, 5, 5)) }));
}

void tst_TerrainTileManager::requestQueuedFromAnswerSlotIsKept()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    RecordingBackEnd first;
    RecordingBackEnd followUp;
    RecordingBackEnd waiting;
    // The first answer asks for another missing tile from its slot, while an older request still
    // waits for a third tile.
    connect(&first, &TerrainQueryInterface::coordinateHeightsReceived, this,
        [&] { manager.addCoordinateQuery(&followUp, { cellCentre(firstTileX + 1, y) }); });
    // Needs the tiles at firstTileX and firstTileX + 2, so it is still waiting when the first tile
    // arrives and the query below is answered.
    manager.addCoordinateQuery(&waiting, { cellCentre(firstTileX, y), cellCentre(firstTileX + 2, y) });
    // Its answer comes while the manager is busy with the requests waiting for that tile, and the
    // slot adds a new one at that moment. Neither the new request nor the older one may get lost.
    manager.addCoordinateQuery(&first, { cellCentre(firstTileX, y, 1, 1) });
    QTRY_COMPARE(first.answers.count(), 1);
    QTRY_COMPARE(followUp.answers.count(), 1);
    QTRY_COMPARE(waiting.answers.count(), 1);
    QVERIFY(followUp.answers.first().success);
    QCOMPARE(followUp.answers.first().heights, QList<double>({ double(heightAt(firstTileX + 1, y, 0, 0)) }));
    QVERIFY(waiting.answers.first().success);
    // Three different tiles, each downloaded once, although the first of them serves two queries.
    QCOMPARE(_server->carpetRequests(), 3);
}

void tst_TerrainTileManager::deletedBackEndIsSkipped()
{
    const int y = freshTileRow();
    TerrainTileManager manager;
    // Held by pointer so that it can be destroyed while its request waits.
    auto gone = std::make_unique<RecordingBackEnd>();
    RecordingBackEnd kept;
    manager.addCoordinateQuery(gone.get(), { cellCentre(firstTileX, y) });
    manager.addCoordinateQuery(&kept, { cellCentre(firstTileX, y) });
    // The download has not been answered yet, so the manager still has the request of a receiver
    // that no longer exists. It must pass over it and still serve the other one, which waits for
    // the same tile.
    gone.reset();
    QTRY_COMPARE(kept.answers.count(), 1);
    QVERIFY(kept.answers.first().success);
}

void tst_TerrainTileManager::emptyListIsNeverAnswered()
{
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    manager.addCoordinateQuery(&backEnd, {});
    // Lets a posted answer or a request arrive, should there be one, before the counts are
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(backEnd.answers.isEmpty());
    QCOMPARE(_server->carpetRequests(), 0);
}

void tst_TerrainTileManager::carpetWithoutNumbersGivesNoTile_data()
{
    // Raw JSON put into the reply as it stands; the quotes of the second row belong to the value
    // and make it text.
    QTest::addColumn<QByteArray>("sample");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("text") << QByteArray("\"812\"");
}

void tst_TerrainTileManager::carpetWithoutNumbersGivesNoTile()
{
    QFETCH(QByteArray, sample);
    const int y = freshTileRow();
    // The service's carpet with its first sample replaced.
    _server->server.setHandler(carpetPath, [sample](const QString& target) {
        // The request names its box as four numbers separated by commas, which are handed to
        // carpetReply() in the same order.
        const QStringList points
            = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("points")).split(QLatin1Char(','));
        TestHttpServer::Response response;
        response.body = carpetReply(
            points.at(0).toDouble(), points.at(1).toDouble(), points.at(2).toDouble(), points.at(3).toDouble());
        // Finds the first sample between the opening of the carpet and the next comma, so
        // [[100,101 becomes [[null,101. The first row needs at least two samples for this.
        const qsizetype first = response.body.indexOf("\"carpet\":[[") + int(strlen("\"carpet\":[["));
        const qsizetype end = response.body.indexOf(',', first);
        response.body.replace(first, end - first, sample);
        return response;
    });
    TerrainTileManager manager;
    RecordingBackEnd backEnd;
    // One failure reported at three levels: the converter, the reply that wraps it, and the
    // manager.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Terrain tile sample is not a number")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to Serialize Terrain Tile")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Elevation tile fetching returned error:")));
    // Asks for a cell other than the replaced first one: a single unusable sample refuses the
    // whole tile.
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y, 4, 4) });
    QTRY_COMPARE(backEnd.answers.count(), 1);
    QVERIFY(!backEnd.answers.first().success);
    QVERIFY(backEnd.answers.first().heights.isEmpty());
    QCOMPARE(_server->carpetRequests(), 1);
    // Nothing was stored for the next start either.
    QVERIFY(!MapsTest::fetch(
        *KVXMapEngine::instance(), UrlFactory::tileHash(QStringLiteral("Copernicus"), firstTileX, y, 1))
                 .tile);
}

void tst_TerrainTileManager::repeatedFailuresBackOff_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("no network") << false;
    QTest::newRow("server error") << true;
}

void tst_TerrainTileManager::repeatedFailuresBackOff()
{
    QFETCH(bool, online);
    // With the network off, the failing row plays no part, as no request gets as far as the
    // server.
    const int y = freshTileRow();
    _server->failingRows << y;
    MapsTest::mapViewProcess().online = online;
    // The flag is shared by the whole process, so it is set back even when a check returns early.
    const auto restore = qScopeGuard([] { MapsTest::mapViewProcess().online = true; });
    qint64 now = 0;
    TerrainTileManager manager;
    // The manager reads the time from this variable, so the seconds below pass without waiting. It
    // is declared before the manager and so outlives the clock that refers to it.
    manager.setClock([&now] { return now; });
    RecordingBackEnd backEnd;
    const FetchLog log;

    // Ten seconds of a vehicle asking every 83 ms for a tile that cannot be had. Tried again at
    // once after the first failure, then after 1, 2 and 4 s.
    constexpr int askIntervalMs = 83;
    int asked = 0;
    // 121 queries at 0 to 9960 ms. Fetches fall on the first query at or after each waiting time:
    // 0, 83, 1162, 3237 and 7304 ms.
    for (now = 0; now < 10000; now += askIntervalMs) {
        manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y) });
        asked++;
        // Every query is answered with a failure, also during the waiting time when nothing is
        // fetched; a receiver is not left waiting for the next attempt.
        QTRY_COMPARE(backEnd.answers.count(), asked);
        QVERIFY(!backEnd.answers.last().success);
    }
    QCOMPARE(log.fetches, 5);
    // A fetch without a network is counted by the log but does not reach the server.
    QCOMPARE(_server->carpetRequests(), online ? 5 : 0);
    // Five failures, one warning: the other four are counted and held back for the next report.
    QCOMPARE(log.warnings.count(), 1);
    QVERIFY2(log.warnings.first().startsWith(QLatin1String("Elevation tile fetching returned error:")),
        qPrintable(log.warnings.first()));

    // The synchronous lookup of the vehicle's protocol waits out the back-off as well.
    QList<double> heights;
    bool error = false;
    // The clock stands at 10043 ms, still within the wait that began at 7304 ms, so the lookup
    // returns false without a fetch.
    QVERIFY(!manager.getAltitudesForCoordinates({ cellCentre(firstTileX, y) }, heights, error));
    QCoreApplication::processEvents();
    QCOMPARE(log.fetches, 5);

    // Past the back-off the tile is tried again; the warning after the interval counts the ones left out.
    now = 16000;
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y) });
    QTRY_COMPARE(backEnd.answers.count(), asked + 1);
    // The sixth fetch fails as well, and its warning is the second one written, with the four
    // unreported failures in its text.
    QCOMPARE(log.fetches, 6);
    QCOMPARE(log.warnings.count(), 2);
    QVERIFY2(
        log.warnings.last().endsWith(QLatin1String("(4 more since the last report)")), qPrintable(log.warnings.last()));

    // Once the tile arrives the back-off is over.
    _server->failingRows.clear();
    MapsTest::mapViewProcess().online = true;
    // Well past any waiting time built up so far, so the query leads to a fetch at once.
    now = 50000;
    manager.addCoordinateQuery(&backEnd, { cellCentre(firstTileX, y) });
    QTRY_COMPARE(backEnd.answers.count(), asked + 2);
    QVERIFY(backEnd.answers.last().success);
}

QTEST_MAIN(tst_TerrainTileManager)
#include "tst_TerrainTileManager.moc"
