// Streamed flight logs: the ULog file the stream writer makes from LOGGING_DATA packets (gaps,
// duplicates, split messages), the log manager's files and start/stop commands against a vehicle
// played by the test, and the upload form captured by an HTTPS server on 127.0.0.1.

#include "AppSettings.h"
#include "Fact.h"
#include "FakeTelemetryServiceVehicle.h"
#include "KvxTestPath.h"
#include "MAVLinkLogFiles.h"
#include "MAVLinkLogManager.h"
#include "QmlObjectListModel.h"
#include "SettingsTestHelpers.h"
#include "ULogStreamWriter.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Sixteen bytes in all: the eight-byte literal plus eight zero bytes. Tests put it in front of the
// first packet's data, so the sizes they check include these 16 bytes.
const QByteArray ulogHeader = QByteArray("ULog\x01\x12\x35\x01", 8) + QByteArray(8, '\x00');

// One ULog message: payload size (little-endian), type, payload.
QByteArray ulogMessage(char type, const QByteArray& payload)
{
    // The size counts the payload alone, not the three bytes before it: type 'I' with "abc" gives
    // 03 00 'I' 'a' 'b' 'c', six bytes. Two size bytes limit a payload to 65535. The leading
    // QByteArray makes each + append a byte; bare chars would be added up as integers.
    return QByteArray(1, char(payload.size() & 0xff)) + char(payload.size() >> 8) + type + payload;
}

QByteArray dropout(int msecs)
{
    // The explicit length 3 keeps the zero byte inside the literal, where a plain C string would
    // end after its first byte. The result is a message of type 'O' with a two-byte payload, the
    // milliseconds in little-endian order: dropout(250) is 02 00 'O' FA 00.
    return QByteArray("\x02\x00O", 3) + char(msecs & 0xff) + char(msecs >> 8);
}

QByteArray readFile(const QString& path)
{
    // A file that can't be opened reads as empty, so a comparison with expected log bytes fails
    // instead of stopping the test here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An HTTPS server that answers every POST with the status given, keeping each request's body.
class UploadServer : public QObject
{
public:
    // Loads the test's certificate and key, listens on the loopback address and makes the
    // certificate acceptable to clients in this process. Upload tests create the server before the
    // manager, so the changed TLS defaults are in place before an upload starts.
    UploadServer()
    {
        QFile certificateFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
        QFile keyFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
        certificateFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        certificate = QSslCertificate(certificateFile.readAll());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // The server asks the client for no certificate of its own; only the client checks its
        // peer.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(configuration);
        // One signal may stand for several queued connections, so the loop takes them until
        // nextPendingConnection() returns null. Each socket then feeds _read(), which may run
        // several times for a single request.
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            }
        });
        // Port 0 lets the system choose a free port, which url() reads back, so runs side by side
        // don't compete for a fixed one.
        server.listen(QHostAddress::LocalHost, 0);
        // The client trusts the test's certificate, and only for this test process.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(certificate);
        // This default outlives the object: later connections in the process start from it, and
        // each further UploadServer adds the certificate to it again.
        QSslConfiguration::setDefaultConfiguration(client);
    }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1/upload").arg(server.serverPort()); }

    // Read when a reply is written, so a test can change it after the server has started.
    int status = 200;
    // A request is added once its whole body has arrived. The entry at the same index in headers
    // holds its request line and header fields.
    QList<QByteArray> bodies;
    QList<QByteArray> headers;
    QSslServer server;
    QSslCertificate certificate;

private:
    // Collects data until one request is complete, records it, replies and closes. TCP may deliver
    // the form in pieces of any size, so each return before that point just waits for the next
    // readyRead.
    void _read(QTcpSocket* socket)
    {
        // A reference into the hash, which creates an empty buffer on a socket's first data. It is
        // dead after the remove() below, so head and body have to be copied out before that.
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QByteArray head = buffer.left(end);
        const QRegularExpressionMatch length
            = QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)")).match(QString::fromLatin1(head));
        // The body starts four bytes after end, past the blank line. With end at 100 and a length
        // of 20, the request is complete at 124 buffered bytes. A request without a Content-Length
        // never counts as complete and gets no reply.
        if (!length.hasMatch() || buffer.size() - end - 4 < length.captured(1).toLongLong()) {
            return;
        }
        headers.append(head);
        bodies.append(buffer.mid(end + 4));
        _buffers.remove(socket);
        // The length 2 is that of the "ok" body and must change with it. The connection is
        // announced as closing, so one socket carries one request.
        socket->write(
            "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        // Closes only after the pending reply has been written out.
        socket->disconnectFromHost();
    }

    // Unfinished requests by socket, so that uploads on parallel connections don't mix their
    // bytes.
    QHash<QTcpSocket*, QByteArray> _buffers;
};

} // namespace

// Each test gets new settings and an empty save directory from init(), then builds its manager
// through _makeManager() around a vehicle of its own. The test plays the autopilot: it answers
// queued commands with answerCommand() and emits logData and armedChanged itself.
class tst_MAVLinkLogManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void init();
    void cleanup();
    void streamWriter_data();
    void streamWriter();
    void corruptHeaderEndsTheStream();
    void splitMessageWrittenOnce();
    void logFileNamedBySystemAndTime();
    void deniedStartDeletesTheFile();
    void armingKeepsTheLogStartedByHand();
    void uploadForm();
    void uploadDeletesWhenAsked();
    void uploadNeedsAnEmail();
    void refusedUploadLogsStatusThenError();

private:
    MAVLinkLogManager* _makeManager(FakeTelemetryServiceVehicle& vehicle);

    std::unique_ptr<SettingsFixture> _fixture;
    std::unique_ptr<AppSettings> _appSettings;
    std::unique_ptr<QTemporaryDir> _dataDir;
    std::unique_ptr<MAVLinkLogManager> _manager;
};

void tst_MAVLinkLogManager::init()
{
    // The settings fixture is made first and released last, so AppSettings lives entirely within
    // it. The save path has to be set before a test builds a manager, which works with files below
    // that directory.
    _fixture = std::make_unique<SettingsFixture>();
    _dataDir = std::make_unique<QTemporaryDir>();
    _appSettings = std::make_unique<AppSettings>();
    _appSettings->savePath()->setRawValue(_dataDir->path());
}

void tst_MAVLinkLogManager::cleanup()
{
    // The manager goes first because it was given a plain pointer to _appSettings. The rest
    // follows in an order that keeps the fixture until the end.
    _manager.reset();
    _appSettings.reset();
    _dataDir.reset();
    _fixture.reset();
}

MAVLinkLogManager* tst_MAVLinkLogManager::_makeManager(FakeTelemetryServiceVehicle& vehicle)
{
    // The assignment builds the new manager before it destroys an old one. A test that needs the
    // first one gone beforehand must reset _manager itself.
    _manager = std::make_unique<MAVLinkLogManager>(vehicle, _appSettings.get());
    return _manager.get();
}

void tst_MAVLinkLogManager::streamWriter_data()
{
    // Each row sends two packets and states what the file must hold between their messages, and
    // whether the second message is written at all.
    QTest::addColumn<int>("firstSequence");
    QTest::addColumn<int>("secondSequence");
    QTest::addColumn<QByteArray>("between");
    QTest::addColumn<bool>("secondWritten");
    QTest::newRow("duplicate") << 5 << 5 << QByteArray() << false;
    QTest::newRow("next") << 5 << 6 << QByteArray() << true;
    // From 5 to 9 the packets 6, 7 and 8 are missing; at 10 ms for each, the dropout is 30 ms.
    QTest::newRow("three lost") << 5 << 9 << dropout(30) << true;
    // Packets 6 to 45 are missing, which would make 400 ms, but the dropout stops at 250.
    QTest::newRow("forty lost, capped") << 5 << 46 << dropout(250) << true;
    // The sequence is a 16-bit counter, so 0 directly follows 65535 and nothing was lost.
    QTest::newRow("counter wraps") << 65535 << 0 << QByteArray() << true;
    // A packet from behind the current sequence is dropped and leaves no dropout mark either.
    QTest::newRow("old") << 10 << 3 << QByteArray() << false;
}

void tst_MAVLinkLogManager::streamWriter()
{
    QFETCH(int, firstSequence);
    QFETCH(int, secondSequence);
    QFETCH(QByteArray, between);
    QFETCH(bool, secondWritten);
    QTemporaryDir dir;
    ULogStreamWriter writer(dir.filePath(QStringLiteral("stream.ulg")));
    QVERIFY(writer.open());
    const QByteArray first = ulogMessage('I', "abc");
    const QByteArray second = ulogMessage('D', "defgh");
    QVERIFY(writer.processStreamData(uint16_t(firstSequence), 0, ulogHeader + first));
    // Returns true even for a duplicate or old packet: dropping one is no reason to end the
    // stream.
    QVERIFY(writer.processStreamData(uint16_t(secondSequence), 0, second));
    writer.close();
    const QByteArray expected = ulogHeader + first + between + (secondWritten ? second : QByteArray());
    QCOMPARE(readFile(writer.fileName()), expected);
    // The count covers the header and any dropout message as well as the logged data.
    QCOMPARE(writer.bytesWritten(), quint32(expected.size()));
}

void tst_MAVLinkLogManager::corruptHeaderEndsTheStream()
{
    QTemporaryDir dir;
    ULogStreamWriter writer(dir.filePath(QStringLiteral("stream.ulg")));
    QVERIFY(writer.open());
    QTest::ignoreMessage(QtWarningMsg, "Corrupt log header. Canceling log download.");
    // Fifteen bytes, one fewer than ulogHeader and none of them matching it. A false return is how
    // the writer says that the stream can't go on.
    QVERIFY(!writer.processStreamData(1, 0, QByteArray(15, 'x')));
}

void tst_MAVLinkLogManager::splitMessageWrittenOnce()
{
    QTemporaryDir dir;
    ULogStreamWriter writer(dir.filePath(QStringLiteral("stream.ulg")));
    QVERIFY(writer.open());
    // 43 bytes with its three-byte prefix, cut into pieces of 10, 20 and 13.
    const QByteArray whole = ulogMessage('D', QByteArray(40, 'p'));
    const QByteArray next = ulogMessage('L', "xy");
    // Header and the start of the message; its middle (no message starts there); its end and the next.
    QVERIFY(writer.processStreamData(1, 0, ulogHeader + whole.left(10)));
    // The offset 255 says that no message begins in this packet, so all of it continues the
    // pending one.
    QVERIFY(writer.processStreamData(2, 255, whole.mid(10, 20)));
    // The offset is where the first new message begins: 43 - 30 = 13 bytes finish the old message,
    // and next starts right after them.
    QVERIFY(writer.processStreamData(3, uint8_t(whole.size() - 30), whole.mid(30) + next));
    // Nothing pending: a packet without a message start is dropped.
    QVERIFY(writer.processStreamData(4, 255, "zzz"));
    // An offset beyond the data is skipped.
    QVERIFY(writer.processStreamData(5, 200, "zzz"));
    writer.close();
    QCOMPARE(readFile(writer.fileName()), ulogHeader + whole + next);
}

void tst_MAVLinkLogManager::logFileNamedBySystemAndTime()
{
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEnableAutoUpload(false);
    manager->startLogging();
    // Logging counts as running as soon as the command is sent, before the vehicle has answered.
    QVERIFY(manager->logRunning());
    QCOMPARE(vehicle.commands.count(), 1);
    QCOMPARE(vehicle.commands.first().command, 2510);
    QCOMPARE(vehicle.commands.first().compId, 1);
    vehicle.answerCommand(0);
    QCOMPARE(manager->logFiles()->count(), 1);
    auto* const entry = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    // System 1 padded to three digits, then date, time and milliseconds. The fixed widths make
    // name order equal to time order for one system.
    QVERIFY(QRegularExpression(QStringLiteral("^001-\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3}$"))
                .match(entry->name())
                .hasMatch());
    QVERIFY(entry->writing());
    const QString path = manager->logDirectory() + QLatin1Char('/') + entry->name() + QStringLiteral(".ulg");
    QVERIFY(QFile::exists(path));
    emit vehicle.logData(1, 0, ulogHeader + ulogMessage('I', "abc"));
    // 16 header bytes plus the six of the message: the entry's size follows the stream while the
    // file is still open.
    QCOMPARE(entry->size(), quint32(ulogHeader.size() + 6));
    manager->stopLogging();
    // The vehicle doesn't answer this command, yet the log is closed and complete at once:
    // stopping doesn't wait for a reply.
    QCOMPARE(vehicle.commands.last().command, 2511);
    QVERIFY(!manager->logRunning());
    QVERIFY(!entry->writing());
    QCOMPARE(readFile(path), ulogHeader + ulogMessage('I', "abc"));

    // A second manager lists the file, in name order with others.
    QFile(manager->logDirectory() + QStringLiteral("/000-early.ulg")).open(QIODevice::WriteOnly);
    // Destroys the first manager before the second one scans the directory.
    _manager.reset();
    MAVLinkLogManager* const again = _makeManager(vehicle);
    QCOMPARE(again->logFiles()->count(), 2);
    QCOMPARE(qobject_cast<MAVLinkLogFiles*>(again->logFiles()->get(0))->name(), QStringLiteral("000-early"));
}

void tst_MAVLinkLogManager::deniedStartDeletesTheFile()
{
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    QVERIFY(manager->canStartLog());
    manager->startLogging();
    QCOMPARE(manager->logFiles()->count(), 1);
    QTest::ignoreMessage(QtWarningMsg, "Start MAVLink log command denied.");
    // Result 2 refuses the command. The entry was already listed before the answer, so the refusal
    // has to take back both the entry and its file.
    vehicle.answerCommand(2);
    QVERIFY(!manager->canStartLog());
    QVERIFY(!manager->logRunning());
    QCOMPARE(manager->logFiles()->count(), 0);
    QVERIFY(QDir(manager->logDirectory()).entryList({ QStringLiteral("*.ulg") }, QDir::Files).isEmpty());
    // No more starts for this vehicle.
    manager->startLogging();
    // answerCommand() took the refused command off the list, so zero means that the second
    // startLogging() sent nothing.
    QCOMPARE(vehicle.commands.count(), 0);
}

void tst_MAVLinkLogManager::armingKeepsTheLogStartedByHand()
{
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEnableAutoStart(true);
    manager->setEnableAutoUpload(false);
    // Started on the ground, then the vehicle arms with automatic logging on.
    manager->startLogging();
    vehicle.answerCommand(0);
    const QByteArray first = ulogMessage('I', "abc");
    emit vehicle.logData(1, 0, ulogHeader + first);
    // The flag is set before the signal, so the manager finds the same state whether it uses the
    // argument or asks the vehicle.
    vehicle.isArmed = true;
    emit vehicle.armedChanged(true);
    QCOMPARE(manager->logFiles()->count(), 1);
    // The start command was already answered and removed; arming must not send another or open a
    // second file.
    QVERIFY(vehicle.commands.isEmpty());
    const QByteArray second = ulogMessage('D', "defgh");
    emit vehicle.logData(2, 0, second);

    // Disarming with automatic logging on ends it, whole, in its one file.
    vehicle.isArmed = false;
    emit vehicle.armedChanged(false);
    QVERIFY(!manager->logRunning());
    QCOMPARE(vehicle.commands.count(), 1);
    QCOMPARE(vehicle.commands.first().command, 2511); // MAV_CMD_LOGGING_STOP
    auto* const entry = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    QVERIFY(entry);
    QVERIFY(!entry->writing());
    // Sequences 1 and 2 follow each other, so the two messages must stand side by side with no
    // dropout between them.
    QCOMPARE(readFile(manager->logDirectory() + QLatin1Char('/') + entry->name() + QStringLiteral(".ulg")),
        ulogHeader + first + second);
}

void tst_MAVLinkLogManager::uploadForm()
{
    UploadServer server;
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEnableAutoUpload(false);
    manager->setEmailAddress(QStringLiteral("pilot@example.org"));
    manager->setUploadURL(server.url());
    manager->setWindSpeed(5);
    manager->startLogging();
    vehicle.answerCommand(0);
    emit vehicle.logData(1, 0, ulogHeader + ulogMessage('I', "abc"));
    manager->stopLogging();
    auto* const entry = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    entry->setSelected(true);
    // The spy has to exist before the upload starts, or it could miss the signal.
    QSignalSpy succeeded(manager, &MAVLinkLogManager::succeed);
    manager->uploadLog();
    QVERIFY(manager->uploading());
    // Waiting runs the event loop, which client and server share in this one thread; without it
    // neither side would make progress.
    QVERIFY(succeeded.wait(5000));
    QTRY_VERIFY(!manager->uploading());
    QVERIFY(entry->uploaded());
    const QString path = manager->logDirectory() + QLatin1Char('/') + entry->name();
    QVERIFY(QFile::exists(path + QStringLiteral(".uploaded")));

    QCOMPARE(server.bodies.count(), 1);
    const QByteArray body = server.bodies.first();
    const QList<QByteArray> names { "email", "description", "source", "version", "type", "windSpeed", "rating",
        "public", "feedback", "videoUrl", "filearg" };
    qsizetype at = 0;
    for (const QByteArray& name : names) {
        // Searching from the previous hit checks the order as well as the presence of the fields.
        // A missing name gives -1 and fails both conditions; the second one only lets the first
        // field stand at offset 0.
        const qsizetype found = body.indexOf("form-data; name=\"" + name + "\"", at);
        QVERIFY2(found > at || (at == 0 && found >= 0), name.constData());
        at = found;
    }
    QVERIFY(body.contains("pilot@example.org"));
    QVERIFY(body.contains("flightreport"));
    // The test sets no description or feedback, so this text is filled in by the manager.
    QVERIFY(body.contains("None Given"));
    QVERIFY(body.contains("filename=\"" + entry->name().toLatin1() + ".ulg\""));
    QVERIFY(body.contains(ulogHeader + ulogMessage('I', "abc")));
}

void tst_MAVLinkLogManager::uploadDeletesWhenAsked()
{
    UploadServer server;
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEmailAddress(QStringLiteral("pilot@example.org"));
    manager->setUploadURL(server.url());
    manager->setDeleteAfterUpload(true);
    // Auto-upload on: stopping the stream uploads it.
    manager->startLogging();
    vehicle.answerCommand(0);
    emit vehicle.logData(1, 0, ulogHeader);
    // Created before stopLogging(), because with automatic upload that call is what starts the
    // transfer.
    QSignalSpy succeeded(manager, &MAVLinkLogManager::succeed);
    manager->stopLogging();
    QVERIFY(succeeded.wait(5000));
    QTRY_COMPARE(manager->logFiles()->count(), 0);
    // No name filter here, so a leftover ".uploaded" marker would fail the test just as the log
    // itself would.
    QVERIFY(QDir(manager->logDirectory()).entryList(QDir::Files).isEmpty());
}

void tst_MAVLinkLogManager::uploadNeedsAnEmail()
{
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEnableAutoUpload(false);
    manager->startLogging();
    vehicle.answerCommand(0);
    manager->stopLogging();
    auto* const entry = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    entry->setSelected(true);
    manager->uploadLog();
    QVERIFY(!manager->uploading());
    // Without an address the request ends by clearing the selection; no server is needed since
    // nothing is sent.
    QVERIFY(!entry->selected());
    // An empty URL stores the default one.
    manager->setUploadURL(QString());
    QCOMPARE(manager->uploadURL(), MAVLinkLogManager::defaultUploadURL);
}

void tst_MAVLinkLogManager::refusedUploadLogsStatusThenError()
{
    UploadServer server;
    server.status = 500;
    FakeTelemetryServiceVehicle vehicle;
    MAVLinkLogManager* const manager = _makeManager(vehicle);
    manager->setEnableAutoUpload(false);
    manager->setEmailAddress(QStringLiteral("pilot@example.org"));
    manager->setUploadURL(server.url());
    manager->startLogging();
    vehicle.answerCommand(0);
    emit vehicle.logData(1, 0, ulogHeader);
    manager->stopLogging();
    auto* const entry = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    entry->setSelected(true);
    // The status code first, then the reply's own error text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Log Upload Error: 500 status: \\D")));
    QSignalSpy failed(manager, &MAVLinkLogManager::failed);
    manager->uploadLog();
    QVERIFY(failed.wait(5000));
    QTRY_VERIFY(!manager->uploading());
    QVERIFY(!entry->uploaded());
}

// Runs the tests with an event loop but no GUI, which sockets and timers need.
QTEST_GUILESS_MAIN(tst_MAVLinkLogManager)
#include "tst_MAVLinkLogManager.moc"
