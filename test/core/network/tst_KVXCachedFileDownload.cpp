// Cached downloads against a real HTTP server on 127.0.0.1: the cache policy chosen by the age of
// the cached copy, the download time kept in the entry, and the retry of a failed refresh.

#include "KVXCachedFileDownload.h"
#include "KVXFileDownload.h"
#include "TestHttpServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDiskCache>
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
