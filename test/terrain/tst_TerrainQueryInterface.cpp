// The base of the terrain back ends: a failure before any request, requests a back end does not
// implement, the failure answer of each mode, and a finished reply on a back end that does not
// read it.

#include "MapProviderServers.h"
#include "TerrainOfflineQuery.h"
#include "TerrainOnlineQuery.h"
#include "TestHttpServer.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// An online back end that leaves the reply handling to the base.
class PlainOnlineQuery : public TerrainOnlineQuery
{
public:
    // Plays the request method of a back end: the mode is stored before the request goes out,
    // since the base picks its answer signal by _queryMode, and _connectReply() leaves the reply's
    // signals to the base.
    void get(const QUrl& url, QueryMode mode)
    {
        _queryMode = mode;
        reply = _networkManager->get(QNetworkRequest(url));
        _connectReply(reply);
    }
    // Runs the base's failure path with the mode set as a request would have left it, without any
    // network.
    void fail(QueryMode mode)
    {
        _queryMode = mode;
        _requestFailed();
    }

    // A QPointer turns null when the base deletes the reply, which is how the tests below notice
    // that the handling is over.
    QPointer<QNetworkReply> reply;
};

} // namespace

class tst_TerrainQueryInterface : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void failureBeforeAnyRequest();
    void unsupportedRequestsAreNeverAnswered();
    void failureAnswerOfEachMode();
    void finishedReplyWithoutParserAnswersNothing();
    void failedReplyAnswersOnce();
};

void tst_TerrainQueryInterface::init()
{
    // The pattern matches any character, so a warning that a test has not announced fails it. Qt
    // Test drops this setting after each test function, hence init().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_TerrainQueryInterface::failureBeforeAnyRequest()
{
    TerrainOfflineQuery query;
    QSignalSpy coordinates(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    QSignalSpy carpet(&query, &TerrainQueryInterface::carpetHeightsReceived);
    // Announced before the call, and binding both ways: the warning is tolerated here, and the
    // test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_requestFailed.*Query Mode Not Supported$")));
    // Called by name through the meta-object, which pays no heed to C++ access. The query lives in
    // this thread, so the call has finished before the counts are read.
    QVERIFY(QMetaObject::invokeMethod(&query, "_requestFailed"));
    QCOMPARE(coordinates.count() + path.count() + carpet.count(), 0);
}

void tst_TerrainQueryInterface::unsupportedRequestsAreNeverAnswered()
{
    TerrainOfflineQuery offline;
    QSignalSpy carpet(&offline, &TerrainQueryInterface::carpetHeightsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("requestCarpetHeights.*Not Supported$")));
    offline.requestCarpetHeights(QGeoCoordinate(1, 2), QGeoCoordinate(3, 4), false);
    // Gives an answer that was posted, not emitted within the call, the chance to arrive and be
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(carpet.count(), 0);
    // A refused request leaves no mode behind.
    QCOMPARE(offline.queryMode(), TerrainQueryInterface::QueryModeNone);

    // The base class on its own refuses coordinate requests in the same way: a warning and no
    // signal.
    TerrainQueryInterface base;
    QSignalSpy coordinates(&base, &TerrainQueryInterface::coordinateHeightsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("requestCoordinateHeights.*Not Supported$")));
    base.requestCoordinateHeights({ QGeoCoordinate(1, 2) });
    QCOMPARE(coordinates.count(), 0);
}

void tst_TerrainQueryInterface::failureAnswerOfEachMode()
{
    PlainOnlineQuery query;
    QSignalSpy coordinates(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    QSignalSpy carpet(&query, &TerrainQueryInterface::carpetHeightsReceived);
    // All three modes fail on one object. A count of exactly 1 per signal then shows that no mode
    // also emits the signal of another, which would bring that count to 2.
    query.fail(TerrainQueryInterface::QueryModeCoordinates);
    query.fail(TerrainQueryInterface::QueryModePath);
    query.fail(TerrainQueryInterface::QueryModeCarpet);
    QCOMPARE(coordinates.count(), 1);
    QCOMPARE(path.count(), 1);
    QCOMPARE(carpet.count(), 1);
    QCOMPARE(coordinates.first().at(0).toBool(), false);
    QVERIFY(coordinates.first().at(1).value<QList<double>>().isEmpty());
    // Both signals begin with the success flag and two doubles, which a failure sets to NaN
    // because 0 could be taken for a real value.
    for (const QSignalSpy* spy : { &path, &carpet }) {
        QCOMPARE(spy->first().at(0).toBool(), false);
        QVERIFY(std::isnan(spy->first().at(1).toDouble()));
        QVERIFY(std::isnan(spy->first().at(2).toDouble()));
    }
}

void tst_TerrainQueryInterface::finishedReplyWithoutParserAnswersNothing()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/x"), { 200, "body" });
    PlainOnlineQuery query;
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    // get() fills the reply pointer before the event loop runs again, so a null pointer below
    // means a deleted reply and not one that was still to come.
    query.get(QUrl(server.url(QStringLiteral("/x"))), TerrainQueryInterface::QueryModePath);
    // The base deletes the reply once it has finished.
    QTRY_VERIFY(query.reply.isNull());
    QCOMPARE(path.count(), 0);
}

void tst_TerrainQueryInterface::failedReplyAnswersOnce()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/x"), { 503, "down" });
    PlainOnlineQuery query;
    QSignalSpy path(&query, &TerrainQueryInterface::pathHeightsReceived);
    // The error handler and the finished handler both report a 503, each with its own warning, yet
    // the receiver must get a single answer.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_requestError.*error:url:data")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_requestFinished.*error:url:data")));
    query.get(QUrl(server.url(QStringLiteral("/x"))), TerrainQueryInterface::QueryModePath);
    QTRY_VERIFY(query.reply.isNull());
    // Read after the reply is gone, when both handlers have run, so a second answer from either
    // would show here as 2.
    QCOMPARE(path.count(), 1);
    QCOMPARE(path.first().at(0).toBool(), false);
    QVERIFY(std::isnan(path.first().at(1).toDouble()));
}

QTEST_MAIN(tst_TerrainQueryInterface)
#include "tst_TerrainQueryInterface.moc"
