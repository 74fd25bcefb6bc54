// The PX4 setup plug-in against a scripted PX4 vehicle over UDP: which components a vehicle offers
// and in which order (hardware in the loop, actuators, flight behaviour, WiFi bridge, Syslink), each
// component's setup rule over the vehicle's parameters, which component waits for which, and the
// warning when the vehicle runs hardware-in-the-loop simulation.

#include "Actuators.h"
#include "PX4AutoPilotPlugin.h"
#include "PowerComponent.h"
#include "SensorsComponent.h"
#include "SetupTestFixture.h"
#include "VehicleComponent.h"

#include <QtTest/QtTest>

namespace {

using Parameters = QList<QPair<QString, float>>;

// Actuator metadata with one main output carrying motor 1 of a required motor group; showUi
// decides whether the document asks for the actuator page.
QByteArray actuatorMetadata(bool showUi)
{
    // The condition is a string in the document, so "true" and "false" go between quotes. The ${i}
    // in the parameter name stands for the channel's param-index, here 1, which makes it
    // PWM_MAIN_FUNC1; the vehicle needs that parameter, and its value 101 puts motor 1 on the
    // output.
    return QByteArrayLiteral(R"({ "show-ui-if": ")") + (showUi ? "true" : "false") + QByteArrayLiteral(R"(",
        "outputs_v1": [ { "label": "MAIN", "subgroups": [ {
            "per-channel-parameters": [ { "label": "Function", "name": "PWM_MAIN_FUNC${i}", "function": "function" } ],
            "channels": [ { "label": "MAIN 1", "param-index": 1 } ] } ] } ],
        "functions_v1": { "101": { "label": "Motor 1" } },
        "mixer_v1": {
            "actuator-types": { "motor": { "function-min": 101, "function-max": 112 } },
            "config": [ { "option": "true", "type": "multirotor", "actuators": [
                { "group-label": "Motors", "count": 1, "actuator-type": "motor", "required": true } ] } ],
            "rules": [] } })");
}

// The vehicle is given the metadata as the component information hands it over.
Actuators* loadActuators(Vehicle* vehicle, const QTemporaryDir& dir, bool showUi)
{
    QFile file(dir.filePath(QStringLiteral("actuators.json")));
    // Opening for writing empties the file, so the rows can use the same name one after another.
    // Null here, or from the cast below, makes the caller's QVERIFY fail.
    if (!file.open(QIODevice::WriteOnly)) {
        return nullptr;
    }
    file.write(actuatorMetadata(showUi));
    // Closed before loading, so that the whole document is on disk when the vehicle reads it.
    file.close();
    vehicle->loadActuatorsMetadata(1, file.fileName());
    return qobject_cast<Actuators*>(vehicle->actuators());
}

// A vehicle that is completely set up.
Parameters setUpVehicle()
{
    // The starting point for the rule tests, which change one to three values of it.
    // RC_MAP_FLTMODE is the only mode switch mapped here, so setting it to 0 leaves none. The ids
    // are small enough for a float to hold them exactly.
    return { { "SYS_AUTOSTART", 4001 }, { "COM_RC_IN_MODE", 0 }, { "RC_MAP_ROLL", 1 }, { "RC_MAP_PITCH", 2 },
        { "RC_MAP_YAW", 4 }, { "RC_MAP_THROTTLE", 3 }, { "RC_MAP_FLTMODE", 5 }, { "RC_MAP_MODE_SW", 0 },
        { "CAL_GYRO0_ID", 1310988 }, { "CAL_ACC0_ID", 1310988 }, { "CAL_MAG0_ID", 396825 }, { "BAT1_SOURCE", 0 },
        { "BAT1_V_CHARGED", 4.05f }, { "BAT1_V_EMPTY", 3.5f }, { "BAT1_N_CELLS", 4 } };
}

// Integers go bytewise, as PX4 sends them; the battery voltages are floats.
void setParameter(TestVehicleParameters& parameters, const QString& name, float value)
{
    // The name decides the type. Any other parameter with a fraction would be cut on the way
    // through int32_t, as 4.05 would become 4, and has to be added here.
    if (name.startsWith(QLatin1String("BAT1_V_"))) {
        parameters.set(name, value);
    } else {
        parameters.setInt(name, int32_t(value));
    }
}

// Expects every element to be a VehicleComponent, since the result of the cast is used unchecked.
QStringList namesOf(const QVariantList& components)
{
    QStringList names;
    for (const QVariant& element : components) {
        names << qobject_cast<VehicleComponent*>(element.value<QObject*>())->name();
    }
    return names;
}

} // namespace

// Takes the alias because the comma inside the full type would split the macro's argument in two.
Q_DECLARE_METATYPE(Parameters)

class tst_PX4AutoPilotPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void componentList_data();
    void componentList();
    void hitlWarning();
    void setupRules_data();
    void setupRules();
    void prerequisites();
    void airspeedRule_data();
    void airspeedRule();
    void actuatorComponentFollowsUnsetFunctions();
    void listBeforeParametersReady();

private:
    // Starts the test vehicle with these parameters and waits for them; null on failure.
    Vehicle* _connect(const Parameters& parameters, uint8_t vehicleType = 2, uint8_t baseMode = 0);
    // The component belongs to the plug-in and must not be used after it; null if no component has
    // that name.
    VehicleComponent* _component(PX4AutoPilotPlugin& plugin, const QString& name);
    std::unique_ptr<PX4AutoPilotPlugin> _plugin(Vehicle* vehicle);

    // Created in the tests rather than in an init(), since each vehicle needs its parameters
    // before it starts.
    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    QTemporaryDir _dir;
};

void tst_PX4AutoPilotPlugin::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoPX4AutoPilotPluginTest"));
    // Done once, before the first vehicle appears; loadActuators() counts on the vehicle having an
    // Actuators object.
    Actuators::registerVehicleHook(*MultiVehicleManager::instance());
    QVERIFY(_dir.isValid());
}

// Also called by hand between the two vehicles of hitlWarning(). Running it again on empty
// pointers does nothing.
void tst_PX4AutoPilotPlugin::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

Vehicle* tst_PX4AutoPilotPlugin::_connect(const Parameters& parameters, uint8_t vehicleType, uint8_t baseMode)
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _testVehicle->setVehicleType(vehicleType);
    // The lowest bit is added to whatever the test asks for, so a base mode of 32 is sent as 33.
    _testVehicle->setMode(uint8_t(baseMode | 1), 0x30000);
    for (const auto& [name, value] : parameters) {
        setParameter(_testVehicle->parameters(), name, value);
    }
    return SetupTest::connectWithParameters(*_testVehicle, *_links);
}

std::unique_ptr<PX4AutoPilotPlugin> tst_PX4AutoPilotPlugin::_plugin(Vehicle* vehicle)
{
    // A plug-in of the test's own, so that what the vehicle reports by now decides its list.
    auto plugin = std::make_unique<PX4AutoPilotPlugin>(vehicle, nullptr);
    ParameterManager* const parameters = vehicle->parameterManager();
    // Asks whether the parameter exists before fetching it, so a rule sees null for one the
    // vehicle lacks. The lambda keeps a bare pointer to the manager, so the plug-in must go before
    // the vehicle; as a local of the test it does, ahead of cleanup().
    plugin->setParameterLookup([parameters](const QString& name) -> Fact* {
        return parameters->parameterExists(-1, name) ? parameters->getParameter(-1, name) : nullptr;
    });
    return plugin;
}

VehicleComponent* tst_PX4AutoPilotPlugin::_component(PX4AutoPilotPlugin& plugin, const QString& name)
{
    // The first call builds the plug-in's list, and it is built just once, so whatever decides its
    // content has to be in place before this.
    for (const QVariant& element : plugin.vehicleComponents()) {
        auto* const component = qobject_cast<VehicleComponent*>(element.value<QObject*>());
        if (component && component->name() == name) {
            return component;
        }
    }
    return nullptr;
}

void tst_PX4AutoPilotPlugin::componentList_data()
{
    QTest::addColumn<Parameters>("extra");
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<int>("actuators"); // -1 none, 0 without page, 1 with page
    QTest::addColumn<bool>("wifiBridge");
    QTest::addColumn<QStringList>("expected");

    const QStringList base
        = { "Airframe", "Sensors", "Radio", "Flight Modes", "Power", "Motors", "Safety", "PID Tuning" };
    QStringList hil = base;
    hil.removeOne(QStringLiteral("Sensors"));
    QStringList actuators = base;
    // Position 5 is "Motors" in the list above and has to follow if that order changes: the
    // actuator page takes its place rather than being added.
    actuators.replace(5, QStringLiteral("Actuators"));

    QTest::newRow("quadrotor") << Parameters() << 0 << -1 << false << base;
    QTest::newRow("hardware in the loop drops sensors") << Parameters() << 32 << -1 << false << hil;
    QTest::newRow("actuator page shown") << Parameters() << 0 << 1 << false << actuators;
    // Having actuator metadata is not enough; as long as the document does not ask for its page,
    // "Motors" stays.
    QTest::newRow("actuators without page") << Parameters() << 0 << 0 << false << base;
    QTest::newRow("flight behaviour") << Parameters { { "SYS_VEHICLE_RESP", -1 } } << 0 << -1 << false
                                      << base + QStringList { "Flight Behavior" };
    QTest::newRow("WiFi bridge") << Parameters() << 0 << -1 << true << base + QStringList { "WiFi Bridge" };
    // The Syslink parameter is given first and its component still comes last: the plug-in sets
    // the order, not the vehicle.
    QTest::newRow("Syslink last") << Parameters { { "SLNK_RADIO_CHAN", 80 }, { "SYS_VEHICLE_RESP", -1 } } << 0 << -1
                                  << true << base + QStringList { "Flight Behavior", "WiFi Bridge", "Syslink" };
}

void tst_PX4AutoPilotPlugin::componentList()
{
    QFETCH(Parameters, extra);
    QFETCH(int, baseMode);
    QFETCH(int, actuators);
    QFETCH(bool, wifiBridge);
    QFETCH(QStringList, expected);

    // PWM_MAIN_FUNC1 is present in every row, as the actuator metadata refers to it.
    Vehicle* const vehicle
        = _connect(setUpVehicle() + extra + Parameters { { "PWM_MAIN_FUNC1", 101 } }, 2, uint8_t(baseMode));
    QVERIFY(vehicle);
    // The mode may arrive later than the parameters. The list is built once, so the flag has to be
    // known before the plug-in is asked for it.
    QTRY_COMPARE(int(vehicle->baseMode() & 32), baseMode);
    if (actuators >= 0) {
        QVERIFY(loadActuators(vehicle, _dir, actuators == 1));
    }
    if (wifiBridge) {
        // A single parameter from the bridge's component is enough for the vehicle to count as
        // having a bridge.
        QVERIFY(SetupTest::sendComponentParameter(
            *_testVehicle, vehicle, PX4AutoPilotPlugin::wifiBridgeComponentId, QStringLiteral("SW_VER"), 0x10300));
    }
    // Made last on purpose: the vehicle's own plug-in built its list when the parameters came,
    // before the metadata and the bridge were there.
    const std::unique_ptr<PX4AutoPilotPlugin> plugin = _plugin(vehicle);
    QCOMPARE(namesOf(plugin->vehicleComponents()), expected);
    // Built once: the same list again.
    QCOMPARE(&plugin->vehicleComponents(), &plugin->vehicleComponents());
}

void tst_PX4AutoPilotPlugin::hitlWarning()
{
    const QString warning
        = QStringLiteral("Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle.");
    Vehicle* vehicle = _connect(setUpVehicle() + Parameters { { "SYS_HITL", 0 } });
    QVERIFY(vehicle);
    QVERIFY(qobject_cast<PX4AutoPilotPlugin*>(vehicle->autopilotPlugin()));
    QVERIFY(!_backend->messages.contains(warning));
    // The vehicle's own plug-in built its list when the parameters came.
    QCOMPARE(namesOf(vehicle->autopilotPlugin()->vehicleComponents()).first(), QStringLiteral("Airframe"));
    // Also proves the starting point: with the values of setUpVehicle() no component is left
    // incomplete.
    QVERIFY(vehicle->autopilotPlugin()->setupComplete());
    // QtTest calls this only after the whole test. Here it ends the first vehicle and its backend,
    // so the warning found below can only come from the second.
    cleanup();

    vehicle = _connect(setUpVehicle() + Parameters { { "SYS_HITL", 1 } });
    QVERIFY(vehicle);
    QVERIFY(_backend->messages.contains(warning));
}

void tst_PX4AutoPilotPlugin::setupRules_data()
{
    QTest::addColumn<Parameters>("changes");
    QTest::addColumn<QString>("component");
    QTest::addColumn<bool>("requiresSetup");
    QTest::addColumn<bool>("complete");

    QTest::newRow("airframe set") << Parameters() << "Airframe" << true << true;
    QTest::newRow("airframe not set") << Parameters { { "SYS_AUTOSTART", 0 } } << "Airframe" << true << false;
    QTest::newRow("radio sticks mapped") << Parameters() << "Radio" << true << true;
    // One unmapped stick out of four is enough.
    QTest::newRow("radio yaw unmapped") << Parameters { { "RC_MAP_YAW", 0 } } << "Radio" << true << false;
    // The same missing yaw as in the row above; without a transmitter it no longer matters, and
    // the component neither requires setup nor counts as incomplete.
    QTest::newRow("radio without transmitter")
        << Parameters { { "COM_RC_IN_MODE", 1 }, { "RC_MAP_YAW", 0 } } << "Radio" << false << true;
    QTest::newRow("mode switch unmapped") << Parameters { { "RC_MAP_FLTMODE", 0 } } << "Flight Modes" << true << false;
    QTest::newRow("modes without transmitter")
        << Parameters { { "COM_RC_IN_MODE", 1 }, { "RC_MAP_FLTMODE", 0 } } << "Flight Modes" << false << true;
    QTest::newRow("power voltages set") << Parameters() << "Power" << true << true;
    QTest::newRow("power empty voltage 0") << Parameters { { "BAT1_V_EMPTY", 0 } } << "Power" << true << false;
    QTest::newRow("power cells 0") << Parameters { { "BAT1_N_CELLS", 0 } } << "Power" << true << false;
    // With the source at -1, the zeros that fail the two rows above are ignored. The component
    // still says it requires setup, so the two answers are independent.
    QTest::newRow("power without monitoring")
        << Parameters { { "BAT1_SOURCE", -1 }, { "BAT1_V_EMPTY", 0 }, { "BAT1_N_CELLS", 0 } } << "Power" << true
        << true;
    QTest::newRow("sensors calibrated") << Parameters() << "Sensors" << true << true;
    QTest::newRow("gyro not calibrated") << Parameters { { "CAL_GYRO0_ID", 0 } } << "Sensors" << true << false;
    QTest::newRow("compass not calibrated") << Parameters { { "CAL_MAG0_ID", 0 } } << "Sensors" << true << false;
    QTest::newRow("no compass fitted") << Parameters { { "CAL_MAG0_ID", 0 }, { "SYS_HAS_MAG", 0 } } << "Sensors" << true
                                       << true;
    // The airframe is missing here, yet Safety is complete: a component's own rule does not
    // include what it has to wait for.
    QTest::newRow("safety") << Parameters { { "SYS_AUTOSTART", 0 } } << "Safety" << false << true;
}

void tst_PX4AutoPilotPlugin::setupRules()
{
    QFETCH(Parameters, changes);
    QFETCH(QString, component);
    QFETCH(bool, requiresSetup);
    QFETCH(bool, complete);

    Parameters parameters = setUpVehicle();
    // Replaces a value instead of adding a second one under the same name: with BAT1_N_CELLS at 0,
    // the entry 4 is removed, the 0 is appended and the list still has 15 entries. A name not in
    // the list, such as SYS_HAS_MAG, is simply added.
    for (const auto& change : changes) {
        parameters.erase(std::remove_if(parameters.begin(), parameters.end(),
                             [&change](const auto& p) { return p.first == change.first; }),
            parameters.end());
        parameters.append(change);
    }
    Vehicle* const vehicle = _connect(parameters);
    QVERIFY(vehicle);
    const std::unique_ptr<PX4AutoPilotPlugin> plugin = _plugin(vehicle);
    VehicleComponent* const found = _component(*plugin, component);
    QVERIFY(found);
    QCOMPARE(found->requiresSetup(), requiresSetup);
    QCOMPARE(found->setupComplete(), complete);
}

void tst_PX4AutoPilotPlugin::prerequisites()
{
    Parameters parameters = setUpVehicle();
    for (auto& parameter : parameters) {
        // Leaves both the airframe and the radio incomplete, so the checks below can tell which of
        // the two is named first.
        if (parameter.first == QLatin1String("SYS_AUTOSTART") || parameter.first == QLatin1String("RC_MAP_ROLL")) {
            parameter.second = 0;
        }
    }
    Vehicle* const vehicle = _connect(parameters);
    QVERIFY(vehicle);
    // The vehicle's own plug-in this time, as it is the one that asked for the setup view when the
    // parameters came.
    auto* const plugin = qobject_cast<PX4AutoPilotPlugin*>(vehicle->autopilotPlugin());
    QVERIFY(plugin);
    VehicleComponent* const modes = _component(*plugin, QStringLiteral("Flight Modes"));
    VehicleComponent* const radio = _component(*plugin, QStringLiteral("Radio"));
    VehicleComponent* const airframe = _component(*plugin, QStringLiteral("Airframe"));
    QVERIFY(modes && radio && airframe);
    QVERIFY(!plugin->setupComplete());
    QCOMPARE(_backend->vehicleConfigRequests, 1);

    // Both the airframe and the radio are missing for the flight modes; the airframe is named
    // because it comes first.
    QCOMPARE(plugin->prerequisiteSetup(modes), QStringLiteral("Airframe"));
    QCOMPARE(plugin->prerequisiteSetup(radio), QStringLiteral("Airframe"));
    for (const char* name : { "Sensors", "Power", "Safety", "PID Tuning" }) {
        QCOMPARE(plugin->prerequisiteSetup(_component(*plugin, QLatin1String(name))), QStringLiteral("Airframe"));
    }
    // The airframe is incomplete itself but waits for nothing, otherwise it would wait for itself.
    // The motors do not wait for it either.
    QCOMPARE(plugin->prerequisiteSetup(airframe), QString());
    QCOMPARE(plugin->prerequisiteSetup(_component(*plugin, QStringLiteral("Motors"))), QString());

    // The airframe set, as the vehicle reports it: the radio is next.
    QSignalSpy airframeChanged(airframe, &VehicleComponent::setupCompleteChanged);
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("SYS_AUTOSTART"))->setRawValue(4001);
    QTRY_VERIFY(airframeChanged.count() > 0);
    // The roll stick is still unmapped, so the flight modes now wait for the radio, while the
    // radio has nothing left to wait for.
    QCOMPARE(plugin->prerequisiteSetup(modes), QStringLiteral("Radio"));
    QCOMPARE(plugin->prerequisiteSetup(radio), QString());

    // RC input from a joystick only: neither waits for anything.
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("COM_RC_IN_MODE"))->setRawValue(1);
    QCOMPARE(plugin->prerequisiteSetup(modes), QString());
    QCOMPARE(plugin->prerequisiteSetup(radio), QString());
    // RC_MAP_ROLL is still 0; the vehicle is complete because the joystick mode takes the stick
    // mapping out of the radio's rule.
    QTRY_VERIFY(plugin->setupComplete());
}

void tst_PX4AutoPilotPlugin::airspeedRule_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<Parameters>("airspeed");
    // One column serves two checks, since calibration is expected to be required exactly where it
    // is supported.
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("complete");

    QTest::newRow("1.14 breaker set: no sensor")
        << 14 << Parameters { { "FW_ARSP_MODE", 0 }, { "CBRK_AIRSPD_CHK", 162128 }, { "SENS_DPRES_OFF", 0 } } << false
        << true;
    QTest::newRow("1.14 sensor uncalibrated")
        << 14 << Parameters { { "FW_ARSP_MODE", 0 }, { "CBRK_AIRSPD_CHK", 0 }, { "SENS_DPRES_OFF", 0 } } << true
        << false;
    QTest::newRow("1.14 airspeed mode off")
        << 14 << Parameters { { "FW_ARSP_MODE", 1 }, { "CBRK_AIRSPD_CHK", 0 }, { "SENS_DPRES_OFF", 0 } } << false
        << true;
    // The breaker has the same value as in the first 1.14 row and no longer counts: from 1.15 on,
    // the number of sensors decides.
    QTest::newRow("1.15 one sensor, uncalibrated")
        << 15 << Parameters { { "SYS_HAS_NUM_ASPD", 1 }, { "CBRK_AIRSPD_CHK", 162128 }, { "SENS_DPRES_OFF", 0 } }
        << true << false;
    QTest::newRow("1.15 no sensor") << 15 << Parameters { { "SYS_HAS_NUM_ASPD", 0 }, { "SENS_DPRES_OFF", 0 } } << false
                                    << true;
}

void tst_PX4AutoPilotPlugin::airspeedRule()
{
    QFETCH(int, minor);
    QFETCH(Parameters, airspeed);
    QFETCH(bool, supported);
    QFETCH(bool, complete);

    _testVehicle = std::make_unique<TestVehicle>();
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle->setVehicleType(1); // fixed wing
    // None of the airspeed names occurs in setUpVehicle(), so appending is enough and nothing has
    // to be replaced.
    for (const auto& [name, value] : setUpVehicle() + airspeed) {
        setParameter(_testVehicle->parameters(), name, value);
    }
    Vehicle* const vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    QVERIFY(vehicle);
    // As AUTOPILOT_VERSION reports it in the bring-up, which these tests leave out.
    vehicle->setFirmwareVersion(1, minor, 0, 255);
    const std::unique_ptr<PX4AutoPilotPlugin> plugin = _plugin(vehicle);
    SensorsComponent sensors(vehicle, plugin.get());
    QCOMPARE(sensors.airspeedCalSupported(), supported);
    QCOMPARE(sensors.airspeedCalRequired(), supported);
    QCOMPARE(sensors.setupComplete(), complete);
    QCOMPARE(sensors.summaryQmlSource(), QUrl(QStringLiteral("qrc:/qml/SensorsComponentSummaryFixedWing.qml")));
    // The triggers must name the parameter the rule for this version reads, or a change of it
    // would go unnoticed: the breaker for 14, the sensor count for 15.
    QVERIFY(sensors.setupCompleteTriggerParameters().contains(
        minor > 14 ? QStringLiteral("SYS_HAS_NUM_ASPD") : QStringLiteral("CBRK_AIRSPD_CHK")));
}

void tst_PX4AutoPilotPlugin::actuatorComponentFollowsUnsetFunctions()
{
    Vehicle* const vehicle = _connect(setUpVehicle() + Parameters { { "PWM_MAIN_FUNC1", 101 } });
    QVERIFY(vehicle);
    // Loaded before the plug-in builds its list, otherwise "Motors" would stand where "Actuators"
    // is looked for.
    Actuators* const actuators = loadActuators(vehicle, _dir, true);
    QVERIFY(actuators);
    const std::unique_ptr<PX4AutoPilotPlugin> plugin = _plugin(vehicle);
    VehicleComponent* const component = _component(*plugin, QStringLiteral("Actuators"));
    QVERIFY(component);
    QCOMPARE(component->setupSource(), QUrl(QStringLiteral("qrc:/qml/ActuatorComponent.qml")));
    QVERIFY(component->setupComplete());
    // Called by hand, because this plug-in was made after the vehicle's parameters were ready;
    // until then it has not computed a state of its own.
    plugin->onParametersReady();
    QVERIFY(plugin->setupComplete());

    // Motor 1 taken off its output: a required function is unset.
    QSignalSpy changed(component, &VehicleComponent::setupCompleteChanged);
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("PWM_MAIN_FUNC1"))->setRawValue(0);
    // No waiting here: the write has to reach the actuators, the component and the plug-in before
    // setRawValue() returns.
    QVERIFY(changed.count() >= 1);
    QVERIFY(actuators->hasUnsetRequiredFunctions());
    QVERIFY(!component->setupComplete());
    QVERIFY(!plugin->setupComplete());
}

void tst_PX4AutoPilotPlugin::listBeforeParametersReady()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _testVehicle->parameters().setInt(QStringLiteral("SLNK_RADIO_CHAN"), 80);
    // Only links the vehicle and does not wait for its parameters, unlike the connect used in the
    // other tests.
    Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    // Guards the premise: had the download already finished, the list would be a full one and the
    // warning would not come.
    QVERIFY(!vehicle->parameterManager()->parametersReady());
    const std::unique_ptr<PX4AutoPilotPlugin> plugin = _plugin(vehicle);
    QTest::ignoreMessage(QtWarningMsg, "Call to vehicleCompenents prior to parametersReady");
    // An early call gives an empty list and a warning rather than components built on parameters
    // that are not there yet.
    QVERIFY(plugin->vehicleComponents().isEmpty());
}

// Starts with a GUI application object, unlike the guiless main of a plain core test, so a run
// without a display needs a Qt platform such as offscreen.
QTEST_MAIN(tst_PX4AutoPilotPlugin)
#include "tst_PX4AutoPilotPlugin.moc"
