// The auto-connect pass with a made-up port list and real ports behind it (pseudo-terminals,
// sockets on 127.0.0.1): when and how USB boards open, what never opens, the automatic UDP link,
// failures told once, the forwarding links, the RTK base station and the NMEA sources.

#include "AutoConnectSettings.h"
#include "CommsTestHelpers.h"
#include "KVXPositionManager.h"
#include "LinkFactory.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "PtyPair.h"
#include "RtkBaseStation.h"
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "UDPConfiguration.h"
#include "UdpIODevice.h"
#include "msgs/heartbeat.h"
#include "msgs/setup_signing.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

class FakeBaseStation : public RtkBaseStation
{
public:
    bool receiverRunning() const override { return running; }
    void startReceiver(const QString& device, const QString& description) override
    {
        starts << device + QLatin1Char('|') + description;
        running = true;
    }
    void stopReceiver() override
    {
        stops++;
        running = false;
    }

    QStringList starts;
    int stops = 0;
    bool running = false;
};

// An automatic UDP link whose close never comes back as "disconnected": it stays listed, closed,
// as the automatic link did once after a vehicle had timed out.
class StuckUdpLink : public LinkInterface
{
public:
    explicit StuckUdpLink(const SharedLinkConfigurationPtr& config)
        : LinkInterface(config, nullptr)
    {
    }
    void disconnect() override { _connected = false; }
    bool isConnected() const override { return _connected; }
    // The close that never came: the manager lets go of it.
    void release() { emit disconnected(); }
    bool connect() override
    {
        _connected = true;
        emit connected();
        return true;
    }

protected:
    void _writeBytes(const QByteArray&) override { }

private:
    bool _connected = false;
};

class StuckUdpLinkFactory : public LinkFactory
{
public:
    LinkConfiguration* createConfiguration(int, const QString&) override { return nullptr; }
    LinkConfiguration* duplicateConfiguration(const LinkConfiguration&) override { return nullptr; }
    SharedLinkInterfacePtr createLink(const SharedLinkConfigurationPtr& config) override
    {
        made++;
        return std::make_shared<StuckUdpLink>(config);
    }
    int made = 0;
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

} // namespace

class tst_LinkManagerAutoConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boardOpensOnTheSeventhPass_data();
    void boardOpensOnTheSeventhPass();
    void timerPassListsPortsOffTheGuiThread();
    void boardClassSwitchedOffIsNotOpened();
    void bootloaderPortNeverOpens();
    void failingPortIsReportedOnce();
    void exactlyOneAutomaticUdpLinkNeverSaved();
    void closedAutomaticUdpLinkOpensAgain();
    void nothingOpensWhileSuspended();
    void forwardingLinkForwardsWithoutStealing();
    void forwardingHostWithoutPortMakesNoLink();
    void supportForwardingRefusesAnUnusableHost();
    void supportCopyWithForwardingSwitchedOff();
    void rtkReceiverGoesToTheBaseStation();
    void nmeaOverUdp();
    void nmeaSerialPortStaysAwayFromMavlink();
    void initStartsThePassOutsideTestMode();

private:
    static AutoConnectSettings* autoConnect() { return SettingsManager::instance()->autoConnectSettings(); }
    static void passes(int count);
    static QList<SharedLinkInterfacePtr> serialLinks();

    // Outlives the test function: the links on it are closed in cleanup() before it goes.
    PtyPair& _newPty()
    {
        _pty = std::make_unique<PtyPair>();
        return *_pty;
    }

    RecordingAppBackend _messages;
    FakeBaseStation _baseStation;
    std::unique_ptr<PtyPair> _pty;
};

void tst_LinkManagerAutoConnect::initTestCase()
{
    initCommsTestProcess();
    MAVLinkProtocol::instance()->init();
    RtkBaseStation::install(&_baseStation);
}

void tst_LinkManagerAutoConnect::init()
{
    QSettings().clear();
    _messages.messages.clear();
    _messages.titles.clear();
    _baseStation = FakeBaseStation();
    autoConnect()->autoConnectUDP()->setRawValue(false);
    autoConnect()->autoConnectPixhawk()->setRawValue(true);
    autoConnect()->autoConnectSiKRadio()->setRawValue(true);
    autoConnect()->autoConnectLibrePilot()->setRawValue(true);
    autoConnect()->autoConnectRTKGPS()->setRawValue(true);
    autoConnect()->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    autoConnect()->udpListenPort()->setRawValue(0);
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), false);
    KVXSerialPortInfo::overrideAvailablePorts({});
}

void tst_LinkManagerAutoConnect::cleanup()
{
    // A pass with nothing listed lets go of an NMEA port and of the base station's receiver.
    autoConnect()->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    KVXSerialPortInfo::overrideAvailablePorts({});
    passes(1);
    KVXSerialPortInfo::restoreAvailablePorts();
    CommsTest::cleanUpLinks();
    QTRY_COMPARE(LinkManager::instance()->links().size(), 0);
    _pty.reset();
}

void tst_LinkManagerAutoConnect::passes(int count)
{
    for (int i = 0; i < count; i++) {
        QVERIFY(QMetaObject::invokeMethod(LinkManager::instance(), "_updateAutoConnectLinks"));
    }
}

QList<SharedLinkInterfacePtr> tst_LinkManagerAutoConnect::serialLinks()
{
    QList<SharedLinkInterfacePtr> links;
    for (const SharedLinkInterfacePtr& link : LinkManager::instance()->links()) {
        if (qobject_cast<SerialLink*>(link.get())) {
            links << link;
        }
    }
    return links;
}

void tst_LinkManagerAutoConnect::boardOpensOnTheSeventhPass_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("boardName");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("usbDirect");

    QTest::newRow("Pixhawk") << 9900 << 17 << "PX4 FMU V2" << 115200 << true;
    QTest::newRow("SiK radio") << 1027 << 24597 << "SiK Radio" << 57600 << false;
    QTest::newRow("OpenPilot") << 8352 << 16733 << "OpenPilot CC3D" << 115200 << false;
}

void tst_LinkManagerAutoConnect::boardOpensOnTheSeventhPass()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, boardName);
    QFETCH(int, baud);
    QFETCH(bool, usbDirect);

    PtyPair& pty = _newPty();
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(vendorId, productId) });
    passes(6);
    QCOMPARE(serialLinks().size(), 0);
    passes(1);
    QCOMPARE(serialLinks().size(), 1);

    const SharedLinkInterfacePtr link = serialLinks().first();
    auto* config = qobject_cast<SerialConfiguration*>(link->linkConfiguration().get());
    QVERIFY(config);
    QCOMPARE(config->name(), QStringLiteral("%1 on %2 (AutoConnect)").arg(boardName, pty.slaveName()));
    QCOMPARE(config->portName(), pty.slavePath());
    QCOMPARE(config->baud(), baud);
    QCOMPARE(config->usbDirect(), usbDirect);
    QVERIFY(config->isDynamic());
    QVERIFY(config->isAutoConnect());
    QCOMPARE(link->isSecureConnection(), usbDirect);
    QCOMPARE(LinkManager::instance()->isUsbDirectLink(link.get()), usbDirect);
    // Never a saved configuration: it goes with its link.
    QVERIFY(!LinkManager::instance()->configurations().contains(link->linkConfiguration()));

    QTRY_VERIFY(link->isConnected());
    QCOMPARE(pty.outputSpeed(), baud == 115200 ? speed_t(B115200) : speed_t(B57600));
    // Already connected: later passes leave it alone.
    passes(8);
    QCOMPARE(serialLinks().size(), 1);
}

// The timer's pass lists the ports on the scanner's thread (a slow listing would stall the views'
// frames) and then counts and opens a board as a whole pass does.
void tst_LinkManagerAutoConnect::timerPassListsPortsOffTheGuiThread()
{
    PtyPair& pty = _newPty();
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    LinkManager* const manager = LinkManager::instance();
    // A tick while the list is still being made starts no second one; the passes run as the lists
    // come back, until the board has waited its six passes and opens.
    const auto timerPass = [manager] { return QMetaObject::invokeMethod(manager, "_startAutoConnectPass"); };
    QTRY_VERIFY_WITH_TIMEOUT(timerPass() && serialLinks().size() == 1, 10000);
    auto* const scannerThread = manager->findChild<QThread*>(QStringLiteral("SerialPortScanner"));
    QVERIFY(scannerThread);
    QVERIFY(scannerThread->isRunning());
    QVERIFY(scannerThread != QThread::currentThread());
    QTRY_VERIFY(serialLinks().first()->isConnected());
}

void tst_LinkManagerAutoConnect::boardClassSwitchedOffIsNotOpened()
{
    PtyPair& pty = _newPty();
    autoConnect()->autoConnectPixhawk()->setRawValue(false);
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    passes(8);
    QCOMPARE(serialLinks().size(), 0);
    // Switched on again, the port is already past its wait.
    autoConnect()->autoConnectPixhawk()->setRawValue(true);
    passes(7);
    QCOMPARE(serialLinks().size(), 1);
    QTRY_VERIFY(serialLinks().first()->isConnected());
}

void tst_LinkManagerAutoConnect::bootloaderPortNeverOpens()
{
    PtyPair& pty = _newPty();
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(-1, -1, QStringLiteral("PX4 BL FMU v5.x")) });
    passes(12);
    QCOMPARE(serialLinks().size(), 0);

    // Once it has left the bootloader, its wait begins.
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(-1, -1, QStringLiteral("PX4 FMU v5.x")) });
    passes(6);
    QCOMPARE(serialLinks().size(), 0);
    passes(1);
    QCOMPARE(serialLinks().size(), 1);
    QCOMPARE(serialLinks().first()->linkConfiguration()->name(),
        QStringLiteral("Pixhawk on %1 (AutoConnect)").arg(pty.slaveName()));
    QTRY_VERIFY(serialLinks().first()->isConnected());
}

void tst_LinkManagerAutoConnect::failingPortIsReportedOnce()
{
    KVXSerialPortInfo::Description d;
    d.portName = QStringLiteral("ttyKVX0");
    d.systemLocation = QStringLiteral("/dev/kvx-missing-board");
    d.hasVendorIdentifier = d.hasProductIdentifier = true;
    d.vendorIdentifier = 9900;
    d.productIdentifier = 17;
    const KVXSerialPortInfo missing(d);
    KVXSerialPortInfo::overrideAvailablePorts({ missing });

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
    passes(7);
    QTRY_COMPARE(_messages.messages.size(), 1);
    QCOMPARE(_messages.titles.first(), QStringLiteral("Serial Link Error"));
    // The link that never opened is dropped, so the port can be tried again.
    QTRY_COMPARE(serialLinks().size(), 0);

    for (int retry = 0; retry < 2; retry++) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
        passes(7);
        QTRY_COMPARE(serialLinks().size(), 0);
    }
    QTest::qWait(50);
    QCOMPARE(_messages.messages.size(), 1);

    // Unplugged and plugged in again: that is worth telling again.
    KVXSerialPortInfo::overrideAvailablePorts({});
    passes(1);
    KVXSerialPortInfo::overrideAvailablePorts({ missing });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
    passes(7);
    QTRY_COMPARE(_messages.messages.size(), 2);
    QTRY_COMPARE(serialLinks().size(), 0);

    // The same port failing for another reason (here: a device that is no terminal) is news too.
    QTemporaryFile notATerminal;
    QVERIFY(notATerminal.open());
    d.systemLocation = notATerminal.fileName();
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(d) });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Opening port .* failed:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error:"));
    passes(7);
    QTRY_COMPARE(_messages.messages.size(), 3);
    QVERIFY(_messages.messages.last() != _messages.messages.at(1));
}

void tst_LinkManagerAutoConnect::exactlyOneAutomaticUdpLinkNeverSaved()
{
    LinkManager* manager = LinkManager::instance();
    autoConnect()->autoConnectUDP()->setRawValue(true);
    passes(3);
    const auto automaticLinks = [manager] {
        int count = 0;
        for (const SharedLinkInterfacePtr& link : manager->links()) {
            count += link->linkConfiguration()->name() == QLatin1String(LinkManager::autoConnectUdpLinkName);
        }
        return count;
    };
    QCOMPARE(automaticLinks(), 1);
    QCOMPARE(manager->configurations().size(), 1);
    QVERIFY(manager->configurations().first()->isDynamic());
    QVERIFY(qobject_cast<UDPConfiguration*>(manager->configurations().first().get()));

    manager->saveLinkConfigurations();
    QCOMPARE(QSettings().value(QStringLiteral("LinkConfigurations/count")).toInt(), 0);

    // Gone down, it comes back on its old configuration rather than on one more.
    std::weak_ptr<LinkInterface> weak = manager->links().first();
    QTRY_VERIFY(manager->links().first()->isConnected());
    manager->links().first()->disconnect();
    QTRY_VERIFY(weak.expired());
    passes(2);
    QCOMPARE(automaticLinks(), 1);
    QCOMPARE(manager->configurations().size(), 1);

    // Switched off, no new one is made (the open one stays).
    autoConnect()->autoConnectUDP()->setRawValue(false);
    manager->disconnectAll();
    QTRY_COMPARE(manager->links().size(), 0);
    passes(2);
    QCOMPARE(manager->links().size(), 0);
}

// Closed but still listed, the automatic UDP link would block the pass for good: a pass later it
// goes and a new one opens; switching AutoConnect UDP off and on brings it back the same way.
void tst_LinkManagerAutoConnect::closedAutomaticUdpLinkOpensAgain()
{
    StuckUdpLinkFactory factory;
    LinkFactory::install(&factory);
    // Released on every way out, so the links made go and later tests get the real transports.
    const auto release = qScopeGuard([] {
        LinkFactory::install(nullptr);
        const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
        for (const SharedLinkInterfacePtr& link : links) {
            if (auto* const stuck = dynamic_cast<StuckUdpLink*>(link.get())) {
                stuck->release();
            }
        }
    });
    LinkManager* manager = LinkManager::instance();
    autoConnect()->autoConnectUDP()->setRawValue(true);
    passes(1);
    QCOMPARE(factory.made, 1);
    QCOMPARE(manager->links().size(), 1);
    std::weak_ptr<LinkInterface> first = manager->links().first();
    QVERIFY(manager->links().first()->isConnected());
    // Up: passes leave it alone.
    passes(3);
    QCOMPARE(factory.made, 1);

    QTest::ignoreMessage(QtWarningMsg, "Automatic UDP link is closed; opening it again");
    manager->links().first()->disconnect();
    passes(2);
    QTRY_VERIFY(first.expired());
    QCOMPARE(factory.made, 2);
    QCOMPARE(manager->links().size(), 1);
    QVERIFY(manager->links().first()->isConnected());
    QCOMPARE(manager->configurations().size(), 1);
    QCOMPARE(manager->configurations().first()->link(), manager->links().first().get());

    // Closed again, then AutoConnect UDP off and on: open again.
    QTest::ignoreMessage(QtWarningMsg, "Automatic UDP link is closed; opening it again");
    manager->links().first()->disconnect();
    autoConnect()->autoConnectUDP()->setRawValue(false);
    passes(2);
    autoConnect()->autoConnectUDP()->setRawValue(true);
    passes(2);
    QCOMPARE(factory.made, 3);
    QVERIFY(manager->links().first()->isConnected());
}

void tst_LinkManagerAutoConnect::nothingOpensWhileSuspended()
{
    LinkManager* manager = LinkManager::instance();
    PtyPair& pty = _newPty();
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    autoConnect()->autoConnectUDP()->setRawValue(true);
    manager->setConnectionsSuspended(QStringLiteral("Connect not allowed during Flight Data replay."));
    passes(10);
    QCOMPARE(manager->links().size(), 0);

    manager->setConnectionsAllowed();
    passes(1);
    QCOMPARE(manager->links().size(), 1);
    passes(6);
    QCOMPARE(manager->links().size(), 2);
}

void tst_LinkManagerAutoConnect::forwardingLinkForwardsWithoutStealing()
{
    LinkManager* manager = LinkManager::instance();
    QUdpSocket forwardTarget;
    QVERIFY(forwardTarget.bind(QHostAddress::LocalHost, 0));
    const quint16 listenPort = freeUdpPort();
    autoConnect()->udpListenPort()->setRawValue(listenPort);
    autoConnect()->autoConnectUDP()->setRawValue(true);
    CommsTest::setAppSetting(
        QStringLiteral("forwardMavlinkHostName"), QStringLiteral("127.0.0.1:%1").arg(forwardTarget.localPort()));
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), true);

    passes(2);
    QCOMPARE(manager->links().size(), 2);
    const SharedLinkInterfacePtr forwarding = manager->mavlinkForwardingLink();
    QVERIFY(forwarding);
    QVERIFY(forwarding->linkConfiguration()->isDynamic());
    for (const SharedLinkInterfacePtr& link : manager->links()) {
        QTRY_VERIFY(link->isConnected());
    }

    // A vehicle sends to the listening port: the automatic link hears it, the target gets a copy.
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    mavlink_heartbeat_t heartbeat {};
    heartbeat.autopilot = 12;
    heartbeat.type = 2;
    const QByteArray frame = CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 0);
    QUdpSocket vehicle;
    for (int i = 0; i < 3; i++) {
        vehicle.writeDatagram(frame, QHostAddress::LocalHost, listenPort);
    }
    QTRY_COMPARE(messageSpy.count(), 3);
    for (const QList<QVariant>& arguments : std::as_const(messageSpy)) {
        QCOMPARE(arguments.first().value<LinkInterface*>()->linkConfiguration()->name(),
            QLatin1String(LinkManager::autoConnectUdpLinkName));
    }
    QTRY_VERIFY(forwardTarget.hasPendingDatagrams());
    QCOMPARE(forwardTarget.receiveDatagram().data(), frame);

    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), false);
}

void tst_LinkManagerAutoConnect::forwardingHostWithoutPortMakesNoLink()
{
    CommsTest::setAppSetting(QStringLiteral("forwardMavlinkHostName"), QStringLiteral("localhost"));
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not host:port; no link to it"));
    // Warned once, not at every pass.
    passes(3);
    QCOMPARE(LinkManager::instance()->links().size(), 0);

    // A usable host set later is taken at the next pass.
    QUdpSocket target;
    QVERIFY(target.bind(QHostAddress::LocalHost, 0));
    CommsTest::setAppSetting(
        QStringLiteral("forwardMavlinkHostName"), QStringLiteral("localhost:%1").arg(target.localPort()));
    passes(1);
    QVERIFY(LinkManager::instance()->mavlinkForwardingLink());
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), false);
}

void tst_LinkManagerAutoConnect::supportForwardingRefusesAnUnusableHost()
{
    LinkManager* manager = LinkManager::instance();
    QSignalSpy enabledSpy(manager, &LinkManager::mavlinkSupportForwardingEnabledChanged);
    // The shipped default names no port.
    CommsTest::setAppSetting(
        QStringLiteral("forwardMavlinkAPMSupportHostName"), QStringLiteral("support.ardupilot.org:xxxx"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not host:port; no link to it"));
    manager->createMavlinkForwardingSupportLink();
    QCOMPARE(manager->links().size(), 0);
    QVERIFY(!manager->mavlinkSupportForwardingEnabled());
    QCOMPARE(enabledSpy.count(), 0);
    QCOMPARE(_messages.messages.size(), 1);

    CommsTest::setAppSetting(QStringLiteral("forwardMavlinkAPMSupportHostName"), QStringLiteral("127.0.0.1:14600"));
    manager->createMavlinkForwardingSupportLink();
    QVERIFY(manager->mavlinkForwardingSupportLink());
    QVERIFY(manager->mavlinkSupportForwardingEnabled());
    QCOMPARE(enabledSpy.count(), 1);
}

// "Connect" on the support page is all the support copy needs: with the forwarding setting off (its
// default) the support server still gets every frame as received, except SETUP_SIGNING.
void tst_LinkManagerAutoConnect::supportCopyWithForwardingSwitchedOff()
{
    LinkManager* manager = LinkManager::instance();
    QUdpSocket supportServer;
    QVERIFY(supportServer.bind(QHostAddress::LocalHost, 0));
    const quint16 listenPort = freeUdpPort();
    autoConnect()->udpListenPort()->setRawValue(listenPort);
    autoConnect()->autoConnectUDP()->setRawValue(true);
    CommsTest::setAppSetting(QStringLiteral("forwardMavlinkAPMSupportHostName"),
        QStringLiteral("127.0.0.1:%1").arg(supportServer.localPort()));
    passes(1);
    manager->createMavlinkForwardingSupportLink();
    QVERIFY(manager->mavlinkSupportForwardingEnabled());
    QVERIFY(manager->mavlinkForwardingSupportLink());
    QVERIFY(!manager->mavlinkForwardingLink());
    for (const SharedLinkInterfacePtr& link : manager->links()) {
        QTRY_VERIFY(link->isConnected());
    }

    mavlink_heartbeat_t heartbeat {};
    heartbeat.autopilot = 3;
    heartbeat.type = 2;
    mavlink_setup_signing_t setupSigning {};
    std::memset(setupSigning.secret_key, 0xAB, sizeof(setupSigning.secret_key));
    setupSigning.target_system = 1;
    const QList<QByteArray> sent = { CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 0),
        CommsTest::frame(MAVLINK_MSG_ID_SETUP_SIGNING, setupSigning, 1),
        CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 2) };
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QUdpSocket vehicle;
    for (const QByteArray& frame : sent) {
        vehicle.writeDatagram(frame, QHostAddress::LocalHost, listenPort);
    }
    QTRY_COMPARE(messageSpy.count(), 3);

    QList<QByteArray> copies;
    while (copies.size() < 2) {
        if (!supportServer.hasPendingDatagrams()) {
            QVERIFY(supportServer.waitForReadyRead(2000));
        }
        copies << supportServer.receiveDatagram().data();
    }
    QCOMPARE(copies, (QList<QByteArray> { sent[0], sent[2] }));
}

void tst_LinkManagerAutoConnect::rtkReceiverGoesToTheBaseStation()
{
    KVXSerialPortInfo::Description d;
    d.portName = QStringLiteral("ttyACM7");
    d.systemLocation = QStringLiteral("/dev/ttyACM7");
    d.hasVendorIdentifier = d.hasProductIdentifier = true;
    d.vendorIdentifier = 5446;
    d.productIdentifier = 424;
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(d) });
    passes(7);
    QCOMPARE(_baseStation.starts, QStringList { QStringLiteral("/dev/ttyACM7|U-blox RTK GPS") });
    QCOMPARE(LinkManager::instance()->links().size(), 0);
    passes(10);
    QCOMPARE(_baseStation.starts.size(), 1);

    KVXSerialPortInfo::overrideAvailablePorts({});
    passes(1);
    QCOMPARE(_baseStation.stops, 1);
}

void tst_LinkManagerAutoConnect::nmeaOverUdp()
{
    KVXPositionManager* positionManager = KVXPositionManager::instance();
    const quint16 port = freeUdpPort();
    autoConnect()->nmeaUdpPort()->setRawValue(port);
    autoConnect()->autoConnectNmeaPort()->setRawValue(QStringLiteral("UDP Port"));
    passes(1);

    auto* socket = LinkManager::instance()->findChild<UdpIODevice*>();
    QVERIFY(socket);
    QCOMPARE(socket->state(), QAbstractSocket::BoundState);
    QCOMPARE(socket->localPort(), port);
    // Any address of this host: the receiver may be another machine.
    QCOMPARE(socket->localAddress(), QHostAddress(QHostAddress::AnyIPv4));
    auto* source = qobject_cast<QNmeaPositionInfoSource*>(positionManager->currentSource());
    QVERIFY(source);
    QCOMPARE(source->device(), socket);

    // A fix of RMC (the date) and GGA (the dilution of precision), the GGA split across two
    // datagrams, then the next second's fix.
    // From and to a second loopback address, as a receiver elsewhere reaches an address of this
    // host other than 127.0.0.1.
    const QHostAddress other(QStringLiteral("127.0.0.2"));
    QUdpSocket sender;
    if (!sender.bind(other, 0)) {
        QSKIP("No second loopback address on this system");
    }
    const auto send
        = [&sender, &other, port](const QByteArray& datagram) { sender.writeDatagram(datagram, other, port); };
    send("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    send("$GPGGA,123519,4807.038,N,01131.0");
    send("00,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    send("$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*60\r\n"
         "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D\r\n");
    QTRY_VERIFY(positionManager->gcsPosition().isValid());
    QVERIFY(qAbs(positionManager->gcsPosition().latitude() - 48.1173) < 1e-4);
    QVERIFY(qAbs(positionManager->gcsPosition().longitude() - 11.516667) < 1e-4);
    // From the dilution of precision 0.9 and the range error 5.1 m.
    QVERIFY(positionManager->gcsPositionHorizontalAccuracy() > 0);
    QVERIFY(positionManager->gcsPositionHorizontalAccuracy() < 10);

    // Switched away from UDP, the socket closes at the next pass.
    autoConnect()->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    passes(1);
    QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
}

void tst_LinkManagerAutoConnect::nmeaSerialPortStaysAwayFromMavlink()
{
    KVXPositionManager* positionManager = KVXPositionManager::instance();
    PtyPair& pty = _newPty();
    KVXSerialPortInfo::overrideAvailablePorts({ pty.portInfo(9900, 17) });
    autoConnect()->autoConnectNmeaBaud()->setRawValue(9600);
    autoConnect()->autoConnectNmeaPort()->setRawValue(pty.slavePath());
    passes(8);
    QCOMPARE(serialLinks().size(), 0);

    auto* source = qobject_cast<QNmeaPositionInfoSource*>(positionManager->currentSource());
    QVERIFY(source);
    auto* port = qobject_cast<QSerialPort*>(source->device());
    QVERIFY(port);
    QCOMPARE(port->portName(), pty.slaveName());
    QCOMPARE(port->baudRate(), 9600);

    // Only the rate changes: the same port, not a new one.
    autoConnect()->autoConnectNmeaBaud()->setRawValue(19200);
    passes(1);
    QCOMPARE(source->device(), port);
    QCOMPARE(port->baudRate(), 19200);
}

void tst_LinkManagerAutoConnect::initStartsThePassOutsideTestMode()
{
    LinkManager* manager = LinkManager::instance();
    auto* timer = manager->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(timer);
    KVXAppServices::setTestMode(true);
    manager->init();
    QVERIFY(!timer->isActive());

    KVXAppServices::setTestMode(false);
    manager->init();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), LinkManager::autoConnectIntervalMsecs);
    autoConnect()->autoConnectUDP()->setRawValue(true);
    QTRY_COMPARE(manager->links().size(), 1);
    timer->stop();
}

QTEST_GUILESS_MAIN(tst_LinkManagerAutoConnect)
#include "tst_LinkManagerAutoConnect.moc"
