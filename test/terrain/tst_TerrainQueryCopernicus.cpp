// The terrain web service client against the tests' responder: the request URLs and their
// "points", the three answers, replies that are failures (status, JSON shape, missing, non-numeric
// or short heights, empty "data"), and a self-signed server that is refused.

#include "KvxTestPath.h"
#include "MapProviderServers.h"
#include "TerrainQueryCopernicus.h"
#include "TestHttpServer.h"

#include <QtCore/QFile>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Sends single requests through TerrainQueryCopernicus to a local HTTP server and checks the
// signal that comes back. init() starts a new server and points the Copernicus base URL at it, and
// the test then sets the reply the server will give. _ask() picks the request by this mode, waits,
// and returns the arguments of the one signal, or an empty list if there was none or more than
// one. Bad replies are rows of a data table that all run through the same test function.
enum Mode {
    Coordinates,
    Path,
    Carpet,
};

// The target holds only a path and a query, which QUrl accepts as a relative URL. Full decoding
// turns escaped commas back into plain ones, so the result does not depend on how the client
// encoded them.
QString pointsOf(const QString& target)
{
    return QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("points"), QUrl::FullyDecoded);
}

} // namespace

class tst_TerrainQueryCopernicus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void coordinateHeights();
    void pathHeights();
    void carpetHeights_data();
    void carpetHeights();
    void failureReplies_data();
    void failureReplies();
    void emptyCoordinateListSendsNothing();
    void silentServerEndsAtTheTransferTimeout();
    void selfSignedServerRefused();

private:
    // Sends the request of the mode and waits for its one answer; the answer's arguments.
    QList<QVariant> _ask(TerrainQueryCopernicus& query, Mode mode, bool statsOnly = false)
    {
        // All three signals are watched, and from before the request is sent, so an answer of the
        // wrong kind or one given at once is not missed.
        QSignalSpy coordinates(&query, &TerrainQueryInterface::coordinateHeightsReceived);
        QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
        QSignalSpy carpet(&query, &TerrainQueryInterface::carpetHeightsReceived);
        switch (mode) {
        case Coordinates:
            // One coordinate has seven decimals and the other has none, so the request shows how
            // both are written out.
            query.requestCoordinateHeights({ QGeoCoordinate(47.3977419, 8.5455938), QGeoCoordinate(1, 2) });
            break;
        case Path:
            query.requestPathHeights(QGeoCoordinate(1, 2), QGeoCoordinate(3, 4));
            break;
        case Carpet:
            query.requestCarpetHeights(QGeoCoordinate(1, 2), QGeoCoordinate(3, 4), statsOnly);
            break;
        }
        QSignalSpy& answered = mode == Coordinates ? coordinates : mode == Path ? path : carpet;
        // An empty list stands for no answer. Its value(0) reads as false, just like a failed
        // answer, so a test that expects failure must check something more than the success flag.
        if (!QTest::qWaitFor([&answered] { return answered.count() > 0; }, 10000)) {
            return {};
        }
        // Exactly one answer, of the request's own kind.
        QCoreApplication::processEvents();
        // The events processed just before give a second signal the chance to arrive. The warning
        // here fails the test by itself, because init() allows no unexpected ones.
        if (coordinates.count() + path.count() + carpet.count() != 1) {
            qWarning("more than one answer");
            return {};
        }
        // The argument list has 2 entries for coordinates (success, heights) and 4 for a path or a
        // carpet.
        return answered.first();
    }

    std::unique_ptr<TestHttpServer> _server;
};

void tst_TerrainQueryCopernicus::init()
{
    // Any warning with text in it fails the test unless it was announced with ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    MapProviderServers::setBaseUrl(MapProviderServers::Copernicus, _server->url(QString()));
}

void tst_TerrainQueryCopernicus::cleanup()
{
    // The base URL is shared by the whole process, so it is changed here before _server goes.
    MapProviderServers::setBaseUrl(MapProviderServers::Copernicus, QString());
    _server.reset();
}

void tst_TerrainQueryCopernicus::coordinateHeights()
{
    _server->setResponse(QStringLiteral("/api/v1"), { 200, R"({"status":"success","data":[412.5,-3]})" });
    TerrainQueryCopernicus query;
    const QList<QVariant> answer = _ask(query, Coordinates);
    QCOMPARE(answer.value(0).toBool(), true);
    // The whole number -3 must arrive as a double like the others, and the order of the reply is
    // kept.
    QCOMPARE(answer.value(1).value<QList<double>>(), QList<double>({ 412.5, -3 }));
    QCOMPARE(_server->requests(), QStringList({ "/api/v1" }));
    // Latitude comes before longitude, one coordinate after the other, each with ten decimals:
    // 47.3977419 becomes 47.3977419000.
    QCOMPARE(
        pointsOf(_server->targets().first()), QStringLiteral("47.3977419000,8.5455938000,1.0000000000,2.0000000000"));
}

void tst_TerrainQueryCopernicus::pathHeights()
{
    // The two steps differ, so the test would notice if they were swapped on their way into the
    // second and third argument of the signal.
    _server->setResponse(QStringLiteral("/api/v1/path"),
        { 200, R"({"status":"success","data":[{"step":[29.5,12.25],"profile":[10,11,12.5]}]})" });
    TerrainQueryCopernicus query;
    const QList<QVariant> answer = _ask(query, Path);
    QCOMPARE(answer.value(0).toBool(), true);
    QCOMPARE(answer.value(1).toDouble(), 29.5);
    QCOMPARE(answer.value(2).toDouble(), 12.25);
    QCOMPARE(answer.value(3).value<QList<double>>(), QList<double>({ 10, 11, 12.5 }));
    QCOMPARE(_server->requests(), QStringList({ "/api/v1/path" }));
    QCOMPARE(
        pointsOf(_server->targets().first()), QStringLiteral("1.0000000000,2.0000000000,3.0000000000,4.0000000000"));
}

void tst_TerrainQueryCopernicus::carpetHeights_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("statsOnly");
    QTest::addColumn<int>("rows");

    const QByteArray element = R"({"stats":{"min":-4,"max":90.5},"carpet":[[1,2],[3,4],[5,6]]})";
    QTest::newRow("array, full") << "[" + element + "]" << false << 3;
    // The reply still contains three carpet rows, but a request for the stats alone must hand on
    // none of them.
    QTest::newRow("array, stats only") << "[" + element + "]" << true << 0;
    // The carpet reply the elevation tiles are made from: "data" is the object itself.
    QTest::newRow("object, full") << element << false << 3;
}

void tst_TerrainQueryCopernicus::carpetHeights()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, statsOnly);
    QFETCH(int, rows);

    _server->setResponse(QStringLiteral("/api/v1/carpet"), { 200, R"({"status":"success","data":)" + data + "}" });
    TerrainQueryCopernicus query;
    const QList<QVariant> answer = _ask(query, Carpet, statsOnly);
    QCOMPARE(answer.value(0).toBool(), true);
    QCOMPARE(answer.value(1).toDouble(), -4.0);
    QCOMPARE(answer.value(2).toDouble(), 90.5);
    const auto carpet = answer.value(3).value<QList<QList<double>>>();
    QCOMPARE(carpet.count(), rows);
    // With stats only the carpet is empty, and at(2) would be out of range.
    if (rows) {
        QCOMPARE(carpet.at(2), QList<double>({ 5, 6 }));
    }
    // The first corner passed to the request comes first in the query, and the second follows.
    QCOMPARE(
        pointsOf(_server->targets().first()), QStringLiteral("1.0000000000,2.0000000000,3.0000000000,4.0000000000"));
}

// Each row gives the request, the HTTP status, the body, and a piece of the warning that must be
// logged. The warning shows that the reply was refused for the intended reason and not for some
// other one.
void tst_TerrainQueryCopernicus::failureReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");

    // The status word is compared with its case: "Success" is not "success", even though the two
    // heights are fine.
    QTest::newRow("status Success") << int(Coordinates) << 200 << QByteArray(R"({"status":"Success","data":[1,2]})")
                                    << "Invalid terrain tile.";
    QTest::newRow("not json") << int(Path) << 200 << QByteArray("<html>") << "json doc parse error";
    // This is valid JSON, but with an array at the top level, so it gets past the parser and is
    // stopped by the next check.
    QTest::newRow("not an object") << int(Carpet) << 200 << QByteArray("[1,2]") << "json doc is no object";
    QTest::newRow("no data") << int(Coordinates) << 200 << QByteArray(R"({"status":"success"})")
                             << "required keys are missing: data";
    QTest::newRow("non-numeric height") << int(Coordinates) << 200
                                        << QByteArray(R"({"status":"success","data":[1,"high"]})") << "numeric heights";
    QTest::newRow("missing height") << int(Coordinates) << 200 << QByteArray(R"({"status":"success","data":[1,null]})")
                                    << "numeric heights";
    // _ask() requests two coordinates, so a reply with one number is a failure even though that
    // number is valid.
    QTest::newRow("fewer heights") << int(Coordinates) << 200 << QByteArray(R"({"status":"success","data":[1]})")
                                   << "numeric heights";
    QTest::newRow("data not an array") << int(Coordinates) << 200
                                       << QByteArray(R"({"status":"success","data":{"a":1}})") << "numeric heights";
    // The path result is taken from inside the "data" array, so an empty array has nothing to read
    // a step or a profile from.
    QTest::newRow("path, empty data") << int(Path) << 200 << QByteArray(R"({"status":"success","data":[]})")
                                      << "step or profile";
    QTest::newRow("path, profile not numbers")
        << int(Path) << 200 << QByteArray(R"({"status":"success","data":[{"step":[1,2],"profile":[1,"x"]}]})")
        << "step or profile";
    QTest::newRow("path, no step") << int(Path) << 200
                                   << QByteArray(R"({"status":"success","data":[{"profile":[1,2]}]})")
                                   << "step or profile";
    QTest::newRow("carpet, empty data") << int(Carpet) << 200 << QByteArray(R"({"status":"success","data":[]})")
                                        << "stats";
    // The stats are good here; one text value in a row is enough to refuse the whole carpet.
    QTest::newRow("carpet, text in a row")
        << int(Carpet) << 200
        << QByteArray(R"({"status":"success","data":[{"stats":{"min":1,"max":2},"carpet":[[1,"x"]]}]})")
        << "non-numeric carpet row";
    QTest::newRow("http 500") << int(Path) << 500 << QByteArray("broken") << "error:url:data";
    // The body is 1024 bytes over the cap and consists of spaces, which is not valid JSON either.
    // The warning about the size shows that the length is checked before any parsing.
    QTest::newRow("body over the cap") << int(Carpet) << 200
                                       << QByteArray(TerrainOnlineQuery::maxReplyBytes + 1024, ' ')
                                       << "Terrain reply too large";
}

void tst_TerrainQueryCopernicus::failureReplies()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);

    // The same reply is set for all three paths, so the row's mode alone decides which one is
    // asked.
    for (const char* path : { "/api/v1", "/api/v1/path", "/api/v1/carpet" }) {
        _server->setResponse(QLatin1String(path), { status, body });
    }
    // The text is escaped so that characters such as the dot in "tile." are taken literally. It
    // only has to occur somewhere in the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // In the HTTP 500 row the expected warning has this same text, so the message is announced
    // twice in all.
    if (status != 200) {
        // From the error signal as well as from the finished reply.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error:url:data")));
    }
    // A reply over the cap is told once, whether it was cut off on its way or arrived whole first.
    TerrainQueryCopernicus query;
    const QList<QVariant> answer = _ask(query, Mode(mode));
    // Two arguments for coordinates and four for the others. This also catches a missing answer,
    // for which _ask() returns an empty list with a count of 0.
    QCOMPARE(answer.count(), 4 - (mode == Coordinates ? 2 : 0));
    QCOMPARE(answer.value(0).toBool(), false);
    if (mode == Path || mode == Carpet) {
        // The numbers of a failed answer are NaN, so they cannot be taken for a real step or
        // height of 0. An absent argument would read as 0 and fail here.
        QVERIFY(std::isnan(answer.value(1).toDouble()));
        QVERIFY(std::isnan(answer.value(2).toDouble()));
    }
}

void tst_TerrainQueryCopernicus::emptyCoordinateListSendsNothing()
{
    TerrainQueryCopernicus query;
    QSignalSpy answers(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    query.requestCoordinateHeights({});
    // The mode stays at none, so the call must return before it marks a request as running.
    QCOMPARE(query.queryMode(), TerrainQueryInterface::QueryModeNone);
    // Gives a queued answer the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(answers.count(), 0);
    QVERIFY(_server->requests().isEmpty());
}

void tst_TerrainQueryCopernicus::silentServerEndsAtTheTransferTimeout()
{
    TerrainQueryCopernicus query;
    // The default is read before the test shortens it. Waiting for the full 10 seconds would also
    // use up the time _ask() allows.
    QCOMPARE(query.transferTimeout(), 10000);
    // A server that takes the request and never answers: the request still ends, as a failure.
    TestHttpServer::Response silent;
    silent.silent = true;
    _server->setResponse(QStringLiteral("/api/v1/path"), silent);
    // Has to be set before the request is sent. After 100 ms without an answer the request is
    // cancelled, which shows in the warnings as OperationCanceledError.
    query.setTransferTimeout(100);
    // One failure is logged twice, and each ignoreMessage() call covers a single message, so the
    // line is needed two times.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error:url:data.*OperationCanceledError")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error:url:data.*OperationCanceledError")));
    const QList<QVariant> answer = _ask(query, Path);
    QCOMPARE(answer.count(), 4);
    QCOMPARE(answer.value(0).toBool(), false);
    // A request that timed out is not sent a second time.
    QCOMPARE(_server->requests().count(), 1);
}

void tst_TerrainQueryCopernicus::selfSignedServerRefused()
{
    QFile certificateFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
    QFile keyFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    TestHttpServer secure;
    secure.useTls(QSslCertificate(certificateFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa));
    QVERIFY(secure.listen());
    // Replaces the address set by init(), so this test talks to the TLS server and not to _server.
    MapProviderServers::setBaseUrl(MapProviderServers::Copernicus, secure.url(QString()));
    // The reply itself is a good one, so the request can fail only because the connection is
    // refused.
    secure.setResponse(
        QStringLiteral("/api/v1/path"), { 200, R"({"status":"success","data":[{"step":[1,2],"profile":[1,2]}]})" });
    // Four warnings are expected for this one refusal: two about the certificate and two about the
    // failed request.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SSL error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SSL Certificate problem:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error:url:data")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error:url:data")));
    TerrainQueryCopernicus query;
    const QList<QVariant> answer = _ask(query, Path);
    QCOMPARE(answer.value(0).toBool(), false);
    // A missing answer would give 0 here, so NaN proves that the failure was really signalled.
    QVERIFY(std::isnan(answer.value(1).toDouble()));
}

QTEST_MAIN(tst_TerrainQueryCopernicus)
#include "tst_TerrainQueryCopernicus.moc"
