// TCP link against a server on 127.0.0.1: its configuration, its worker on the test's thread
// (options, refusals, the server closing) and the link on its own thread.

#include "CommsTestHelpers.h"
#include "TCPConfiguration.h"
#include "TCPLink.h"
#include "TCPWorker.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Drives the TCP side at three depths. The configuration is checked as a plain object, with its
// keys read back from QSettings. The worker is called directly on the test's thread, so signals
// emitted inside a call are already counted when it returns, while those that wait on the socket
// need the event loop turned by a spy's wait() or a QTRY macro. The link runs its worker on
// another thread, and its results arrive through the event loop. The settings store is shared by
// the tests and emptied before each one.
class tst_TCPLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void configurationDefaultsAndHostWrites();
    void configurationSettingsKeys();
    void loadKeepsThePortWithinItsRule_data();
    void loadKeepsThePortWithinItsRule();

    // The worker on this thread.
    void connectsWithItsSocketOptions();
    void refusedConnectionGivesOneErrorThenDisconnected();
    void emptyHostFails();
    void serverClosingDisconnectsAndReconnectWorks();
    void writeWhileUnconnectedIsRefused();

    // The link on its own thread.
    void linkRunsOnItsNamedThreadAndCarriesBytes();
    void linkErrorNamesHostAndPort();

private:
    static quint16 closedPort();
};

void tst_TCPLink::initTestCase()
{
    initCommsTestProcess();
}

void tst_TCPLink::init()
{
    // Tests and data rows reuse the root Group/Link0, so a key left by one, such as a stored port,
    // would be loaded by the next.
    QSettings().clear();
}

// Gives a port on which nothing listens. Port 0 lets the system pick a free one; the number is
// read while the server still holds it, and the server's destructor then stops listening, so a
// connection to that port is refused.
quint16 tst_TCPLink::closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void tst_TCPLink::configurationDefaultsAndHostWrites()
{
    TCPConfiguration config(QStringLiteral("Tcp"));
    QCOMPARE(config.port(), quint16(5760));
    QCOMPARE(config.host(), QString());

    QSignalSpy hostSpy(&config, &TCPConfiguration::hostChanged);
    config.setHost(QStringLiteral("127.0.0.1"));
    QCOMPARE(config.host(), QStringLiteral("127.0.0.1"));
    config.setHost(QStringLiteral("127.0.0.1"));
    QCOMPARE(hostSpy.count(), 1);
    // Only address text is taken: a host name leaves no address.
    config.setHost(QStringLiteral("localhost"));
    QCOMPARE(config.host(), QString());
    QCOMPARE(hostSpy.count(), 2);
}

void tst_TCPLink::configurationSettingsKeys()
{
    TCPConfiguration saved(QStringLiteral("Saved"));
    saved.setHost(QStringLiteral("10.0.0.7"));
    saved.setPort(5762);
    QSettings settings;
    saved.saveSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(settings.value("Group/Link0/host").toString(), QStringLiteral("10.0.0.7"));
    QCOMPARE(settings.value("Group/Link0/port").toUInt(), 5762u);

    TCPConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(loaded.host(), QStringLiteral("10.0.0.7"));
    QCOMPARE(loaded.port(), quint16(5762));
    // The caller owns the duplicate, which comes back as a base pointer: the unique_ptr deletes
    // it, and the cast below reaches host().
    std::unique_ptr<LinkConfiguration> copy(LinkConfiguration::duplicateSettings(&loaded));
    QCOMPARE(qobject_cast<TCPConfiguration*>(copy.get())->host(), QStringLiteral("10.0.0.7"));
}

// A damaged or hand-edited settings file: a port the editor would refuse keeps the current one.
void tst_TCPLink::loadKeepsThePortWithinItsRule_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("port");

    QTest::newRow("zero") << QVariant(0) << 5760;
    // 70000 is above 65535, and cutting it to 16 bits would give 4464: the expected 5760 shows the
    // value is refused, not wrapped.
    QTest::newRow("beyond range") << QVariant(70000) << 5760;
    QTest::newRow("not a number") << QVariant("abc") << 5760;
    QTest::newRow("in range") << QVariant(5770) << 5770;
}

void tst_TCPLink::loadKeepsThePortWithinItsRule()
{
    QFETCH(QVariant, stored);
    QFETCH(int, port);

    QSettings settings;
    settings.setValue(QStringLiteral("Group/Link0/port"), stored);
    // The refused rows are the ones expecting the default port. ignoreMessage() also demands the
    // message: a row whose warning does not come fails.
    if (port == 5760) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has an invalid port:")));
    }
    TCPConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(int(loaded.port()), port);
}

void tst_TCPLink::connectsWithItsSocketOptions()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TCPWorker worker;
    worker.setupSocket();
    QSignalSpy connectedSpy(&worker, &LinkWorker::connected);
    worker.connectToHost({ QHostAddress(QHostAddress::LocalHost), server.serverPort() });
    // The server does not have to accept: the system completes the handshake for a listening
    // socket, and turning the event loop lets the worker hear of it.
    QTRY_COMPARE(connectedSpy.count(), 1);
    QVERIFY(worker.isDeviceConnected());

    QTcpSocket* socket = worker.socket();
    // The options are read back from the connected socket, since QAbstractSocket has no native
    // socket to ask before a connection attempt.
    QCOMPARE(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    QCOMPARE(socket->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    QCOMPARE(socket->socketOption(QAbstractSocket::TypeOfServiceOption).toInt(), TCPWorker::typeOfService);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Already connected to"));
    worker.connectToHost({ QHostAddress(QHostAddress::LocalHost), server.serverPort() });
    QCOMPARE(connectedSpy.count(), 1);
}

void tst_TCPLink::refusedConnectionGivesOneErrorThenDisconnected()
{
    TCPWorker worker;
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Socket error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* failed:"));
    worker.connectToHost({ QHostAddress(QHostAddress::LocalHost), closedPort() });
    // Both signals are counted without turning the event loop, so connectToHost() has to settle a
    // refused connection before it returns. The two warnings are announced before the call for the
    // same reason.
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(!worker.isDeviceConnected());
    // Nothing follows later either.
    QTest::qWait(50);
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(disconnectedSpy.count(), 1);
}

void tst_TCPLink::emptyHostFails()
{
    // A new configuration: no host, port 5760.
    TCPWorker worker;
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Socket error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* failed:"));
    worker.connectToHost({ QHostAddress(), TCPConfiguration::defaultPort });
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(disconnectedSpy.count(), 1);
}

void tst_TCPLink::serverClosingDisconnectsAndReconnectWorks()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TCPWorker worker;
    worker.setupSocket();
    QSignalSpy connectedSpy(&worker, &LinkWorker::connected);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QSignalSpy receivedSpy(&worker, &LinkWorker::dataReceived);
    worker.connectToHost({ QHostAddress(QHostAddress::LocalHost), server.serverPort() });
    QTRY_VERIFY(server.hasPendingConnections());
    // nextPendingConnection() gives a child of the server. Declared after the server, this pointer
    // is destroyed first and the socket takes itself off its parent, so it is not deleted twice.
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    accepted->write("hello");
    QVERIFY(receivedSpy.wait(2000));
    QCOMPARE(receivedSpy.first().first().toByteArray(), QByteArrayLiteral("hello"));

    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Socket error:.*RemoteHostClosedError"));
    accepted->close();
    QVERIFY(disconnectedSpy.wait(2000));
    // A close by the other side reaches the worker as a socket error, so one error is reported
    // along with the disconnected signal.
    QCOMPARE(errorSpy.count(), 1);
    QVERIFY(!worker.isDeviceConnected());

    worker.connectToHost({ QHostAddress(QHostAddress::LocalHost), server.serverPort() });
    // The same worker connects again without another setupSocket(). The spy has counted since the
    // start: 1 from the first connection, 2 now.
    QTRY_COMPARE(connectedSpy.count(), 2);
}

void tst_TCPLink::writeWhileUnconnectedIsRefused()
{
    TCPWorker worker;
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    worker.writeData(QByteArrayLiteral("early"));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), QStringLiteral("Socket is not connected"));
    worker.writeData(QByteArray());
    // The worker is still unconnected, yet the text is about the empty data: that check comes
    // before the one for the connection.
    QCOMPARE(errorSpy.last().first().toString(), QStringLiteral("Data to Send is Empty"));
}

void tst_TCPLink::linkRunsOnItsNamedThreadAndCarriesBytes()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    auto config = std::make_shared<TCPConfiguration>(QStringLiteral("Sitl"));
    config->setHost(QStringLiteral("127.0.0.1"));
    config->setPort(server.serverPort());
    TCPLink link(config);
    QCOMPARE(link.workerThread()->objectName(), QStringLiteral("TCP_Sitl"));
    QVERIFY(!link.isSecureConnection());

    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy receivedSpy(&link, &LinkInterface::bytesReceived);
    // A true result is not yet the connection: the connected signal comes later, through the event
    // loop that the next wait turns.
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));
    QVERIFY(link.isConnected());
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());

    const QByteArray command("command");
    link.sendBytes(reinterpret_cast<const uint8_t*>(command.constData()), uint16_t(command.size()));
    // TCP may hand over the 7 bytes in pieces, so the read waits until all are there.
    QTRY_COMPARE(accepted->bytesAvailable(), qint64(command.size()));
    QCOMPARE(accepted->readAll(), command);
    accepted->write("telemetry");
    QVERIFY(receivedSpy.wait(2000));
    QCOMPARE(receivedSpy.first().at(1).toByteArray(), QByteArrayLiteral("telemetry"));

    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.disconnect();
    QVERIFY(disconnectedSpy.wait(2000));
    QVERIFY(!link.isConnected());
}

void tst_TCPLink::linkErrorNamesHostAndPort()
{
    auto config = std::make_shared<TCPConfiguration>(QStringLiteral("Refused"));
    config->setHost(QStringLiteral("127.0.0.1"));
    config->setPort(closedPort());
    TCPLink link(config);
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Socket error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* failed:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
    link.connect();
    // The error is counted right after this wait, so it has to be delivered no later than the
    // disconnected signal.
    QVERIFY(disconnectedSpy.wait(3000));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().at(0).toString(), QStringLiteral("TCP Link Error"));
    // Just the start is compared: the name, host and port come from the configuration, and the
    // text after them is left open.
    QVERIFY(errorSpy.first().at(1).toString().startsWith(
        QStringLiteral("Link Refused: (Host: 127.0.0.1 Port: %1) ").arg(config->port())));
}

// Builds main() with a QCoreApplication, whose event loop the spies and sockets need. The moc
// include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TCPLink)
#include "tst_TCPLink.moc"
