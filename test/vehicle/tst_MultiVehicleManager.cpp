// The multi-vehicle manager against scripted vehicles over UDP: which heartbeats make a vehicle,
// the ground station's own heartbeat, the active vehicle, removal, selection and the protocol
// version.

#include "FirmwareUpgradeSettings.h"
#include "KVXOptions.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "ParameterManager.h"
#include "SettingsHooks.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "msgs/heartbeat.h"
#include "msgs/request_data_stream.h"

#include <QtCore/QElapsedTimer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Options that keep the ground station to one vehicle.
class SingleVehicleOptions : public KVXOptions
{
public:
    using KVXOptions::KVXOptions;
    // Everything else stays as in the base options, so a test that installs this differs from the
    // others in this one answer.
    bool multiVehicleEnabled() const override { return false; }
};

// Installed with KVXCorePlugin::setInstance() before any heartbeat arrives. cleanup() puts a plain
// KVXCorePlugin back, so the single-vehicle rule cannot leak into the next test.
class SingleVehicleCorePlugin : public KVXCorePlugin
{
public:
    // Points into the plugin itself, so the options are valid exactly as long as the plugin is.
    KVXOptions* options() override { return &_singleOptions; }

private:
    SingleVehicleOptions _singleOptions { this };
};

// Builds a raw heartbeat with any sender and identity, for cases that TestVehicle::sendHeartbeat()
// is not used for, such as system id 0. Note the order: this function takes the autopilot before
// the type, while the pack call takes the type first. Swapping them would turn autopilot 12, type
// 2 into autopilot 2, type 12.
mavlink_message_t heartbeat(uint8_t sysid, uint8_t compid, uint8_t autopilot, uint8_t type)
{
    mavlink_message_t message {};
    mavlink_pack_heartbeat(sysid, compid, TestVehicle::packChannel, &message, type, autopilot, 0, 0, 4, 3);
    return message;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test and each data row. They all share one manager, protocol and link
// manager, so a test must leave no vehicles behind, and a setting that it changes has to be put
// back by init() or cleanup().
class tst_MultiVehicleManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void heartbeatCreatesVehicle();
    void gcsHeartbeatCadence();
    void heartbeats_data();
    void heartbeats();
    void changedIdentityReplacesVehicle_data();
    void changedIdentityReplacesVehicle();
    void secondVehicleOnlyWhenMultiVehicle_data();
    void secondVehicleOnlyWhenMultiVehicle();
    void ownSystemIdWarned();
    void heartbeatDisabled();
    void highLatencyLinkNeverGetsHeartbeat();
    void removalChoosesFirstVehicle();
    void removingLastVehicle();
    void vehicleRemovedWhileBecomingActive();
    void selection();
    void protocolVersionFollowsVehicles();
    void parameterReadyFollowsActiveVehicle();
    void streamRequestsGoToActiveVehicle();
    void qmlTypes();
    // Stays last: it shuts down the shared link manager that the other tests connect their links
    // through.
    void shutdownWaitsForVehicles();

private:
    // Vehicles 1 (a) and 2 (b) up, each on a link of its own, in that order; linkB: b's link.
    bool _twoVehicles(TestVehicle& a, TestVehicle& b, VehicleTest::Links& links, LinkInterface** linkB = nullptr);

    // The process-wide instance, fetched once in initTestCase() and not owned here.
    MultiVehicleManager* _manager = nullptr;
    // Made anew for each test, so that its message list starts empty and can be compared as a
    // whole.
    std::unique_ptr<VehicleTestBackend> _backend;
};

// Returns false on failure instead of using QVERIFY, which would only leave this helper and let
// the test run on; callers wrap the call in QVERIFY. Success means that both vehicles are listed,
// not that one is active yet: a caller that needs the active vehicle waits for it separately.
bool tst_MultiVehicleManager::_twoVehicles(
    TestVehicle& a, TestVehicle& b, VehicleTest::Links& links, LinkInterface** linkB)
{
    // Only b needs an id, since a keeps the default of 1. With equal ids the second heartbeat
    // would belong to the first vehicle and the count would never reach 2.
    b.setSystemId(2);
    if (!a.start() || !b.start()) {
        return false;
    }
    links.connect(a, QStringLiteral("A"));
    LinkInterface* const second = links.connect(b, QStringLiteral("B"));
    if (linkB) {
        *linkB = second;
    }
    // One after the other: the links' threads deliver in any order.
    a.sendHeartbeat();
    // Runs the event loop while it waits, which the delivery from the links' threads needs.
    // Vehicle 1 is thereby first in the list and the one that becomes active.
    if (!QTest::qWaitFor([this] { return _manager->vehicleCount() == 1; }, 2000)) {
        return false;
    }
    b.sendHeartbeat();
    return QTest::qWaitFor([this] { return _manager->vehicleCount() == 2; }, 2000);
}

void tst_MultiVehicleManager::initTestCase()
{
    // The name given here comes back in the message that ownSystemIdWarned() expects.
    VehicleTest::initProcess(QStringLiteral("TalvenkoMultiVehicleTest"));
    _manager = MultiVehicleManager::instance();
    // QSignalSpy can only record an argument whose type the meta-object system knows; the tests
    // read Vehicle pointers out of the recorded signals.
    qRegisterMetaType<Vehicle*>("Vehicle*");
}

void tst_MultiVehicleManager::init()
{
    // The pattern matches a warning with any text, so an unexpected one fails the test. Qt forgets
    // such patterns after each test function, hence the call here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    // heartbeatDisabled() switches this off and the value is kept in QSettings, so it is set
    // afresh for each test.
    _manager->setGcsHeartBeatEnabled(true);
    // Vehicles raise the shared protocol version to 200 as they follow their links, so each test
    // has to start again from 100.
    MAVLinkProtocol::instance()->setProtocolVersion(100);
}

void tst_MultiVehicleManager::cleanup()
{
    // The test's links and scripted vehicles are locals and already destroyed here, so a count
    // above zero means that a vehicle outlived its link.
    QCOMPARE(_manager->vehicleCount(), 0);
    // Undoes the single-vehicle plugin of secondVehicleOnlyWhenMultiVehicle(); for the other tests
    // it swaps one plain plugin for another.
    KVXCorePlugin::setInstance(new KVXCorePlugin());
    _backend.reset();
}

// Follows one vehicle through both phases: the heartbeat creates and announces it, and the delayed
// switch then makes it active. After that it checks the heartbeat that the ground station sends
// back, field by field.
void tst_MultiVehicleManager::heartbeatCreatesVehicle()
{
    TestVehicle testVehicle;
    // In MAVLink, autopilot 12 is PX4 and vehicle type 2 is a quadrotor.
    testVehicle.setAutopilot(12);
    testVehicle.setVehicleType(2);
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));

    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    QSignalSpy activeChanged(_manager, &MultiVehicleManager::activeVehicleChanged);
    QElapsedTimer clock;
    clock.start();
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    // Read after the spy's wait has returned, so slightly later than the signal itself; the lower
    // bound on the delay further down allows for that.
    const qint64 addedAt = clock.elapsed();
    QCOMPARE(_manager->vehicleCount(), 1);
    auto* const vehicle = added.first().first().value<Vehicle*>();
    QCOMPARE(vehicle->id(), 1);
    QCOMPARE(vehicle->firmwareType(), 12);
    QCOMPARE(vehicle->vehicleType(), 2);
    QCOMPARE(vehicle->defaultComponentId(), 1);
    QVERIFY(vehicle->px4Firmware());
    QCOMPARE(_manager->getVehicleById(1), vehicle);
    QVERIFY(vehicle->vehicleLinkManager()->primaryLink());
    // Creating a vehicle also stores its firmware type as the default for firmware upgrades.
    QCOMPARE(SettingsManager::instance()->firmwareUpgradeSettings()->defaultFirmwareType()->rawValue().toInt(), 12);

    // Not yet active: the active vehicle follows in a second phase about 20 ms later.
    QVERIFY(!_manager->activeVehicle());
    QVERIFY(!_manager->activeVehicleAvailable());
    QVERIFY(activeChanged.wait(1000));
    // The two milliseconds make up for the late reading of addedAt and for timer rounding. With a
    // phase of 20 ms, an addition noted at 50 and a switch seen at 69 gives 19, which passes as it
    // is not below 18.
    QVERIFY(clock.elapsed() - addedAt >= MultiVehicleManager::switchPhaseMsecs - 2);
    QCOMPARE(_manager->activeVehicle(), vehicle);
    QVERIFY(_manager->activeVehicleAvailable());
    QVERIFY(vehicle->isActiveVehicle());
    // What the log replay asks before it starts.
    QVERIFY(VehicleCountSource::activeVehicleExists());

    // The new vehicle gets the ground station's heartbeat at once, without waiting for the timer.
    QTRY_VERIFY_WITH_TIMEOUT(!VehicleTest::gcsHeartbeats(testVehicle).isEmpty(), 500);
    const mavlink_message_t gcs = VehicleTest::gcsHeartbeats(testVehicle).first().message;
    QCOMPARE(int(gcs.sysid), MAVLinkProtocol::instance()->systemId());
    QCOMPARE(int(gcs.compid), 190);
    mavlink_heartbeat_t fields;
    mavlink_decode_heartbeat(&gcs, &fields);
    // By the MAVLink enumerations, type 6 is a ground station and autopilot 8 means that the
    // sender is no autopilot. Other stations use these to avoid taking this one for a vehicle, as
    // the "ground station" row of heartbeats_data() does the other way round.
    QCOMPARE(int(fields.type), 6);
    QCOMPARE(int(fields.autopilot), 8);
    // 192 is 128 + 64, the MAVLink flags for armed and for manual input enabled.
    QCOMPARE(int(fields.base_mode), 192);
    QCOMPARE(fields.custom_mode, 0u);
    QCOMPARE(int(fields.system_status), 4);
    QCOMPARE(int(fields.mavlink_version), 3);
    // The first vehicle arrives without a message to the user; only a further one is announced.
    QVERIFY(_backend->messages.isEmpty());
}

void tst_MultiVehicleManager::gcsHeartbeatCadence()
{
    // The timer serves every connected link, whether a vehicle is on it or not.
    TestVehicle listener;
    // The listener sends no heartbeat, so no vehicle exists and whatever it receives comes from
    // the periodic timer alone.
    QVERIFY(listener.start());
    VehicleTest::Links links;
    links.connect(listener, QStringLiteral("UDP"));
    // Three heartbeats give at least two gaps to measure, and 3.5 seconds leave room for them at
    // about one per second.
    QTRY_VERIFY_WITH_TIMEOUT(VehicleTest::gcsHeartbeats(listener).count() >= 3, 3500);
    const QList<TestVehicle::Frame> frames = VehicleTest::gcsHeartbeats(listener);
    for (int i = 1; i < frames.count(); i++) {
        // Starts from the second frame, as a gap needs a predecessor. Arrivals at 300, 1300 and
        // 2350 ms give gaps of 1000 and 1050, both inside the bounds, which are wide enough for a
        // busy machine.
        const qint64 gap = frames[i].msecs - frames[i - 1].msecs;
        QVERIFY2(gap > 800 && gap < 1300, qPrintable(QString::number(gap)));
    }
}

void tst_MultiVehicleManager::heartbeats_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("created");
    // Only read when the row expects a vehicle; the zeros in the other rows are fillers.
    QTest::addColumn<int>("vehicleType");

    QTest::newRow("PX4 quadrotor") << 1 << 1 << 12 << 2 << true << 2;
    // Only component 1 speaks for the vehicle; a camera or companion computer under the same
    // system id must not create one.
    QTest::newRow("other component") << 1 << 2 << 12 << 2 << false << 0;
    QTest::newRow("ground station") << 1 << 1 << 12 << 6 << false << 0;
    QTest::newRow("onboard controller") << 1 << 1 << 12 << 18 << false << 0;
    QTest::newRow("gimbal") << 1 << 1 << 12 << 26 << false << 0;
    QTest::newRow("ADS-B receiver") << 1 << 1 << 3 << 27 << false << 0;
    QTest::newRow("system id 0") << 0 << 1 << 12 << 2 << false << 0;
    // Type 0 is MAVLink's generic vehicle. With autopilot 3, ArduPilot, it is stored as type 2;
    // the next row shows that PX4 keeps the 0.
    QTest::newRow("ArduPilot generic becomes quadrotor") << 1 << 1 << 3 << 0 << true << 2;
    QTest::newRow("PX4 generic stays generic") << 1 << 1 << 12 << 0 << true << 0;
}

void tst_MultiVehicleManager::heartbeats()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(bool, created);
    QFETCH(int, vehicleType);

    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    // Counts heartbeats that the protocol layer has passed on, whether or not they make a vehicle.
    // The rows that expect none can therefore check as soon as both are heard, instead of waiting
    // out a fixed time.
    QSignalSpy heard(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    // Twice: a heartbeat that makes nothing makes nothing however often it comes.
    testVehicle.sendMessage(heartbeat(uint8_t(sysid), uint8_t(compid), uint8_t(autopilot), uint8_t(type)));
    testVehicle.sendMessage(heartbeat(uint8_t(sysid), uint8_t(compid), uint8_t(autopilot), uint8_t(type)));
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 2, 2000);
    // One and not two for a valid row: the second heartbeat finds the vehicle that the first one
    // made.
    QCOMPARE(_manager->vehicleCount(), created ? 1 : 0);
    if (created) {
        QCOMPARE(_manager->vehicles()->objectAt<Vehicle*>(0)->vehicleType(), vehicleType);
    }
}

void tst_MultiVehicleManager::changedIdentityReplacesVehicle_data()
{
    QTest::addColumn<int>("firstAutopilot");
    QTest::addColumn<int>("firstType");
    QTest::addColumn<int>("nextAutopilot");
    QTest::addColumn<int>("nextType");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("vehicleType");

    QTest::newRow("PX4 then ArduPilot") << 12 << 2 << 3 << 2 << true << 2;
    QTest::newRow("multirotor then fixed wing") << 12 << 2 << 12 << 1 << true << 1;
    QTest::newRow("same identity") << 12 << 2 << 12 << 2 << false << 2;
    // ArduPilot's unconfigured frame counts as a quadrotor: the same vehicle.
    QTest::newRow("ArduPilot generic then quadrotor") << 3 << 0 << 3 << 2 << false << 2;
}

// The same system id with another autopilot or vehicle type: the old vehicle goes and a new one is
// built with the new firmware plugin; the link stays up for it.
void tst_MultiVehicleManager::changedIdentityReplacesVehicle()
{
    QFETCH(int, firstAutopilot);
    QFETCH(int, firstType);
    QFETCH(int, nextAutopilot);
    QFETCH(int, nextType);
    QFETCH(bool, replaced);
    QFETCH(int, vehicleType);

    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(firstAutopilot));
    testVehicle.setVehicleType(uint8_t(firstType));
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    testVehicle.sendHeartbeat();
    // Waits out the first switch, so that the later checks see only what the changed identity
    // causes.
    QTRY_VERIFY_WITH_TIMEOUT(_manager->activeVehicleAvailable(), 2000);
    // A QPointer turns null once the vehicle is deleted, which is how the test later sees that the
    // old one is really gone.
    const QPointer<Vehicle> first = _manager->activeVehicle();
    // Kept as a bare address, to compare with the new vehicle's primary link at the end.
    LinkInterface* const link = first->vehicleLinkManager()->primaryLink().get();

    QSignalSpy removed(_manager, &MultiVehicleManager::vehicleRemoved);
    QSignalSpy heard(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    testVehicle.setAutopilot(uint8_t(nextAutopilot));
    testVehicle.setVehicleType(uint8_t(nextType));
    testVehicle.sendHeartbeat();
    QVERIFY(heard.wait(2000));
    // Checked without waiting any longer: by the time the heartbeat is heard, the old vehicle has
    // left the list and the new one has taken its place under the same id.
    QCOMPARE(_manager->vehicleCount(), 1);
    Vehicle* const now = _manager->getVehicleById(1);
    QVERIFY(now);
    QCOMPARE(now->vehicleType(), vehicleType);
    QCOMPARE(now->firmwareType(), nextAutopilot);
    // Rows without replacement end here, with the same object still in the list and no removal
    // signalled.
    if (!replaced) {
        QCOMPARE(now, first.data());
        QCOMPARE(removed.count(), 0);
        return;
    }
    QVERIFY(now != first.data());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(now->apmFirmware(), nextAutopilot == 3);
    // The old vehicle leaves the list at once but is deleted later from the event loop, so this
    // has to wait.
    QTRY_VERIFY(!first);
    QTRY_COMPARE(_manager->activeVehicle(), now);
    QVERIFY(_manager->activeVehicleAvailable());
    // The link carries the new vehicle: still listed and connected.
    QVERIFY(LinkManager::instance()->containsLink(link));
    QCOMPARE(now->vehicleLinkManager()->primaryLink().get(), link);
}

void tst_MultiVehicleManager::secondVehicleOnlyWhenMultiVehicle_data()
{
    QTest::addColumn<bool>("multiVehicle");
    QTest::newRow("multi-vehicle on") << true;
    QTest::newRow("multi-vehicle off") << false;
}

void tst_MultiVehicleManager::secondVehicleOnlyWhenMultiVehicle()
{
    QFETCH(bool, multiVehicle);
    if (!multiVehicle) {
        // Has to happen before the second vehicle's heartbeat, which is when the manager decides
        // whether another vehicle is allowed.
        KVXCorePlugin::setInstance(new SingleVehicleCorePlugin());
    }
    TestVehicle first;
    TestVehicle second;
    second.setSystemId(2);
    QVERIFY(first.start() && second.start());
    VehicleTest::Links links;
    links.connect(first, QStringLiteral("A"));
    links.connect(second, QStringLiteral("B"));
    first.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(_manager->activeVehicleAvailable(), 2000);
    Vehicle* const active = _manager->activeVehicle();

    QSignalSpy heard(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    second.sendHeartbeat();
    // The heartbeat is heard in both rows; only what the manager makes of it differs. This keeps
    // the "off" row from passing merely because nothing had arrived yet.
    QVERIFY(heard.wait(2000));
    QCOMPARE(_manager->vehicleCount(), multiVehicle ? 2 : 1);
    // The whole list is compared: the first vehicle adds no message, and with multi-vehicle off
    // the ignored second one adds none either.
    QCOMPARE(_backend->messages, multiVehicle ? QStringList({ "Connected to Vehicle 2" }) : QStringList());
    QCOMPARE(_manager->activeVehicle(), active);
    // The first vehicle's own heartbeats never make a second one.
    first.sendHeartbeat();
    QVERIFY(heard.wait(2000));
    QCOMPARE(_manager->vehicleCount(), multiVehicle ? 2 : 1);
}

void tst_MultiVehicleManager::ownSystemIdWarned()
{
    TestVehicle testVehicle;
    // The station's own id, 255 here as the expected message shows. The clash brings a warning but
    // does not prevent the vehicle from being created.
    testVehicle.setSystemId(uint8_t(MAVLinkProtocol::instance()->systemId()));
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    QCOMPARE(_backend->messages,
        QStringList(
            { QStringLiteral("Warning: A vehicle is using the same system id as TalvenkoMultiVehicleTest: 255") }));
}

void tst_MultiVehicleManager::heartbeatDisabled()
{
    QSignalSpy changed(_manager, &MultiVehicleManager::gcsHeartBeatEnabledChanged);
    _manager->setGcsHeartBeatEnabled(false);
    // The repeated call changes nothing and must not signal again, so the count stays at 1.
    _manager->setGcsHeartBeatEnabled(false);
    QCOMPARE(changed.count(), 1);
    // A fresh QSettings object shows that the choice was stored and not only kept in the manager.
    QCOMPARE(QSettings().value(QStringLiteral("gcsHeartbeatEnabled")).toBool(), false);

    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    // The one heartbeat for the new vehicle still goes; the periodic ones do not.
    QTRY_COMPARE_WITH_TIMEOUT(VehicleTest::gcsHeartbeats(testVehicle).count(), 1, 500);
    QSignalSpy received(&testVehicle, &TestVehicle::messageReceived);
    // Longer than the one-second period, so a timer still sending would be caught. The spy reacts
    // to any message, which means the station sends this vehicle nothing at all in that time.
    QVERIFY(!received.wait(1500));
    QCOMPARE(VehicleTest::gcsHeartbeats(testVehicle).count(), 1);

    _manager->setGcsHeartBeatEnabled(true);
    QCOMPARE(QSettings().value(QStringLiteral("gcsHeartbeatEnabled")).toBool(), true);
    // The count goes from 1 to 2 with the timer's next beat, without a new vehicle or link.
    QTRY_COMPARE_WITH_TIMEOUT(VehicleTest::gcsHeartbeats(testVehicle).count(), 2, 1500);
}

void tst_MultiVehicleManager::highLatencyLinkNeverGetsHeartbeat()
{
    TestVehicle normal;
    TestVehicle satellite;
    satellite.setSystemId(2);
    QVERIFY(normal.start());
    QVERIFY(satellite.start());
    VehicleTest::Links links;
    links.connect(normal, QStringLiteral("Radio"));
    links.connect(satellite, QStringLiteral("Satellite"), true /* high latency */);
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    // A vehicle heard on the high-latency link is created, yet its link gets no heartbeat at all.
    satellite.sendHeartbeat();
    QVERIFY(added.wait(2000));
    // The ordinary link acts as the clock: two heartbeats there prove that the timer has gone
    // round, so zero on the other link is a real result and not just an early look.
    QTRY_VERIFY_WITH_TIMEOUT(VehicleTest::gcsHeartbeats(normal).count() >= 2, 2500);
    QCOMPARE(VehicleTest::gcsHeartbeats(satellite).count(), 0);
}

void tst_MultiVehicleManager::removalChoosesFirstVehicle()
{
    TestVehicle a;
    TestVehicle b;
    TestVehicle c;
    b.setSystemId(2);
    c.setSystemId(3);
    QVERIFY(a.start() && b.start() && c.start());
    VehicleTest::Links links;
    links.connect(a, QStringLiteral("A"));
    LinkInterface* const linkB = links.connect(b, QStringLiteral("B"));
    // Link C is not needed later, but vehicle 3 is: it is made active below, so that the fallback
    // to vehicle 1 differs from leaving the active vehicle alone.
    links.connect(c, QStringLiteral("C"));

    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    a.sendHeartbeat();
    QVERIFY(added.wait(2000));
    b.sendHeartbeat();
    QVERIFY(added.wait(2000));
    // A second vehicle is announced and leaves the active vehicle alone.
    QVERIFY(_backend->messages.contains(QStringLiteral("Connected to Vehicle 2")));
    c.sendHeartbeat();
    QVERIFY(added.wait(2000));
    QTRY_COMPARE(_manager->activeVehicle(), _manager->getVehicleById(1));
    QCOMPARE(_manager->vehicles()->objectAt<Vehicle*>(0)->speechPrefix(), QStringLiteral("Vehicle 1 "));

    _manager->setActiveVehicle(_manager->getVehicleById(3));
    // The first phase of the switch withdraws availability within the call; the second sets the
    // new vehicle from a timer, hence the wait on the next line.
    QVERIFY(!_manager->activeVehicleAvailable());
    QTRY_COMPARE(_manager->activeVehicle(), _manager->getVehicleById(3));

    QSignalSpy removed(_manager, &MultiVehicleManager::vehicleRemoved);
    Vehicle* const vehicleB = _manager->getVehicleById(2);
    // While the removal is under way the views may not use the active vehicle.
    bool availableDuringRemoval = true;
    connect(_manager, &MultiVehicleManager::vehicleRemoved, this,
        [this, &availableDuringRemoval] { availableDuringRemoval = _manager->activeVehicleAvailable(); });
    linkB->disconnect();
    QTRY_COMPARE(removed.count(), 1);
    // The handler holds a reference to a local variable, so it must be gone before the function
    // returns.
    disconnect(_manager, &MultiVehicleManager::vehicleRemoved, this, nullptr);
    QCOMPARE(removed.first().first().value<Vehicle*>(), vehicleB);
    QCOMPARE(_manager->vehicleCount(), 2);
    QVERIFY(!availableDuringRemoval);
    // Whatever was active before, the first vehicle is active after a removal.
    QTRY_COMPARE(_manager->activeVehicle(), _manager->getVehicleById(1));
    QVERIFY(_manager->activeVehicleAvailable());
}

void tst_MultiVehicleManager::removingLastVehicle()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    LinkInterface* const link = links.connect(testVehicle, QStringLiteral("UDP"));
    testVehicle.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(_manager->activeVehicleAvailable(), 2000);
    QPointer<Vehicle> vehicle = _manager->activeVehicle();

    QStringList order;
    // Both handlers write into one list, which records the order across two signals; separate
    // spies could not show it.
    connect(_manager, &MultiVehicleManager::vehicleRemoved, this, [&order](Vehicle*) { order << "removed"; });
    connect(_manager, &MultiVehicleManager::activeVehicleChanged, this,
        [&order](Vehicle* active) { order << (active ? "active" : "null"); });
    link->disconnect();
    // The vehicle is announced as removed before the active vehicle becomes null. The exact list
    // also rules out a second change of the active vehicle.
    QTRY_COMPARE(order, QStringList({ "removed", "null" }));
    QVERIFY(!_manager->activeVehicle());
    QVERIFY(!_manager->activeVehicleAvailable());
    QVERIFY(!_manager->parameterReadyVehicleAvailable());
    QTRY_VERIFY(!vehicle);
    // Drops both handlers, which refer to the local list.
    disconnect(_manager, nullptr, this, nullptr);
}

void tst_MultiVehicleManager::vehicleRemovedWhileBecomingActive()
{
    TestVehicle a;
    TestVehicle b;
    b.setSystemId(2);
    QVERIFY(a.start() && b.start());
    VehicleTest::Links links;
    links.connect(a, QStringLiteral("A"));
    links.connect(b, QStringLiteral("B"));
    a.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(_manager->activeVehicleAvailable(), 2000);
    b.sendHeartbeat();
    QTRY_COMPARE_WITH_TIMEOUT(_manager->vehicleCount(), 2, 2000);
    Vehicle* const vehicleA = _manager->getVehicleById(1);
    // Guards against a dangling pointer: the vehicle is deleted during this test.
    QPointer<Vehicle> vehicleB = _manager->getVehicleById(2);

    // B is to become active in 20 ms, but is closed (and deleted) first: A stays the choice.
    QSignalSpy activeChanged(_manager, &MultiVehicleManager::activeVehicleChanged);
    _manager->setActiveVehicle(vehicleB);
    // Follows directly, with no return to the event loop, so the pending switch cannot have fired
    // yet and the close comes first whatever the machine's speed.
    vehicleB->closeVehicle();
    QCOMPARE(_manager->vehicleCount(), 1);
    QTRY_VERIFY(!vehicleB);
    QTRY_VERIFY(_manager->activeVehicleAvailable());
    QCOMPARE(_manager->activeVehicle(), vehicleA);
    // A was active all along. Availability went away and came back, but the active vehicle itself
    // was never changed to B or to null.
    QCOMPARE(activeChanged.count(), 0);
}

void tst_MultiVehicleManager::selection()
{
    TestVehicle a;
    TestVehicle b;
    VehicleTest::Links links;
    LinkInterface* linkB = nullptr;
    QVERIFY(_twoVehicles(a, b, links, &linkB));

    // An id without a vehicle is ignored.
    _manager->selectVehicle(7);
    QCOMPARE(_manager->selectedVehicles()->count(), 0);
    _manager->selectVehicle(2);
    // Selecting vehicle 2 again adds no duplicate, so three calls leave two entries.
    _manager->selectVehicle(2);
    _manager->selectVehicle(1);
    QCOMPARE(_manager->selectedVehicles()->count(), 2);
    _manager->deselectVehicle(1);
    QCOMPARE(_manager->selectedVehicles()->count(), 1);
    // A removed vehicle leaves the selection.
    linkB->disconnect();
    QTRY_COMPARE(_manager->selectedVehicles()->count(), 0);
    _manager->selectVehicle(1);
    _manager->deselectAllVehicles();
    QCOMPARE(_manager->selectedVehicles()->count(), 0);
    // Clearing the selection leaves the vehicles alone; the count is 1 only because the link of
    // vehicle 2 was closed.
    QCOMPARE(_manager->vehicleCount(), 1);
}

// The links use the highest version that any vehicle asks for. Requests of 100 and 100 give 100,
// while 100 and 200 give 200, so lowering one vehicle has no effect as long as another still asks
// for more.
void tst_MultiVehicleManager::protocolVersionFollowsVehicles()
{
    TestVehicle a;
    TestVehicle b;
    VehicleTest::Links links;
    QVERIFY(_twoVehicles(a, b, links));

    MAVLinkProtocol* const protocol = MAVLinkProtocol::instance();
    // Both vehicles have followed the links' MAVLink 2 with their first messages; both go back.
    _manager->getVehicleById(2)->setRequestedProtocolVersion(100);
    _manager->getVehicleById(1)->setRequestedProtocolVersion(100);
    QCOMPARE(protocol->currentVersion(), 100);
    // Any vehicle asking for MAVLink 2 moves the links to it.
    _manager->getVehicleById(2)->setRequestedProtocolVersion(200);
    QCOMPARE(protocol->currentVersion(), 200);
    // Vehicle 1 repeats its 100, but vehicle 2 still holds the links at 200.
    _manager->getVehicleById(1)->setRequestedProtocolVersion(100);
    QCOMPARE(protocol->currentVersion(), 200);
}

void tst_MultiVehicleManager::parameterReadyFollowsActiveVehicle()
{
    TestVehicle a;
    TestVehicle b;
    VehicleTest::Links links;
    QVERIFY(_twoVehicles(a, b, links));
    // _twoVehicles() only waits for the count, while the checks below need vehicle 1 to be active
    // already.
    QTRY_VERIFY(_manager->activeVehicleAvailable());

    QSignalSpy ready(_manager, &MultiVehicleManager::parameterReadyVehicleAvailableChanged);
    // Vehicle 2 is not active, so its parameters being ready must not reach the manager's flag
    // yet. It matters only when that vehicle becomes active at the end.
    _manager->getVehicleById(2)->parameterManager()->setParametersReady(true);
    QCOMPARE(ready.count(), 0);
    _manager->getVehicleById(1)->parameterManager()->setParametersReady(true);
    QCOMPARE(ready.count(), 1);
    QVERIFY(_manager->parameterReadyVehicleAvailable());
    // The change of the active vehicle clears the flag and sets it again from the new one.
    _manager->setActiveVehicle(_manager->getVehicleById(2));
    // Cleared within the call, although both vehicles are ready, so that nobody reads the old
    // vehicle's state during the switch.
    QVERIFY(!_manager->parameterReadyVehicleAvailable());
    QTRY_VERIFY(_manager->parameterReadyVehicleAvailable());
}

void tst_MultiVehicleManager::streamRequestsGoToActiveVehicle()
{
    // Nothing to ask without an active vehicle.
    SettingsHooks::requestActiveVehicleDataStream(1, 2);

    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));
    testVehicle.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(_manager->activeVehicleAvailable(), 2000);
    // Stream and rate differ, so a mix-up of the two arguments would show in the decoded message.
    SettingsHooks::requestActiveVehicleDataStream(6, 3);
    // Exactly one: the request made before there was an active vehicle was dropped, not queued for
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_REQUEST_DATA_STREAM), 1, 1000);
    mavlink_request_data_stream_t request;
    mavlink_decode_request_data_stream(
        &testVehicle.receivedOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM).first().message, &request);
    QCOMPARE(int(request.req_stream_id), 6);
    QCOMPARE(int(request.req_message_rate), 3);
    // The target is filled in from the active vehicle, with system 1 and its default component 1.
    // A start_stop of 1 tells it to begin sending.
    QCOMPARE(int(request.target_system), 1);
    QCOMPARE(int(request.target_component), 1);
    QCOMPARE(int(request.start_stop), 1);
}

void tst_MultiVehicleManager::qmlTypes()
{
    QQmlEngine engine;
    QQmlComponent imports(&engine);
    // An import that is not registered or an unknown type makes create() fail, and the error
    // string then names it. The property also checks that the enumeration of Vehicle can be
    // reached from QML.
    imports.setData("import QtQml 2.15\n"
                    "import Korvane.MultiVehicleManager 1.0\n"
                    "import Korvane.Vehicle 1.0\n"
                    "import Korvane.FlightMap 1.0\n"
                    "QtObject { property int none: Vehicle.FailureCodeNoResponse }\n",
        QUrl());
    // The caller owns what create() returns. Declared after the engine and the component, it is
    // destroyed before them.
    std::unique_ptr<QObject> object(imports.create());
    QVERIFY2(object, qPrintable(imports.errorString()));
    QCOMPARE(object->property("none").toInt(), 1);

    // Reference only: QML never makes one.
    QQmlComponent creates(&engine);
    creates.setData("import Korvane.Vehicle 1.0\nVehicleLinkManager {}\n", QUrl());
    // Checks the reason as well as the failure, since a missing import would also be an error.
    QVERIFY(creates.isError());
    QVERIFY(creates.errorString().contains(QStringLiteral("Reference only")));
}

void tst_MultiVehicleManager::shutdownWaitsForVehicles()
{
    TestVehicle a;
    TestVehicle b;
    VehicleTest::Links links;
    QVERIFY(_twoVehicles(a, b, links));
    QCOMPARE(VehicleCountSource::liveVehicleCount(), 2);
    // Returns once the links' vehicles are gone, without the fallback's warning.
    LinkManager::instance()->shutdown();
    // Compared without waiting: the vehicles must be gone when shutdown() returns, not some time
    // afterwards.
    QCOMPARE(VehicleCountSource::liveVehicleCount(), 0);
    QVERIFY(LinkManager::instance()->links().isEmpty());
}

// Runs on a QCoreApplication: the tests need an event loop for timers and sockets, but no display.
QTEST_GUILESS_MAIN(tst_MultiVehicleManager)
#include "tst_MultiVehicleManager.moc"
