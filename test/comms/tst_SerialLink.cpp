// Serial link over a real pseudo-terminal pair: its worker on the test's thread (open, line
// settings, refusals, write errors, a device that goes away) and the link on its own thread.

#include "CommsTestHelpers.h"
#include "PtyPair.h"
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "SerialWorker.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Tests the serial transport against a pseudo-terminal, where the test holds one end and the code
// under test opens the other. The first group calls a SerialWorker directly on the test's thread:
// setupPort() comes first, then connectToPort(), and results can be read from the spies right
// after the call. The second group goes through SerialLink, whose worker has its own thread, so
// results have to be waited for. The list of available ports is overridden for the whole process
// in several tests, and cleanup() restores it.
class tst_SerialLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The worker on this thread.
    void opensWithTheLineSettings();
    void writeRefusals_data();
    void writeRefusals();
    void failedOpenIsReportedEveryAttempt();
    void bootloaderPortIsRefused();
    void listedPortThatDisappearsIsClosed();
    void listedPortWithoutDisplayNameStaysOpen();
    void unlistedPortClosesWhenItsDeviceGoes();

    // The link on its own thread.
    void linkRunsOnItsNamedThreadAndCarriesBytes();
    void onlyADirectUsbLinkIsSecure();
    void connectedLinkKeepsItsSettingsWhenTheConfigurationChanges();
    void linkErrorNamesThePort();

private:
    // Only name and baud rate are set here; the other line settings keep the defaults of the
    // structure.
    static SerialWorker::Settings settingsFor(const QString& portName, int baud = 57600)
    {
        SerialWorker::Settings settings;
        settings.portName = portName;
        settings.baud = baud;
        return settings;
    }
};

void tst_SerialLink::initTestCase()
{
    initCommsTestProcess();
}

void tst_SerialLink::cleanup()
{
    KVXSerialPortInfo::restoreAvailablePorts();
    CommsTest::cleanUpLinks();
}

void tst_SerialLink::opensWithTheLineSettings()
{
    PtyPair pty;
    SerialWorker worker;
    // Has to come before connectToPort() in each worker test.
    worker.setupPort();
    QSignalSpy connectedSpy(&worker, &LinkWorker::connected);
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    worker.connectToPort(settingsFor(pty.slavePath(), 115200));
    // No waiting is needed: the worker lives on this thread, so its signals arrive during the
    // call.
    QCOMPARE(connectedSpy.count(), 1);
    QVERIFY(worker.isDeviceConnected());
    // Read back from the terminal itself, which shows that the rate reached the device and not
    // just the settings.
    QCOMPARE(pty.outputSpeed(), speed_t(B115200));
    // A pseudo-terminal has no modem lines; refusing DTR is no link error.
    QCOMPARE(errorSpy.count(), 0);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Already connected to"));
    // Asks for 57600 on a port already open at 115200. The request is turned down with a warning
    // and must not announce a second connection.
    worker.connectToPort(settingsFor(pty.slavePath()));
    QCOMPARE(connectedSpy.count(), 1);

    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    worker.disconnectFromPort();
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(!worker.isDeviceConnected());
}

void tst_SerialLink::writeRefusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");

    // Each row breaks one condition only, so the error text tells which check caught it.
    QTest::newRow("empty data") << true << QByteArray() << "Data to Send is Empty";
    QTest::newRow("closed port") << false << QByteArray("x") << "Port is not Connected";
}

void tst_SerialLink::writeRefusals()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, data);
    QFETCH(QString, error);

    PtyPair pty;
    SerialWorker worker;
    worker.setupPort();
    if (open) {
        worker.connectToPort(settingsFor(pty.slavePath()));
        QVERIFY(worker.isDeviceConnected());
    }
    // Created after the connect, so the counts cover the write alone.
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy sentSpy(&worker, &LinkWorker::dataSent);
    worker.writeData(data);
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), error);
    QCOMPARE(sentSpy.count(), 0);
    // The refusal must also hold on the wire: nothing arrives at the other end.
    QCOMPARE(pty.read(1, 50), QByteArray());
}

void tst_SerialLink::failedOpenIsReportedEveryAttempt()
{
    SerialWorker worker;
    worker.setupPort();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    // Two rounds, because reporting an error only once applies to a device that vanished while
    // open; a new attempt has to report its own failure.
    for (int attempt = 1; attempt <= 2; attempt++) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
        worker.connectToPort(settingsFor(QStringLiteral("/dev/kvx-no-such-port")));
        QCOMPARE(errorSpy.count(), attempt);
        // Only the beginning is compared, as the reason after it comes from the system.
        QVERIFY(errorSpy.last().first().toString().startsWith(QStringLiteral("Could not open port: ")));
        // A failed attempt ends with disconnected although the port was never open, so a listener
        // can rely on that signal for both outcomes.
        QCOMPARE(disconnectedSpy.count(), attempt);
    }
}

void tst_SerialLink::bootloaderPortIsRefused()
{
    PtyPair pty;
    // The worker is given just a path; that it leads to a bootloader can only be learned from this
    // list, which therefore has to be in place before the connect.
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(-1, -1, QStringLiteral("PX4 BL FMU v5.x")) });
    SerialWorker worker;
    worker.setupPort();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not connecting to bootloader"));
    worker.connectToPort(settingsFor(pty.slavePath()));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), QStringLiteral("Not connecting to a bootloader"));
    QCOMPARE(disconnectedSpy.count(), 1);
    // The refusal comes with the port closed, so the bootloader is not left with an open
    // connection.
    QVERIFY(!worker.port()->isOpen());
}

void tst_SerialLink::listedPortThatDisappearsIsClosed()
{
    PtyPair pty;
    // With the port in the list at connect time, its later absence from the list counts as
    // unplugging.
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    SerialWorker worker;
    worker.setupPort();
    worker.connectToPort(settingsFor(pty.slavePath()));
    QVERIFY(worker.isDeviceConnected());

    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QElapsedTimer unplugged;
    unplugged.start();
    // Only the list changes; the terminal stays alive, so no read error can be what closes the
    // port.
    KVXSerialPortInfo::overrideAvailablePorts({});
    QVERIFY(disconnectedSpy.wait(3000));
    // Within about a second: at the next presence check.
    QVERIFY(unplugged.elapsed() < 2 * SerialWorker::availabilityCheckMsecs);
    QVERIFY(!worker.port()->isOpen());
}

void tst_SerialLink::listedPortWithoutDisplayNameStaysOpen()
{
    PtyPair pty;
    KVXSerialPortInfo::Description d;
    d.systemLocation = pty.slavePath(); // listed, but without a short name
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(d) });
    SerialWorker worker;
    worker.setupPort();
    worker.connectToPort(settingsFor(pty.slavePath()));
    QVERIFY(worker.isDeviceConnected());

    // The wait below lasts one check interval plus 300 ms, so a presence check falls within it. A
    // check that compared short names only would miss this port and close it.
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    // One presence check later it is still open.
    QVERIFY(!disconnectedSpy.wait(SerialWorker::availabilityCheckMsecs + 300));
    QVERIFY(worker.port()->isOpen());
}

void tst_SerialLink::unlistedPortClosesWhenItsDeviceGoes()
{
    // The enumeration never lists a pseudo-terminal: its device node tells whether it is there.
    KVXSerialPortInfo::overrideAvailablePorts({});
    PtyPair pty;
    SerialWorker worker;
    worker.setupPort();
    worker.connectToPort(settingsFor(pty.slavePath()));
    QVERIFY(worker.isDeviceConnected());

    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    // The warning is expected exactly here: the test also fails if the lost device goes
    // unmentioned in the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Port error:"));
    QElapsedTimer unplugged;
    unplugged.start();
    // With the other end closed, reading from the terminal fails, as it does with a pulled cable.
    pty.closeMaster();
    QVERIFY(disconnectedSpy.wait(3000));
    // At the first read error, not at the next presence check.
    QVERIFY(unplugged.elapsed() < SerialWorker::availabilityCheckMsecs);
    QVERIFY(!worker.port()->isOpen());
    // The read errors of the vanished device are reported once, and so are writes still on their
    // way to it.
    QVERIFY(errorSpy.count() <= 1);
    const int reported = errorSpy.count();
    // On a port that was never opened the same call reports "Port is not Connected"; after a loss
    // it stays silent, so that queued writes do not add errors.
    worker.writeData(QByteArray("late"));
    QCOMPARE(errorSpy.count(), reported);
}

void tst_SerialLink::linkRunsOnItsNamedThreadAndCarriesBytes()
{
    PtyPair pty;
    auto config = std::make_shared<SerialConfiguration>(QStringLiteral("Radio"));
    config->setPortName(pty.slavePath());
    config->setBaud(57600);
    SerialLink link(config);
    // The thread name is made of a fixed prefix and the name of the configuration, Serial_ +
    // Radio.
    QCOMPARE(link.workerThread()->objectName(), QStringLiteral("Serial_Radio"));

    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy receivedSpy(&link, &LinkInterface::bytesReceived);
    QSignalSpy sentSpy(&link, &LinkInterface::bytesSent);
    // A true result only means that the attempt has begun; the port is opened on the worker's
    // thread, so the signal has to be awaited before isConnected() can hold.
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));
    QVERIFY(link.isConnected());

    QVERIFY(pty.write(QByteArrayLiteral("from the vehicle")));
    QTRY_VERIFY(!receivedSpy.isEmpty());
    QByteArray received;
    for (const QList<QVariant>& arguments : std::as_const(receivedSpy)) {
        received += arguments.at(1).toByteArray();
    }
    QTRY_COMPARE(received.size(), qsizetype(16));
    QCOMPARE(received, QByteArrayLiteral("from the vehicle"));

    const QByteArray command("to the vehicle");
    link.sendBytes(reinterpret_cast<const uint8_t*>(command.constData()), uint16_t(command.size()));
    // Checked at the far end of the terminal first, since the signal alone would not prove that
    // the bytes left.
    QCOMPARE(pty.read(command.size(), 2000), command);
    // One sendBytes() call is answered by one bytesSent, which may arrive a little after the data.
    QTRY_COMPARE(sentSpy.count(), 1);

    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.disconnect();
    QVERIFY(disconnectedSpy.wait(2000));
    QVERIFY(!link.isConnected());
}

void tst_SerialLink::connectedLinkKeepsItsSettingsWhenTheConfigurationChanges()
{
    // The worker works on the copy it got at connect time, never on the configuration itself.
    PtyPair pty;
    // Listed, so that the presence check goes by the list. The name set later is not in it, and a
    // worker that read the configuration again would close the port.
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    auto config = std::make_shared<SerialConfiguration>(QStringLiteral("Copy"));
    config->setPortName(pty.slavePath());
    config->setBaud(115200);
    SerialLink link(config);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.connect();
    QVERIFY(connectedSpy.wait(2000));

    config->setPortName(QStringLiteral("/dev/kvx-elsewhere"));
    config->setBaud(9600);
    // Long enough for one presence check to run after the change.
    QVERIFY(!disconnectedSpy.wait(SerialWorker::availabilityCheckMsecs + 300));
    QVERIFY(link.isConnected());
    // Still the rate from connect time, not the 9600 set since.
    QCOMPARE(pty.outputSpeed(), speed_t(B115200));
    link.disconnect();
    QVERIFY(disconnectedSpy.wait(2000));
}

void tst_SerialLink::onlyADirectUsbLinkIsSecure()
{
    auto config = std::make_shared<SerialConfiguration>(QStringLiteral("Board"));
    SerialLink link(config);
    QVERIFY(!link.isSecureConnection());
    // Changed after the link was built: the answer is taken from the configuration at each call,
    // unlike the line settings, which are copied on connecting.
    config->setUsbDirect(true);
    QVERIFY(link.isSecureConnection());
}

void tst_SerialLink::linkErrorNamesThePort()
{
    auto config = std::make_shared<SerialConfiguration>(QStringLiteral("Missing"));
    config->setPortName(QStringLiteral("/dev/kvx-no-such-port"));
    SerialLink link(config);
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    // Two warnings are required, one from the worker that could not open the port and one for the
    // link's error report.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
    link.connect();
    // The worker reports its error before disconnected, so once this signal is here the error has
    // been counted too.
    QVERIFY(disconnectedSpy.wait(2000));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().at(0).toString(), QStringLiteral("Serial Link Error"));
    // The link puts its own name and the port in front of the worker's text; the system's reason
    // at the end is left open.
    QVERIFY(errorSpy.first().at(1).toString().startsWith(
        QStringLiteral("Link Missing: (Port: /dev/kvx-no-such-port) Could not open port: ")));
}

QTEST_GUILESS_MAIN(tst_SerialLink)
#include "tst_SerialLink.moc"
