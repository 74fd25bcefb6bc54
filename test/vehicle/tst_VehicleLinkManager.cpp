// The vehicle's link bookkeeping against scripted vehicles over UDP: silence and regain, the
// primary link and its switches, high-latency links, RADIO_STATUS, and the announcements.

#include "LinkManager.h"
#include "PtyPeer.h"
#include "SerialConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "mavlink_wire.h"
#include "msgs/command_long.h"
#include "msgs/heartbeat.h"
#include "msgs/radio_status.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The test vehicle's heartbeat as the bytes a board sends on its USB cable.
QByteArray heartbeatBytes(const TestVehicle& vehicle)
{
    mavlink_message_t message {};
    mavlink_pack_heartbeat(vehicle.systemId(), 1, TestVehicle::packChannel, &message, vehicle.vehicleType(),
        vehicle.autopilot(), 0, 0, 4 /* MAV_STATE_ACTIVE */, 3);
    uint8_t bytes[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(bytes, &message);
    return QByteArray(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

class tst_VehicleLinkManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void silenceAndRegain();
    void radioStatusIsNoSignOfLife();
    void primaryLostSwitchesToSecondary();
    void highLatencyPrimary();
    void highLatencyStopWhileStartUnanswered();
    void detectionDisabled();
    void autoDisconnect();
    void primaryByName();
    void usbDirectLinkWinsTheNextChoice();

private:
    // The vehicle the test vehicle's first heartbeat makes.
    Vehicle* _connect(TestVehicle& testVehicle);
    QStringList _spoken() const { return _speech->said; }

    MultiVehicleManager* _manager = nullptr;
    RecordingSpeechEngine* _speech = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleLinkManager::initTestCase()
{
    _speech = VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleLinkTest"));
    _manager = MultiVehicleManager::instance();
    // Only the vehicle's own announcements matter here.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleLinkManager::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _speech->said.clear();
}

void tst_VehicleLinkManager::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_VehicleLinkManager::_connect(TestVehicle& testVehicle)
{
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    return added.first().first().value<Vehicle*>();
}

void tst_VehicleLinkManager::silenceAndRegain()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    QSignalSpy lost(linkManager, &VehicleLinkManager::communicationLostChanged);

    // One heartbeat only: lost at the first check after 3500 ms of silence. Each check is seen
    // after the manager's own (connected later), with the time since the heartbeat arrived at most.
    QElapsedTimer clock;
    clock.start();
    QList<QPair<qint64, bool>> checks;
    connect(linkManager->commLostCheckTimer(), &QTimer::timeout, &lost, [&checks, &clock, linkManager] {
        checks.append({ clock.elapsed(), linkManager->communicationLost() });
    });
    QVERIFY(lost.wait(10000));
    QVERIFY(!checks.isEmpty());
    QVERIFY(checks.last().second);
    QVERIFY2(checks.last().first >= VehicleLinkManager::heartbeatMaxElapsedMsecs - 100,
        qPrintable(QString::number(checks.last().first)));
    // Not a check later: every earlier one came before the silence was long enough.
    for (qsizetype i = 0; i + 1 < checks.size(); i++) {
        QVERIFY(!checks.at(i).second);
        QVERIFY2(checks.at(i).first <= VehicleLinkManager::heartbeatMaxElapsedMsecs,
            qPrintable(QString::number(checks.at(i).first)));
    }
    QVERIFY(linkManager->communicationLost());
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QStringLiteral("Comm Lost") }));
    // One link: no per-link text and no switch; the prefix is empty with one vehicle.
    QTRY_COMPARE(_spoken(), QStringList({ QStringLiteral("communication lost") }));
    QVERIFY(_backend->messages.isEmpty());
    QCOMPARE(_manager->vehicleCount(), 1);

    testVehicle.sendHeartbeat();
    QVERIFY(lost.wait(2000));
    QVERIFY(!linkManager->communicationLost());
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QString() }));
    QTRY_COMPARE(
        _spoken(), QStringList({ QStringLiteral("communication lost"), QStringLiteral("communication regained") }));
}

void tst_VehicleLinkManager::radioStatusIsNoSignOfLife()
{
    TestVehicle testVehicle;
    TestVehicle radio; // the telemetry radio on a second link, speaking for the same system
    QVERIFY(testVehicle.start() && radio.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("Primary"));
    links.connect(radio, QStringLiteral("Radio"));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();

    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    // RADIO_STATUS on a link the vehicle does not have: not added.
    radio.send(mavlink_pack_radio_status, uint8_t(200), uint8_t(190), uint8_t(100), uint8_t(20), uint8_t(30),
        uint16_t(0), uint16_t(0));
    QVERIFY(received.wait(2000));
    QCOMPARE(linkManager->linkNames(), QStringList({ QStringLiteral("Primary") }));

    // RADIO_STATUS alone on the vehicle's own link does not keep it alive.
    QSignalSpy lost(linkManager, &VehicleLinkManager::communicationLostChanged);
    QTimer radioTimer;
    connect(&radioTimer, &QTimer::timeout, &testVehicle, [&testVehicle] {
        testVehicle.send(mavlink_pack_radio_status, uint8_t(200), uint8_t(190), uint8_t(100), uint8_t(20), uint8_t(30),
            uint16_t(0), uint16_t(0));
    });
    radioTimer.start(500);
    QVERIFY(lost.wait(6000));
    QVERIFY(linkManager->communicationLost());
}

void tst_VehicleLinkManager::primaryLostSwitchesToSecondary()
{
    TestVehicle overRadio;
    TestVehicle overWifi; // the same system heard on a second link
    QVERIFY(overRadio.start() && overWifi.start());
    VehicleTest::Links links;
    links.connect(overRadio, QStringLiteral("Radio"));
    links.connect(overWifi, QStringLiteral("WiFi"));
    Vehicle* const vehicle = _connect(overRadio);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    QSignalSpy namesChanged(linkManager, &VehicleLinkManager::linkNamesChanged);
    overWifi.startHeartbeats(500);
    QVERIFY(namesChanged.wait(2000));
    QCOMPARE(linkManager->linkNames(), QStringList({ QStringLiteral("Radio"), QStringLiteral("WiFi") }));
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("Radio"));

    // The radio link goes silent.
    QSignalSpy primaryChanged(linkManager, &VehicleLinkManager::primaryLinkChanged);
    QVERIFY(primaryChanged.wait(6000));
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("WiFi"));
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QStringLiteral("Comm Lost"), QString() }));
    QVERIFY(!linkManager->communicationLost());
    QTRY_COMPARE(_spoken(),
        QStringList({ QStringLiteral("communication lost on primary link."),
            QStringLiteral("switching communication to secondary link.") }));
    QCOMPARE(_backend->messages, QStringList({ QStringLiteral("Switching communication to secondary link.") }));

    // The radio link comes back: regained, and it does not take the primary back from a good link.
    overRadio.sendHeartbeat();
    QTRY_COMPARE(linkManager->linkStatuses(), QStringList({ QString(), QString() }));
    QTRY_COMPARE(_spoken().last(), QStringLiteral("communication regained on secondary link"));
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("WiFi"));
    overWifi.stopHeartbeats();
}

void tst_VehicleLinkManager::highLatencyStopWhileStartUnanswered()
{
    // The satellite modem has not answered the start yet when the radio comes: the stop must still
    // go out, not be refused as a duplicate of the pending start.
    TestVehicle overSatellite;
    TestVehicle overRadio;
    QVERIFY(overSatellite.start() && overRadio.start());
    overSatellite.commands().ignore(2600);
    VehicleTest::Links links;
    links.connect(overSatellite, QStringLiteral("Satellite"), true /* high latency */);
    links.connect(overRadio, QStringLiteral("Radio"));
    Vehicle* const vehicle = _connect(overSatellite);
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(overSatellite.commands().receivedCount(2600), 1, 1000);

    overRadio.sendHeartbeat();
    QTRY_COMPARE(vehicle->vehicleLinkManager()->primaryLinkName(), QStringLiteral("Radio"));
    QTRY_COMPARE_WITH_TIMEOUT(overSatellite.commands().receivedCount(2600), 2, 1000);
    QCOMPARE(overSatellite.commands().received().last().params[0], 0.0f);
    QVERIFY(!_backend->messages.join(QLatin1Char('\n')).contains(QStringLiteral("Waiting on previous response")));
}

void tst_VehicleLinkManager::highLatencyPrimary()
{
    TestVehicle overSatellite;
    TestVehicle overRadio;
    QVERIFY(overSatellite.start() && overRadio.start());
    VehicleTest::Links links;
    links.connect(overSatellite, QStringLiteral("Satellite"), true /* high latency */);
    links.connect(overRadio, QStringLiteral("Radio"));
    Vehicle* const vehicle = _connect(overSatellite);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("Satellite"));

    // Becoming primary, the high-latency link is told to transmit.
    QTRY_COMPARE_WITH_TIMEOUT(overSatellite.commands().receivedCount(2600), 1, 1000);
    QCOMPARE(overSatellite.commands().received().first().params[0], 1.0f);
    QCOMPARE(int(overSatellite.commands().received().first().targetComponent), 1);

    // A normal link takes over at once, and the satellite link is told to stop.
    overRadio.sendHeartbeat();
    QTRY_COMPARE(linkManager->primaryLinkName(), QStringLiteral("Radio"));
    // The stop still goes out on the satellite link, before the switch.
    QTRY_COMPARE_WITH_TIMEOUT(overSatellite.commands().receivedCount(2600), 2, 1000);
    QCOMPARE(overSatellite.commands().received().last().params[0], 0.0f);
    QCOMPARE(overRadio.commands().receivedCount(2600), 0);

    // A silent high-latency link is never marked lost.
    overRadio.startHeartbeats(500);
    QSignalSpy statuses(linkManager, &VehicleLinkManager::linkStatusesChanged);
    QVERIFY(!statuses.wait(4800));
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QString(), QString() }));
    overRadio.stopHeartbeats();
}

void tst_VehicleLinkManager::detectionDisabled()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    QSignalSpy enabledChanged(linkManager, &VehicleLinkManager::communicationLostEnabledChanged);
    linkManager->setCommunicationLostEnabled(false);
    linkManager->setCommunicationLostEnabled(false);
    QCOMPARE(enabledChanged.count(), 1);
    QSignalSpy lost(linkManager, &VehicleLinkManager::communicationLostChanged);
    QVERIFY(!lost.wait(4800));
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QString() }));
}

void tst_VehicleLinkManager::autoDisconnect()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    LinkInterface* const link = links.connect(testVehicle, QStringLiteral("UDP"));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    vehicle->vehicleLinkManager()->setAutoDisconnect(true);
    QSignalSpy removed(_manager, &MultiVehicleManager::vehicleRemoved);
    QSignalSpy lost(vehicle->vehicleLinkManager(), &VehicleLinkManager::communicationLostChanged);
    // Every link lost: the vehicle goes instead of reporting the loss.
    QVERIFY(removed.wait(6000));
    QCOMPARE(lost.count(), 0);
    QVERIFY(_spoken().isEmpty());
    // Its last vehicle let go of the link, so the link closed itself.
    QTRY_VERIFY(!link->isConnected());
}

void tst_VehicleLinkManager::primaryByName()
{
    TestVehicle first;
    TestVehicle second;
    QVERIFY(first.start() && second.start());
    VehicleTest::Links links;
    links.connect(first, QStringLiteral("One"));
    links.connect(second, QStringLiteral("Two"));
    Vehicle* const vehicle = _connect(first);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    second.sendHeartbeat();
    QTRY_COMPARE(linkManager->linkNames().count(), 2);

    QSignalSpy primaryChanged(linkManager, &VehicleLinkManager::primaryLinkChanged);
    linkManager->choosePrimaryLinkByName(QStringLiteral("Three"));
    QCOMPARE(primaryChanged.count(), 0);
    linkManager->choosePrimaryLinkByName(QStringLiteral("Two"));
    QCOMPARE(primaryChanged.count(), 1);
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("Two"));

    // What the vehicle sends now leaves on the chosen link.
    vehicle->sendCommandLong(1, 400, false, 1.0f);
    QTRY_COMPARE_WITH_TIMEOUT(second.commands().receivedCount(400), 1, 1000);
    QCOMPARE(first.commands().receivedCount(400), 0);
}

// A board on the USB cable (a serial link flagged as auto-connect flags a Pixhawk) does not take
// the primary from a healthy link; once the primary has to be chosen again it wins, even over a
// healthy link listed before it.
void tst_VehicleLinkManager::usbDirectLinkWinsTheNextChoice()
{
    PtyPeer board([](const QByteArray&, uint32_t) {});
    QVERIFY(board.isOpen());
    TestVehicle overRadio;
    TestVehicle overWifi; // the same system heard on a second link
    QVERIFY(overRadio.start() && overWifi.start());
    VehicleTest::Links links;
    links.connect(overRadio, QStringLiteral("Radio"));
    links.connect(overWifi, QStringLiteral("WiFi"));
    Vehicle* const vehicle = _connect(overRadio);
    QVERIFY(vehicle);
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    overRadio.startHeartbeats(500);
    overWifi.startHeartbeats(500);
    QTRY_COMPARE(linkManager->linkNames().count(), 2);

    auto* const config = new SerialConfiguration(QStringLiteral("USB"));
    config->setPortName(board.slavePath());
    config->setUsbDirect(true);
    LinkManager* const manager = LinkManager::instance();
    QVERIFY(manager->createConnectedLink(manager->addConfiguration(config)));
    QTimer boardHeartbeats;
    connect(&boardHeartbeats, &QTimer::timeout, this, [&board, &overRadio] { board.write(heartbeatBytes(overRadio)); });
    boardHeartbeats.start(500);
    QTRY_COMPARE_WITH_TIMEOUT(linkManager->linkNames(),
        QStringList({ QStringLiteral("Radio"), QStringLiteral("WiFi"), QStringLiteral("USB") }), 3000);
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("Radio"));

    // The radio goes silent: the primary is chosen again, and the board wins.
    overRadio.stopHeartbeats();
    QTRY_COMPARE_WITH_TIMEOUT(
        linkManager->primaryLinkName(), QStringLiteral("USB"), VehicleLinkManager::heartbeatMaxElapsedMsecs + 3000);
    QCOMPARE(linkManager->linkStatuses(), QStringList({ QStringLiteral("Comm Lost"), QString(), QString() }));
    overWifi.stopHeartbeats();
    boardHeartbeats.stop();
}

QTEST_GUILESS_MAIN(tst_VehicleLinkManager)
#include "tst_VehicleLinkManager.moc"
