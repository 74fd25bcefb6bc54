// File downloads against a real HTTP server on 127.0.0.1: names, errors, redirections, the size
// bound and local copies.

#include "KVXFileDownload.h"
#include "KVXTemporaryFile.h"
#include "KvxTestPath.h"
#include "TestHttpServer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Runs KVXFileDownload against a local HTTP server and checks what its completion signal reports
// and what lands on disk. A typical test registers responses on the server that init() creates
// anew for every test and data row, attaches a signal spy, starts a download and passes the spy to
// _wait(), which turns the single completion into a Result. The spy has to exist before download()
// is called, or an early completion would be missed. Requests that cannot start return false and
// emit nothing; later failures arrive as error text with an empty local path.
class tst_KVXFileDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void savedUnderTheRemoteName_data();
    void savedUnderTheRemoteName();
    void eachDownloadGetsItsOwnFile();
    void localFileIsCopied();
    void errors_data();
    void errors();
    void cancelled();
    void refused_data();
    void refused();
    void redirections_data();
    void redirections();
    void secureToInsecureRedirectionRefused();
    void sizeIsBounded();

private:
    // Holds the three arguments of downloadComplete in signal order. _wait() also puts its own
    // failures into error, in angle brackets, so they show up in the caller's comparison.
    struct Result {
        QString remote;
        QString local;
        QString error;
    };
    static Result _wait(KVXFileDownload& download, QSignalSpy& spy);
    static QByteArray _read(const QString& path);

    // Replaced before each test, so responses and request counts never carry over.
    std::unique_ptr<TestHttpServer> _server;
};

void tst_KVXFileDownload::initTestCase()
{
    // Static, so the directory outlives this function and stays in place as HOME for the whole
    // run.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXFileDownload::init()
{
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
}

// Expects a spy with no completion left from an earlier download, and empties it again, so that
// one spy can serve several downloads in turn.
tst_KVXFileDownload::Result tst_KVXFileDownload::_wait(KVXFileDownload&, QSignalSpy& spy)
{
    // wait() only notices signals emitted after it starts. Without the check for one already
    // recorded, a download that had finished earlier would run into the ten second timeout.
    if (spy.isEmpty() && !spy.wait(10000)) {
        return { QString(), QString(), QStringLiteral("<no completion>") };
    }
    // Exactly one completion per download.
    QTest::qWait(0);
    // The events processed just before give a second completion the chance to arrive and be
    // counted here.
    if (spy.count() != 1) {
        return { QString(), QString(), QStringLiteral("<%1 completions>").arg(spy.count()) };
    }
    const QList<QVariant> args = spy.takeFirst();
    return { args.at(0).toString(), args.at(1).toString(), args.at(2).toString() };
}

QByteArray tst_KVXFileDownload::_read(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void tst_KVXFileDownload::savedUnderTheRemoteName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namePattern");
    // Six digits go between the name and its extension, as in file-123456.json, and nothing of the
    // query may reach the file name.
    QTest::newRow("query dropped") << QStringLiteral("/meta/file.json?token=1")
                                   << QStringLiteral("^file-\\d{6}\\.json$");
    // The digits stand before the first dot, not the last: p-123456.json.xz. This keeps the
    // compound extension in one piece.
    QTest::newRow("every extension kept") << QStringLiteral("/p.json.xz") << QStringLiteral("^p-\\d{6}\\.json\\.xz$");
    QTest::newRow("no extension") << QStringLiteral("/README") << QStringLiteral("^README-\\d{6}$");
}

void tst_KVXFileDownload::savedUnderTheRemoteName()
{
    QFETCH(QString, path);
    QFETCH(QString, namePattern);
    // The response is registered without the query, "/meta/file.json" for the first row, while the
    // download below asks for the full address.
    _server->setResponse(path.section(QLatin1Char('?'), 0, 0), { 200, "payload", {} });
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QVERIFY(download.download(_server->url(path)));
    const Result result = _wait(download, spy);
    QCOMPARE(result.error, QString());
    // The query is dropped from the file name only; the reported address still has it.
    QCOMPARE(result.remote, _server->url(path));
    const QFileInfo info(result.local);
    QCOMPARE(info.absolutePath(), KVXTemporaryFile::temporaryDirectory());
    QVERIFY2(QRegularExpression(namePattern).match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QCOMPARE(_read(result.local), QByteArray("payload"));
}

void tst_KVXFileDownload::eachDownloadGetsItsOwnFile()
{
    // Two different bodies under one address make it visible which download wrote which file.
    _server->setResponses(QStringLiteral("/same.json"), { { 200, "first", {} }, { 200, "second", {} } });
    _server->setResponse(QStringLiteral("/dir/"), { 200, "listing", {} });
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QVERIFY(download.download(_server->url(QStringLiteral("/same.json"))));
    const Result first = _wait(download, spy);
    QVERIFY(download.download(_server->url(QStringLiteral("/same.json"))));
    const Result second = _wait(download, spy);
    QVERIFY(first.local != second.local);
    // Read only after both downloads have finished, so a second download that overwrote the first
    // file would be caught.
    QCOMPARE(_read(first.local), QByteArray("first"));
    QCOMPARE(_read(second.local), QByteArray("second"));

    // Has to come before the download that warns, and the test fails if the warning never appears.
    // An address ending in a slash has no last segment to take a name from, so the fallback name
    // is used.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unabled to parse filename from remote url"));
    QVERIFY(download.download(_server->url(QStringLiteral("/dir/"))));
    const Result unnamed = _wait(download, spy);
    QVERIFY2(QRegularExpression("^DownloadedFile-\\d{6}$").match(QFileInfo(unnamed.local).fileName()).hasMatch(),
        qPrintable(unnamed.local));
}

void tst_KVXFileDownload::localFileIsCopied()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("params.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("local bytes");
    // Closing flushes the buffered bytes; otherwise the copy could be made from an empty file.
    file.close();
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    // A plain path without a scheme is accepted as a source.
    QVERIFY(download.download(source));
    const Result result = _wait(download, spy);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.remote, source);
    // The result must be a separate file, not the source path handed back.
    QVERIFY(result.local != source);
    QCOMPARE(_read(result.local), QByteArray("local bytes"));
}

void tst_KVXFileDownload::errors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("404") << 404 << QStringLiteral("Error: File Not Found");
    // The number in the message is Qt's error code, not the HTTP status: for status 500 it is 401.
    QTest::newRow("500")
        << 500 << QStringLiteral("Error during download. Error: %1").arg(int(QNetworkReply::InternalServerError));
    // Without a Location header there is nowhere to go and Qt reports no error, so the status
    // itself has to turn this into a failure.
    QTest::newRow("302 without target") << 302 << QStringLiteral("Error during download. HTTP status 302");
}

void tst_KVXFileDownload::errors()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    _server->setResponse(QStringLiteral("/x.json"), { status, "body", {} });
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QVERIFY(download.download(_server->url(QStringLiteral("/x.json"))));
    const Result result = _wait(download, spy);
    QCOMPARE(result.error, error);
    // The server does send a body with the error, but it must not be offered as a downloaded file.
    QCOMPARE(result.local, QString());
    QCOMPARE(result.remote, _server->url(QStringLiteral("/x.json")));
}

void tst_KVXFileDownload::cancelled()
{
    TestHttpServer::Response silent;
    silent.silent = true;
    _server->setResponse(QStringLiteral("/slow"), silent);
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QVERIFY(download.download(_server->url(QStringLiteral("/slow"))));
    // Waits until the request has reached the server, so that the abort hits a transfer in
    // progress and not one still being set up.
    QTRY_COMPARE(_server->count(QStringLiteral("/slow")), 1);
    // The test has no access to the reply through the class itself and relies on it being in the
    // object tree below download.
    auto* reply = download.findChild<QNetworkReply*>();
    QVERIFY(reply);
    // abort() emits finished() before it returns, so the completion may already be in the spy when
    // _wait() looks.
    reply->abort();
    QCOMPARE(_wait(download, spy).error, QStringLiteral("Download cancelled"));

    // A closed port: the connection is refused.
    QTcpServer closed;
    // Port 0 lets the system pick a free port.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // Must be read before close(), after which serverPort() returns 0.
    const quint16 port = closed.serverPort();
    closed.close();
    QVERIFY(download.download(QStringLiteral("http://127.0.0.1:%1/file").arg(port)));
    QCOMPARE(_wait(download, spy).error,
        QStringLiteral("Error during download. Error: %1").arg(int(QNetworkReply::ConnectionRefusedError)));
}

void tst_KVXFileDownload::refused_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty") << QString() << QStringLiteral("downloadFile empty");
    // The bracket that opens the IPv6 host is never closed, so QUrl cannot parse the address.
    QTest::newRow("invalid") << QStringLiteral("http://[::1") << QStringLiteral("Remote URL is invalid");
}

void tst_KVXFileDownload::refused()
{
    QFETCH(QString, remote);
    QFETCH(QString, warning);
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(!download.download(remote));
    // Gives a completion that was queued time to arrive, so the zero below also covers late
    // signals.
    QTest::qWait(10);
    QCOMPARE(spy.count(), 0);
}

void tst_KVXFileDownload::redirections_data()
{
    QTest::addColumn<int>("hops");
    // An empty target lets the chain end on the test server; otherwise the last hop points to this
    // address.
    QTest::addColumn<QString>("finalTarget");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("one hop") << 1 << QString() << true;
    // The limit is inclusive: exactly maxRedirects hops succeed and the next row's extra hop
    // fails.
    QTest::newRow("the most allowed") << KVXFileDownload::maxRedirects << QString() << true;
    QTest::newRow("one too many") << KVXFileDownload::maxRedirects + 1 << QString() << false;
    QTest::newRow("to a local file") << 1 << QStringLiteral("file:///etc/hostname") << false;
    QTest::newRow("to another scheme") << 1 << QStringLiteral("ftp://127.0.0.1/file") << false;
}

void tst_KVXFileDownload::redirections()
{
    QFETCH(int, hops);
    QFETCH(QString, finalTarget);
    QFETCH(bool, succeeds);
    // Two hops give /hop0 to /hop1 and /hop1 to /hop2, where /hop2 holds the final answer. With
    // one hop and a file address, /hop0 points straight to that file.
    for (int i = 0; i < hops; i++) {
        const QByteArray next
            = (i + 1 < hops || finalTarget.isEmpty()) ? "/hop" + QByteArray::number(i + 1) : finalTarget.toUtf8();
        _server->setResponse(QStringLiteral("/hop%1").arg(i), { 302, QByteArray(), { { "Location", next } } });
    }
    _server->setResponse(QStringLiteral("/hop%1").arg(hops), { 200, "arrived", {} });
    KVXFileDownload download;
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    // Only the rows with a foreign scheme expect this warning. Announcing it for the others would
    // fail them, since an expected message that never comes is an error.
    if (!finalTarget.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Redirection to a scheme other than http"));
    }
    QVERIFY(download.download(_server->url(QStringLiteral("/hop0"))));
    const Result result = _wait(download, spy);
    // Reported under the address the caller asked for.
    QCOMPARE(result.remote, _server->url(QStringLiteral("/hop0")));
    QCOMPARE(result.error.isEmpty(), succeeds);
    if (succeeds) {
        QCOMPARE(_read(result.local), QByteArray("arrived"));
    } else {
        QCOMPARE(result.local, QString());
    }
}

void tst_KVXFileDownload::secureToInsecureRedirectionRefused()
{
    if (!QSslSocket::supportsSsl()) {
        QSKIP("No TLS backend");
    }
    const QString dir = kvxTestPath(KVX_TEST_TLS_DIR);
    QFile certificateFile(dir + QStringLiteral("/tls-test.crt"));
    QFile keyFile(dir + QStringLiteral("/tls-test.key"));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!certificate.isNull() && !key.isNull());
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // Makes the client accept the test server's certificate.
    trusting.addCaCertificate(certificate);
    // The default applies to connections set up later in the whole process, so it must be in place
    // before the first download below, and it stays in force for the tests that follow.
    QSslConfiguration::setDefaultConfiguration(trusting);

    TestHttpServer secure;
    // The certificate and key are set before the server starts to listen.
    secure.useTls(certificate, key);
    QVERIFY(secure.listen());
    _server->setResponse(QStringLiteral("/plain.txt"), { 200, "plain", {} });
    secure.setResponse(QStringLiteral("/secure.txt"), { 200, "secure", {} });
    // The absolute http address leads from the secure server to the plain one.
    secure.setResponse(QStringLiteral("/down"),
        { 302, QByteArray(), { { "Location", _server->url(QStringLiteral("/plain.txt")).toUtf8() } } });
    // A relative target keeps the scheme and host of the request, so this redirection stays on
    // https.
    secure.setResponse(QStringLiteral("/along"), { 302, QByteArray(), { { "Location", "/secure.txt" } } });

    {
        // Redirecting within https must work. It also proves that the certificate is accepted, so
        // the failure in the next block comes from the redirection and not from the handshake.
        KVXFileDownload download;
        QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
        QVERIFY(download.download(secure.url(QStringLiteral("/along"))));
        const Result result = _wait(download, spy);
        QCOMPARE(result.error, QString());
        QCOMPARE(_read(result.local), QByteArray("secure"));
    }
    {
        KVXFileDownload download;
        QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Redirection from https to http refused"));
        QVERIFY(download.download(secure.url(QStringLiteral("/down"))));
        const Result result = _wait(download, spy);
        QCOMPARE(
            result.error, QStringLiteral("Error during download. Redirection from a secure to an insecure address."));
        QCOMPARE(result.local, QString());
        // No request reached the plain server: the redirection is refused before anything is sent
        // over the insecure connection.
        QCOMPARE(_server->count(QStringLiteral("/plain.txt")), 0);
    }
}

void tst_KVXFileDownload::sizeIsBounded()
{
    _server->setResponse(QStringLiteral("/big.bin"), { 200, QByteArray(100000, 'x'), {} });
    KVXFileDownload download;
    // Set before the download starts; the body is a hundred times larger than this bound.
    download.setMaxDownloadSize(1000);
    QSignalSpy spy(&download, &KVXFileDownload::downloadComplete);
    QVERIFY(download.download(_server->url(QStringLiteral("/big.bin"))));
    const Result result = _wait(download, spy);
    // The message names the bound, not the size of the file.
    QCOMPARE(result.error, QStringLiteral("Error during download. The file is larger than 1000 bytes."));
    // Whatever was received before the bound was passed must not be reported as a result.
    QCOMPARE(result.local, QString());
}

// No test needs a window, so a QCoreApplication with its event loop is enough.
QTEST_GUILESS_MAIN(tst_KVXFileDownload)
#include "tst_KVXFileDownload.moc"
