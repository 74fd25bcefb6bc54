// The Vehicle's life cycle: what a live vehicle is built with, the offline-editing vehicle that
// follows its settings, the submarine video default, per-vehicle firmware plugin data, and the
// plugin's blocking waits when the vehicle goes away under them.

#include "AppSettings.h"
#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginInstanceData.h"
#include "GenericAutoPilotPlugin.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "VideoSettings.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Checks real Vehicle objects against scripted peers: _connect starts each TestVehicle, gives it a
// link, sends a heartbeat and waits for the manager's vehicleAdded signal, which carries the new
// Vehicle. The three Marked classes form a chain for autopilot class 3, in which the factory hands
// out its one plugin and the plugin gives a vehicle a MarkedInstanceData, so the type of a
// vehicle's data tells which plugin prepared it. The manager and the settings are shared by the
// whole process, while test vehicles and links are locals of a test. For that reason cleanup can
// demand that no vehicle is left before it drops the backend.
class MarkedInstanceData : public FirmwarePluginInstanceData
{
    Q_OBJECT

public:
    // 224 is the one command this data vouches for. The generic vehicle's data is asked about the
    // same number and must answer CommandSupportUnknown, which it could not do if it were of this
    // kind.
    CommandSupportedResult commandSupport(int command) const override
    {
        return command == 224 ? CommandSupported : CommandSupportUnknown;
    }
};

class MarkedPlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    // A new object on each call, so vehicles served by the one shared plugin still have separate
    // data.
    void prepareVehicle(Vehicle* vehicle) override { vehicle->adoptFirmwarePluginData(new MarkedInstanceData()); }
};

// Serves MAV_AUTOPILOT_ARDUPILOTMEGA for the offline-editing tests.
class MarkedFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    // Returns null for any autopilot type but 3 and ignores the second argument. The pointer is to
    // a member, so the factory stays the owner and a caller must not delete it.
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int) override
    {
        return autopilotType == 3 ? &plugin : nullptr;
    }
    // Has to name the same class that firmwarePluginForAutopilot answers for.
    QList<int> supportedFirmwareClasses() const override { return { 3 }; }

    // Public, so that a test can compare its address with the plugin a vehicle reports.
    MarkedPlugin plugin;
};

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each function, so every row
// starts with a new backend and must end without a live vehicle.
class tst_Vehicle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void liveVehicleIsBuiltWithItsObjects();
    void offlineVehicleFollowsSettings();
    void submarineVideoDefault_data();
    void submarineVideoDefault();
    void flightModesStayWithTheirVehicle();
    void waitsEndWhenVehicleGoes_data();
    void waitsEndWhenVehicleGoes();

private:
    QList<Vehicle*> _connect(QList<TestVehicle*> testVehicles, VehicleTest::Links& links);

    MarkedFactory _factory;
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_Vehicle::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_Vehicle::init()
{
    // The pattern matches any warning that has text, so an unannounced one fails the test. Qt
    // forgets such patterns after each test function, hence the call here and not in initTestCase.
    // A test that expects a warning has to announce it with ignoreMessage before it comes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_Vehicle::cleanup()
{
    // Runs after the test function has returned, when its local links and test vehicles are
    // already destroyed. A count above 0 means that a vehicle outlived its link.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Brings the vehicles up one after another, waiting for each before starting the next, so the
// result has the order of the argument. If one fails, the list comes back empty rather than partly
// filled, and callers notice by comparing the count. The links belong to the caller and must live
// as long as the vehicles are used.
QList<Vehicle*> tst_Vehicle::_connect(QList<TestVehicle*> testVehicles, VehicleTest::Links& links)
{
    QList<Vehicle*> vehicles;
    for (TestVehicle* const testVehicle : testVehicles) {
        if (!testVehicle->start()) {
            return {};
        }
        links.connect(*testVehicle, QStringLiteral("Link %1").arg(testVehicle->systemId()));
        // A new spy for each vehicle, so its first signal is this vehicle's and not an earlier
        // one's. It must exist before the heartbeat goes out.
        QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
        testVehicle->sendHeartbeat();
        if (!added.wait(2000)) {
            return {};
        }
        vehicles.append(added.first().first().value<Vehicle*>());
    }
    return vehicles;
}

void tst_Vehicle::liveVehicleIsBuiltWithItsObjects()
{
    TestVehicle testVehicle;
    testVehicle.setAutopilot(0); // generic: the base plugin serves it
    // Declared after the test vehicle and so destroyed before it: the link goes while its peer
    // still exists. The other tests keep the same order.
    VehicleTest::Links links;
    const QList<Vehicle*> vehicles = _connect({ &testVehicle }, links);
    QCOMPARE(vehicles.count(), 1);
    Vehicle* const vehicle = vehicles.first();

    QVERIFY(vehicle->genericFirmware());
    QVERIFY(!vehicle->isOfflineEditingVehicle());
    QVERIFY(qobject_cast<GenericAutoPilotPlugin*>(vehicle->autopilotPlugin()));
    // As a QObject child, the plugin object is deleted together with its vehicle.
    QCOMPARE(vehicle->autopilotPlugin()->parent(), vehicle);
    QVERIFY(vehicle->cameraManager());
    QVERIFY(vehicle->autotune());
    QCOMPARE(vehicle->parameterManager()->parent(), vehicle);
    QCOMPARE(vehicle->vehicleLinkManager()->parent(), vehicle);
    // Even the generic plugin's vehicles keep their data of their own.
    FirmwarePluginInstanceData* const data = vehicle->firmwarePluginInstanceData();
    QVERIFY(data);
    QCOMPARE(data->parent(), vehicle);
    QCOMPARE(data->commandSupport(224), FirmwarePluginInstanceData::CommandSupportUnknown);
    QVERIFY(data->commandSupportedMap.isEmpty());
    // NaN means no height yet, where 0 would read as standing on the ground. The flight time below
    // does start from a real 0.
    QVERIFY(std::isnan(vehicle->altitudeAboveTerr()->rawValue().toDouble()));
    QCOMPARE(vehicle->flightTime()->rawValue().toDouble(), 0.0);
    QCOMPARE(vehicle->flightMode(), QStringLiteral("PreFlight"));
    QCOMPARE(vehicle->toolIndicators().count(), 9);
    QCOMPARE(vehicle->modeIndicators().count(), 2);
    QCOMPARE(vehicle->speechPrefix(), QString());
    // What QML may bind to: the log streaming service with its change signal, and the signal of a
    // changed configuration.
    QVERIFY(vehicle->mavlinkLogManager());
    const QMetaObject* const meta = vehicle->metaObject();
    // A missing property needs no check of its own: the index would be -1, which yields an invalid
    // QMetaProperty, and that has no notify signal.
    const QMetaProperty logManager = meta->property(meta->indexOfProperty("mavlinkLogManager"));
    QVERIFY(logManager.hasNotifySignal());
    QCOMPARE(logManager.notifySignal().name(), QByteArray("mavlinkLogManagerChanged"));
    QVERIFY(meta->indexOfSignal("currentConfigChanged()") >= 0);
}

void tst_Vehicle::offlineVehicleFollowsSettings()
{
    Vehicle* const offline = _manager->offlineEditingVehicle();
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    QVERIFY(offline->isOfflineEditingVehicle());
    QCOMPARE(offline->id(), 0);
    QCOMPARE(offline->firmwareType(), settings->offlineEditingFirmwareClass()->rawValue().toInt());
    QCOMPARE(offline->requestedProtocolVersion(), 200u);
    QVERIFY(offline->capabilitiesKnown());
    QVERIFY(!offline->vehicleLinkManager()->primaryLink());

    // Both handlers write to one list, so the comparison below pins the order of the two signals
    // and also that each came exactly once.
    QStringList order;
    connect(offline, &Vehicle::firmwareTypeChanged, this, [&order] { order << "firmware"; });
    connect(offline, &Vehicle::capabilityBitsChanged, this, [&order] { order << "capabilities"; });
    settings->offlineEditingFirmwareClass()->setRawValue(3);
    QCOMPARE(order, QStringList({ "firmware", "capabilities" }));
    QVERIFY(offline->apmFirmware());
    QVERIFY(offline->capabilityBits() & Vehicle::capabilityTerrain);
    QVERIFY(offline->capabilityBits() & Vehicle::capabilityMissionFence);
    // The new plugin hands the vehicle data of its own kind.
    QCOMPARE(offline->firmwarePlugin(), &_factory.plugin);
    QVERIFY(qobject_cast<MarkedInstanceData*>(offline->firmwarePluginInstanceData()));

    // The marked factory returns null for 12, so another plugin must take over and the marked data
    // must be replaced, not kept.
    settings->offlineEditingFirmwareClass()->setRawValue(12);
    QVERIFY(!(offline->capabilityBits() & Vehicle::capabilityTerrain));
    QVERIFY(!qobject_cast<MarkedInstanceData*>(offline->firmwarePluginInstanceData()));
    // A null pointer would also pass the failed cast above; this makes sure that there is new
    // data.
    QVERIFY(offline->firmwarePluginInstanceData());

    QSignalSpy typeChanged(offline, &Vehicle::vehicleTypeChanged);
    settings->offlineEditingVehicleClass()->setRawValue(1);
    QCOMPARE(typeChanged.count(), 1);
    QVERIFY(offline->fixedWing());

    QSignalSpy cruise(offline, &Vehicle::defaultCruiseSpeedChanged);
    settings->offlineEditingCruiseSpeed()->setRawValue(21.5);
    QCOMPARE(cruise.count(), 1);
    QCOMPARE(offline->defaultCruiseSpeed(), 21.5);
    // The handlers hold a reference to the local list, while the offline vehicle lives on after
    // this function. The signal spies are receivers of their own and are not affected.
    disconnect(offline, nullptr, this, nullptr);
}

// The default needs both a submarine and a disabled source. The second and third rows each take
// away one of the two conditions and expect the settings untouched.
void tst_Vehicle::submarineVideoDefault_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expectedSource");
    QTest::addColumn<bool>("expectedLowLatency");
    QTest::newRow("submarine, video off")
        << 12 << VideoSettings::disabledVideoSource << VideoSettings::udp264VideoSource << true;
    QTest::newRow("submarine, RTSP chosen")
        << 12 << VideoSettings::rtspVideoSource << VideoSettings::rtspVideoSource << false;
    QTest::newRow("quadrotor, video off")
        << 2 << VideoSettings::disabledVideoSource << VideoSettings::disabledVideoSource << false;
}

void tst_Vehicle::submarineVideoDefault()
{
    QFETCH(int, vehicleType);
    QFETCH(QString, source);
    QFETCH(QString, expectedSource);
    QFETCH(bool, expectedLowLatency);
    VideoSettings* const video = SettingsManager::instance()->videoSettings();
    // Set before the vehicle connects, since its arrival is what may change them. The first row
    // leaves low latency on, so without the reset the second row would find true where it expects
    // false.
    video->videoSource()->setRawValue(source);
    video->lowLatencyMode()->setRawValue(false);

    TestVehicle testVehicle;
    testVehicle.setVehicleType(uint8_t(vehicleType));
    VehicleTest::Links links;
    QCOMPARE(_connect({ &testVehicle }, links).count(), 1);
    QCOMPARE(video->videoSource()->rawValue().toString(), expectedSource);
    QCOMPARE(video->lowLatencyMode()->rawValue().toBool(), expectedLowLatency);
}

void tst_Vehicle::flightModesStayWithTheirVehicle()
{
    // Two generic vehicles share one plugin object; one reports its own modes.
    TestVehicle first;
    TestVehicle second;
    first.setAutopilot(0);
    second.setAutopilot(0);
    // The manager tells vehicles apart by system id; with the same id the second heartbeat would
    // not bring a second vehicle.
    second.setSystemId(2);
    VehicleTest::Links links;
    const QList<Vehicle*> vehicles = _connect({ &first, &second }, links);
    QCOMPARE(vehicles.count(), 2);
    // The shared plugin is the precondition of the test: with a plugin each, the modes would be
    // separate anyway.
    FirmwarePlugin* const plugin = vehicles[0]->firmwarePlugin();
    QCOMPARE(vehicles[1]->firmwarePlugin(), plugin);

    FlightModeEntry hover;
    hover.modeName = QStringLiteral("Hover");
    hover.customMode = 7;
    hover.canBeSet = true;
    plugin->refreshAvailableFlightModes(vehicles[0], { hover });

    // Base mode 1 is MAVLink's flag for a custom mode in use. Both vehicles get custom mode 7: the
    // first finds it in its own list as Hover, the second has no list and falls back to the number
    // in hex, Custom:0x7.
    vehicles[0]->setBaseAndCustomMode(1, 7);
    vehicles[1]->setBaseAndCustomMode(1, 7);
    QCOMPARE(vehicles[0]->flightMode(), QStringLiteral("Hover"));
    QCOMPARE(vehicles[1]->flightMode(), QStringLiteral("Custom:0x7"));
    QCOMPARE(plugin->availableFlightModes(vehicles[0]).count(), 1);
    QVERIFY(plugin->availableFlightModes(vehicles[1]).isEmpty());
    QVERIFY(plugin->availableFlightModes(nullptr).isEmpty());
}

void tst_Vehicle::waitsEndWhenVehicleGoes_data()
{
    QTest::addColumn<bool>("arm");
    QTest::newRow("flight mode") << false;
    QTest::newRow("arming") << true;
}

void tst_Vehicle::waitsEndWhenVehicleGoes()
{
    QFETCH(bool, arm);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    const QList<Vehicle*> vehicles = _connect({ &testVehicle }, links);
    QCOMPARE(vehicles.count(), 1);
    Vehicle* const vehicle = vehicles.first();
    QTRY_VERIFY(_manager->activeVehicleAvailable());
    FirmwarePlugin* const plugin = vehicle->firmwarePlugin();
    // Steps of a minute: the wait ends within half the first one only if the removal ends it.
    constexpr int stepMsecs = 60000;
    plugin->setWaitStepMsecs(stepMsecs);
    // The plugin object outlives the vehicle, so the long step would stay in force for later
    // users. The guard also runs when a check returns early, and it captures the plugin because
    // the vehicle is gone by then.
    const auto restoreStep = qScopeGuard([plugin] { plugin->setWaitStepMsecs(FirmwarePlugin::waitStepMsecs); });

    // Neither wait can succeed here (the vehicle never reports a new mode or arming), so only the
    // vehicle's removal, which deletes it during the wait, ends them early.
    const SharedLinkInterfacePtr link = LinkManager::instance()->links().first();
    // Has to be set up before the blocking call, whose own event loop fires it after 100 ms. The
    // captured pointer keeps the link alive until then.
    QTimer::singleShot(100, link.get(), [link] { link->disconnect(); });
    // Becomes null when the vehicle is deleted, which the raw pointer cannot show. After the wait,
    // only this one may be looked at.
    QPointer<Vehicle> guard(vehicle);
    // 60000 / 2 gives 30000 ms, far above the 100 ms until the link goes and far below a full
    // step.
    const QDeadlineTimer halfAStep(stepMsecs / 2);
    if (!arm) {
        // An announced message that never comes fails the test too, so these lines also demand
        // that each warning is given. The flight mode path warns twice about the base class before
        // the wait, the arming path only about the departure.
        QTest::ignoreMessage(QtWarningMsg, "FirmwarePlugin::setFlightMode called on base class, not supported");
        QTest::ignoreMessage(QtWarningMsg, "FirmwarePlugin::setFlightMode failed, flightMode: \"Hover\"");
        QTest::ignoreMessage(QtWarningMsg, "Vehicle went away while waiting for flight mode \"Hover\"");
        QVERIFY(!plugin->setFlightModeAndWait(vehicle, QStringLiteral("Hover")));
    } else {
        QTest::ignoreMessage(QtWarningMsg, "Vehicle went away while waiting for arming");
        QVERIFY(!plugin->armVehicleAndWait(vehicle));
    }
    QVERIFY(!guard);
    QVERIFY2(!halfAStep.hasExpired(), "the wait ran on to the end of its step after the vehicle went");
}

QTEST_GUILESS_MAIN(tst_Vehicle)
#include "tst_Vehicle.moc"
