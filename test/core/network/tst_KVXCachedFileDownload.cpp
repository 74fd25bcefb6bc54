// Cached downloads against a real HTTP server on 127.0.0.1: the cache policy chosen by the age of
// the cached copy, the download time kept in the entry, and the retry of a failed refresh.

#include "KVXCachedFileDownload.h"
#include "KVXFileDownload.h"
#include "TestHttpServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

class tst_KVXCachedFileDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cachePolicyByAge();
    void failedRefreshIsRetriedOnce();
    void failedRefreshNeverMixesBodies_data();
    void failedRefreshNeverMixesBodies();
    void onlyHttpAddresses();

private:
    QString _download(KVXCachedFileDownload& download, const QString& url, int maxAge, QString* error = nullptr);
    QDateTime _downloadTime(const QString& url) const;

    std::unique_ptr<TestHttpServer> _server;
    std::unique_ptr<QTemporaryDir> _cacheDir;
};

void tst_KVXCachedFileDownload::initTestCase()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXCachedFileDownload::init()
{
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    _cacheDir = std::make_unique<QTemporaryDir>();
}

QString tst_KVXCachedFileDownload::_download(
    KVXCachedFileDownload& download, const QString& url, int maxAge, QString* error)
{
    QSignalSpy spy(&download, &KVXCachedFileDownload::downloadComplete);
    if (!download.download(url, maxAge) || !spy.wait(10000)) {
        return QStringLiteral("<not completed>");
    }
    const QList<QVariant> args = spy.takeFirst();
    if (error) {
        *error = args.at(2).toString();
    }
    QFile file(args.at(1).toString());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no file>");
}

QDateTime tst_KVXCachedFileDownload::_downloadTime(const QString& url) const
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(_cacheDir->path());
    return cache.metaData(QUrl(url)).attributes().value(QNetworkRequest::User).toDateTime();
}

void tst_KVXCachedFileDownload::cachePolicyByAge()
{
    const QString path = QStringLiteral("/component.json");
    const QString url = _server->url(path);
    // Fresh by the server's own rules for an hour: only the maximum age sends it to the network.
    _server->setResponses(
        path, { { 200, "version 1", { { "Cache-Control", "max-age=3600" } } }, { 200, "version 2", {} } });
    KVXCachedFileDownload download(_cacheDir->path());

    // No entry: the network layer's own rules, and the entry gets its download time.
    QCOMPARE(_download(download, url, 3600), QStringLiteral("version 1"));
    QCOMPARE(_server->count(path), 1);
    const QDateTime stamped = _downloadTime(url);
    QVERIFY(stamped.isValid());

    // Young enough: the cached copy, without asking the server; the entry keeps its time.
    QCOMPARE(_download(download, url, 3600), QStringLiteral("version 1"));
    QCOMPARE(_server->count(path), 1);
    QCOMPARE(_downloadTime(url), stamped);

    // Older than the maximum age (0 s, once the clock has moved on): the network.
    QTRY_VERIFY(QDateTime::currentDateTime() > stamped);
    QCOMPARE(_download(download, url, 0), QStringLiteral("version 2"));
    QCOMPARE(_server->count(path), 2);
    // The network's answer is a new entry with a time of its own.
    QVERIFY(_downloadTime(url) > stamped);
}

void tst_KVXCachedFileDownload::failedRefreshIsRetriedOnce()
{
    const QString path = QStringLiteral("/events.json");
    const QString url = _server->url(path);
    _server->setResponses(path,
        { { 200, "cached", { { "Cache-Control", "max-age=3600" } } }, { 500, "broken", {} }, { 200, "fresh", {} } });
    KVXCachedFileDownload download(_cacheDir->path());
    QCOMPARE(_download(download, url, 3600), QStringLiteral("cached"));
    const QDateTime stamped = _downloadTime(url);
    QTRY_VERIFY(QDateTime::currentDateTime() > stamped);

    QString error;
    const QString body = _download(download, url, 0, &error);
    QCOMPARE(error, QString());
    // The forced refresh failed; the retry under the default rules answered.
    QVERIFY2(body == QStringLiteral("fresh") || body == QStringLiteral("cached"), qPrintable(body));
    QVERIFY(_server->count(path) >= 2);
}

void tst_KVXCachedFileDownload::failedRefreshNeverMixesBodies_data()
{
    QTest::addColumn<QByteArray>("cacheControl");
    QTest::addColumn<bool>("bodyWithHeaders");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("requests");

    // A copy still fresh by the server's rules is what the retry gets, without asking again; a
    // copy the server's rules call stale sends the retry to the network.
    QTest::newRow("fresh copy, error body with its headers") << QByteArray("max-age=3600") << true << "cached" << 2;
    QTest::newRow("fresh copy, error body after its headers") << QByteArray("max-age=3600") << false << "cached" << 2;
    QTest::newRow("stale copy, error body with its headers") << QByteArray("no-cache") << true << "fresh" << 3;
    QTest::newRow("stale copy, error body after its headers") << QByteArray("no-cache") << false << "fresh" << 3;
}

// The cached copy is older than the caller allows, so the refresh must come from the network; the
// server answers it with an error. What the caller gets is the cached copy or the server's next
// answer, whole, never the error body in front of the cached copy (nor the cached copy reported as
// the refresh).
void tst_KVXCachedFileDownload::failedRefreshNeverMixesBodies()
{
    QFETCH(QByteArray, cacheControl);
    QFETCH(bool, bodyWithHeaders);
    QFETCH(QString, expected);
    QFETCH(int, requests);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int requestCount = 0;
    QPointer<QTcpSocket> failing;
    const QByteArray errorBody = "broken";
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* const socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) {
                    return;
                }
                const int request = ++requestCount;
                const QByteArray body = request == 1 ? "cached" : request == 2 ? errorBody : "fresh";
                QByteArray answer
                    = QByteArray(request == 2 ? "HTTP/1.1 500 Internal Server Error\r\n" : "HTTP/1.1 200 OK\r\n")
                    + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
                if (request == 1) {
                    answer += "Cache-Control: " + cacheControl + "\r\n";
                }
                answer += "\r\n";
                if (request == 2 && !bodyWithHeaders) {
                    socket->write(answer);
                    socket->flush();
                    failing = socket;
                    return;
                }
                socket->write(answer + body);
                socket->disconnectFromHost();
            });
        }
    });
    const QString url = QStringLiteral("http://127.0.0.1:%1/events.json").arg(server.serverPort());

    KVXCachedFileDownload download(_cacheDir->path());
    QCOMPARE(_download(download, url, 3600), QStringLiteral("cached"));
    // The copy was fetched an hour ago.
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(_cacheDir->path());
        QTRY_VERIFY(cache.metaData(QUrl(url)).isValid());
        QNetworkCacheMetaData metaData = cache.metaData(QUrl(url));
        QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
        attributes.insert(KVXCachedFileDownload::downloadTimeAttribute, QDateTime::currentDateTime().addSecs(-3600));
        metaData.setAttributes(attributes);
        cache.updateMetaData(metaData);
    }

    QSignalSpy spy(&download, &KVXCachedFileDownload::downloadComplete);
    QVERIFY(download.download(url, 60));
    QVERIFY(spy.wait(10000));
    if (failing) {
        failing->write(errorBody);
        failing->disconnectFromHost();
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).toString(), QString());
    QFile file(spy.at(0).at(1).toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    QCOMPARE(requestCount, requests);
}

void tst_KVXCachedFileDownload::onlyHttpAddresses()
{
    KVXCachedFileDownload download(_cacheDir->path());
    QSignalSpy spy(&download, &KVXCachedFileDownload::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not an http\\(s\\) address"));
    QVERIFY(!download.download(QStringLiteral("/etc/hostname"), 60));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not an http\\(s\\) address"));
    QVERIFY(!download.download(QStringLiteral("file:///etc/hostname"), 60));
    QTest::qWait(10);
    QCOMPARE(spy.count(), 0);
}

QTEST_GUILESS_MAIN(tst_KVXCachedFileDownload)
#include "tst_KVXCachedFileDownload.moc"
