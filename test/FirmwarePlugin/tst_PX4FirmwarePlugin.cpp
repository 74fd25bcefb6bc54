// The PX4 plugin against vehicles that need no link (offline-editing vehicles of each type): the
// mode table and its custom-mode decoding, mode selection by name, high-latency modes, the lists
// and capabilities per vehicle type, modes a vehicle reports, the parameters it reads, flight time,
// the firmware version warning, mission commands, metadata and indicators.

#include "Fact.h"
#include "FirmwarePluginManager.h"
#include "PX4CustomMode.h"
#include "PX4FirmwarePlugin.h"
#include "PX4FirmwarePluginInstanceData.h"
#include "PX4ParameterMetaData.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/autopilot_version.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// Exercises the plugin directly and through vehicles built for a given type, with no link
// involved. A test takes the shared plugin from _plugin(), creates its vehicles with _vehicle(),
// feeds them modes, parameters or a message, and compares what the plugin and the vehicle answer.
// The plugin is one object for all of these vehicles, so the tests also check that what one
// vehicle reports or has been warned about stays with that vehicle. Warnings fail a test unless
// announced beforehand, and user messages are collected by a backend that is renewed for each row.
constexpr int px4 = 12;
constexpr int quadrotor = 2;
constexpr int fixedWing = 1;
constexpr int groundRover = 10;
// Submarine and px4 are both 12 but belong to different MAVLink enumerations, the vehicle type and
// the autopilot. The calls below take the autopilot first, and swapping the two would compile
// unnoticed.
constexpr int submarine = 12;
constexpr int vtolQuad = 20;

// Twelve of the eighteen table modes. Simple, Orbit, Land, Ready, Return to Groundstation and
// Takeoff are left out: they can be decoded but are not offered for selection. The order is that
// of the table, since the lists are compared entry by entry.
const QStringList multirotorModes = { "Manual", "Stabilized", "Acro", "Rattitude", "Altitude", "Offboard", "Position",
    "Hold", "Mission", "Return", "Follow Me", "Precision Land" };

} // namespace

class tst_PX4FirmwarePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryServesEveryType();
    void heartbeatModeNames_data();
    void heartbeatModeNames();
    void everyTableModeHasItsName();
    void setFlightModeByName_data();
    void setFlightModeByName();
    void highLatencyModes_data();
    void highLatencyModes();
    void modeListsPerType_data();
    void modeListsPerType();
    void capabilitiesPerType_data();
    void capabilitiesPerType();
    void reportedModesKeepTableFlags();
    void namedModesAndGuided();
    void parameterLimits();
    void flightTime_data();
    void flightTime();
    void versionWarning_data();
    void versionWarning();
    void missionCommands_data();
    void missionCommands();
    void missionCommandOverrides();
    void parameterMetaData();
    void indicators();
    void instanceData();

private:
    std::unique_ptr<Vehicle> _vehicle(int vehicleType);
    static void _addParameter(
        Vehicle& vehicle, const QString& name, FactMetaData::ValueType type, const QVariant& value);
    PX4FirmwarePlugin* _plugin() const;

    // Collects the messages meant for the user. It is created before any vehicle of a test and
    // outlives them, as the vehicles are locals of the test functions.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_PX4FirmwarePlugin::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoPX4PluginTest"));
    // Keeps the manager from sending periodic heartbeats while the tests run.
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_PX4FirmwarePlugin::init()
{
    // Any non-empty warning fails the test. The rule lasts for one test only, so it is set anew
    // here, and a test that provokes a warning has to call ignoreMessage() first.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_PX4FirmwarePlugin::cleanup()
{
    _backend.reset();
}

std::unique_ptr<Vehicle> tst_PX4FirmwarePlugin::_vehicle(int vehicleType)
{
    // Each call gives a separate vehicle owned by the caller. Passing px4 as the autopilot is what
    // ties it to the plugin under test.
    return std::make_unique<Vehicle>(GroundStationServices::processServices(), px4, vehicleType);
}

PX4FirmwarePlugin* tst_PX4FirmwarePlugin::_plugin() const
{
    // The quadrotor type is an arbitrary choice, as factoryServesEveryType() shows that each
    // tested type leads to the same object. The cast gives null if the manager returns another
    // kind of plugin.
    return qobject_cast<PX4FirmwarePlugin*>(FirmwarePluginManager::instance()->pluginForVehicle(px4, quadrotor));
}

void tst_PX4FirmwarePlugin::_addParameter(
    Vehicle& vehicle, const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    auto* const fact = new Fact(-1, name, type);
    // The value is set before the fact is handed over, so the vehicle does not see the parameter
    // with a default value first.
    fact->setRawValue(value);
    vehicle.parameterManager()->addParameter(-1, fact);
}

void tst_PX4FirmwarePlugin::factoryServesEveryType()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    QVERIFY(plugin);
    // The types without a constant, 0 and 27, show that the plugin is chosen by the autopilot
    // alone and not by a list of known vehicles.
    for (int type : { 0, fixedWing, quadrotor, groundRover, submarine, vtolQuad, 27 }) {
        QCOMPARE(FirmwarePluginManager::instance()->pluginForVehicle(px4, type), plugin);
    }
    const auto vehicle = _vehicle(quadrotor);
    QCOMPARE(vehicle->firmwarePlugin(), plugin);
}

void tst_PX4FirmwarePlugin::heartbeatModeNames_data()
{
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<QString>("name");

    // The main mode is in bits 16 to 23 and the sub mode in bits 24 to 31: 0x4040000 is main mode
    // 4 with sub mode 4. Bit 0 of the base mode says that the custom mode is valid; the armed bit
    // 0x80 makes no difference to the name.
    QTest::newRow("mission, armed") << 0x81 << 0x4040000u << QStringLiteral("Mission");
    // An unlisted mode is named after both numbers in decimal: 0x81 is 129 and 0xA040000 is
    // 168034304.
    QTest::newRow("unknown sub mode") << 0x81 << 0xA040000u << QStringLiteral("Unknown 129:168034304");
    // With bit 0 clear the custom mode is not looked at, so even the value of Mission gives the
    // bare "Unknown" without numbers.
    QTest::newRow("custom mode flag clear") << 0x80 << 0x4040000u << QStringLiteral("Unknown");
    QTest::newRow("preflight") << 0 << 0u << QStringLiteral("Unknown");
    QTest::newRow("orbit") << 1 << 0x1030000u << QStringLiteral("Orbit");
    QTest::newRow("position") << 0x1d << 0x30000u << QStringLiteral("Position");
    // The whole 32-bit value must match. A stray bit in the low half makes 0x4040001 unknown,
    // although its main and sub mode are those of Mission.
    QTest::newRow("low bits set") << 1 << 0x4040001u << QStringLiteral("Unknown 1:67371009");
}

void tst_PX4FirmwarePlugin::heartbeatModeNames()
{
    QFETCH(int, baseMode);
    QFETCH(uint, customMode);
    QFETCH(QString, name);
    const auto vehicle = _vehicle(quadrotor);
    // Asked twice on purpose: once straight from the plugin and once through the vehicle after its
    // modes were set, so that both paths agree.
    QCOMPARE(_plugin()->flightMode(vehicle.get(), uint8_t(baseMode), customMode), name);
    vehicle->setBaseAndCustomMode(uint8_t(baseMode), customMode);
    QCOMPARE(vehicle->flightMode(), name);
}

void tst_PX4FirmwarePlugin::everyTableModeHasItsName()
{
    using namespace PX4CustomMode;
    // The order is part of the expectation, because the entries are compared with the plugin's
    // list by index. A mode added to the plugin needs a row at the same position and a new count
    // below.
    const struct {
        uint32_t customMode;
        const char* name;
    } table[] = {
        { customMode(MainModeManual), "Manual" },
        { customMode(MainModeStabilized), "Stabilized" },
        { customMode(MainModeAcro), "Acro" },
        { customMode(MainModeRattitude), "Rattitude" },
        { customMode(MainModeAltitudeControl), "Altitude" },
        { customMode(MainModeOffboard), "Offboard" },
        { customMode(MainModeSimple), "Simple" },
        { customMode(MainModePositionControl), "Position" },
        { customMode(MainModePositionControl, PositionSubModeOrbit), "Orbit" },
        { customMode(MainModeAuto, AutoSubModeLoiter), "Hold" },
        { customMode(MainModeAuto, AutoSubModeMission), "Mission" },
        { customMode(MainModeAuto, AutoSubModeRtl), "Return" },
        { customMode(MainModeAuto, AutoSubModeFollowTarget), "Follow Me" },
        { customMode(MainModeAuto, AutoSubModeLand), "Land" },
        { customMode(MainModeAuto, AutoSubModePrecland), "Precision Land" },
        { customMode(MainModeAuto, AutoSubModeReady), "Ready" },
        { customMode(MainModeAuto, AutoSubModeRtgs), "Return to Groundstation" },
        { customMode(MainModeAuto, AutoSubModeTakeoff), "Takeoff" },
    };
    // A null vehicle selects the built-in table, since there is no vehicle that could have
    // reported modes of its own.
    const FlightModeList& modes = _plugin()->availableFlightModes(nullptr);
    QCOMPARE(modes.count(), 18);
    for (int i = 0; i < modes.count(); i++) {
        QCOMPARE(modes.at(i).customMode, table[i].customMode);
        QCOMPARE(modes.at(i).modeName, QLatin1String(table[i].name));
        QCOMPARE(modes.at(i).standardMode, uint8_t(0));
        // Decoding is checked as well as listing; the base mode is 1 because the custom mode is
        // ignored without that bit.
        QCOMPARE(_plugin()->flightMode(nullptr, 1, table[i].customMode), QLatin1String(table[i].name));
    }
}

void tst_PX4FirmwarePlugin::setFlightModeByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint>("customMode");

    QTest::newRow("lower case") << QStringLiteral("mission") << true << 0x4040000u;
    QTest::newRow("exact") << QStringLiteral("Precision Land") << true << 0x9040000u;
    // Takeoff is missing from the selectable names in multirotorModes, yet looking it up by name
    // still succeeds.
    QTest::newRow("not settable but known") << QStringLiteral("Takeoff") << true << 0x2040000u;
    QTest::newRow("unknown") << QStringLiteral("Loiter") << false << 0u;
}

void tst_PX4FirmwarePlugin::setFlightModeByName()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(uint, customMode);
    const auto vehicle = _vehicle(quadrotor);
    if (!found) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Unknown flight Mode \"%1\"").arg(name)));
    }
    // Starting from 99 shows that the outputs are written even on failure, where both must become
    // 0.
    uint8_t baseMode = 99;
    uint32_t mode = 99;
    QCOMPARE(_plugin()->setFlightMode(vehicle.get(), name, &baseMode, &mode), found);
    QCOMPARE(baseMode, uint8_t(found ? 1 : 0));
    QCOMPARE(mode, customMode);
}

void tst_PX4FirmwarePlugin::highLatencyModes_data()
{
    QTest::addColumn<uint>("highLatency");
    QTest::addColumn<QString>("name");
    QTest::newRow("mission") << 0x0404u << QStringLiteral("Mission");
    QTest::newRow("orbit") << 0x0103u << QStringLiteral("Orbit");
    QTest::newRow("manual") << 0x0001u << QStringLiteral("Manual");
    QTest::newRow("unknown") << 0x0A04u << QStringLiteral("Unknown 1:168034304");
}

void tst_PX4FirmwarePlugin::highLatencyModes()
{
    QFETCH(uint, highLatency);
    QFETCH(QString, name);
    const uint32_t mode = _plugin()->highLatencyCustomModeTo32Bits(uint16_t(highLatency));
    // The 16 bits are the upper half of the full custom mode: 0x0404 << 16 is 0x4040000, which is
    // Mission. The unused low half is zero, as the exact match in flightMode() requires.
    QCOMPARE(mode, uint32_t(highLatency) << 16);
    QCOMPARE(_plugin()->flightMode(nullptr, 1, mode), name);
}

void tst_PX4FirmwarePlugin::modeListsPerType_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QStringList>("modes");

    // The multirotor list without Offboard, Follow Me and Precision Land.
    const QStringList fixedWingModes
        = { "Manual", "Stabilized", "Acro", "Rattitude", "Altitude", "Position", "Hold", "Mission", "Return" };
    QTest::newRow("quadrotor") << quadrotor << multirotorModes;
    QTest::newRow("fixed wing") << fixedWing << fixedWingModes;
    // A rover is neither fixed wing nor multirotor, so no filter by type applies. The names equal
    // the multirotor ones because the settable modes not meant for fixed wings are all meant for
    // multirotors.
    QTest::newRow("ground rover: every settable mode") << groundRover << multirotorModes;
    QTest::newRow("vtol counts as neither") << vtolQuad << multirotorModes;
}

void tst_PX4FirmwarePlugin::modeListsPerType()
{
    QFETCH(int, vehicleType);
    QFETCH(QStringList, modes);
    const auto vehicle = _vehicle(vehicleType);
    QCOMPARE(vehicle->flightModes(), modes);
}

void tst_PX4FirmwarePlugin::capabilitiesPerType_data()
{
    QTest::addColumn<int>("vehicleType");
    // A sum of capability bits: 7 is the lowest three, 31 adds 8 and 16, and 127 is all seven from
    // 1 to 64.
    QTest::addColumn<int>("granted");
    QTest::newRow("multirotor gets all seven") << quadrotor << 127;
    QTest::newRow("vtol takes off and orbits") << vtolQuad << 31;
    QTest::newRow("fixed wing") << fixedWing << 7;
    QTest::newRow("rover") << groundRover << 7;
}

void tst_PX4FirmwarePlugin::capabilitiesPerType()
{
    QFETCH(int, vehicleType);
    QFETCH(int, granted);
    const auto vehicle = _vehicle(vehicleType);
    // Each bit is asked for alone, so a capability that is wrongly granted shows up just like one
    // that is missing.
    for (int bit = 1; bit <= 64; bit <<= 1) {
        QCOMPARE(
            _plugin()->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(bit)), bool(granted & bit));
    }
    QCOMPARE(_plugin()->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(granted)), true);
    // A combined request needs all of its bits: a fixed wing with 7 must refuse 127 although it
    // has some of them. An "any bit" test would pass the loop above and fail here.
    QCOMPARE(_plugin()->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(127)), granted == 127);
}

void tst_PX4FirmwarePlugin::reportedModesKeepTableFlags()
{
    const auto vehicle = _vehicle(fixedWing);
    const auto other = _vehicle(fixedWing);
    // The last two flags of an entry are fixed wing and multirotor. Orbit is reported as fit for
    // both, against the table, and the vendor mode as fit for fixed wings only.
    FlightModeList reported = {
        { QStringLiteral("Orbit mode"), 0, 0x1030000, true, false, true, true },
        { QStringLiteral("Vendor mode"), 0, 0x11000000, true, false, true, false },
    };
    _plugin()->refreshAvailableFlightModes(vehicle.get(), reported);
    const FlightModeList& modes = _plugin()->availableFlightModes(vehicle.get());
    // The reported modes replace the table for this vehicle and are not merged with its eighteen
    // entries.
    QCOMPARE(modes.count(), 2);
    // A PX4 mode keeps the table's name and applicability, whatever the vehicle said.
    QCOMPARE(modes.at(0).modeName, QStringLiteral("Orbit"));
    QVERIFY(!modes.at(0).fixedWing);
    QVERIFY(!modes.at(0).multiRotor);
    QCOMPARE(modes.at(1).modeName, QStringLiteral("Vendor mode"));
    QVERIFY(modes.at(1).fixedWing);
    // Orbit has lost its fixed-wing flag to the table, so only the vendor mode is left to offer.
    QCOMPARE(vehicle->flightModes(), QStringList({ QStringLiteral("Vendor mode") }));
    QCOMPARE(_plugin()->flightMode(vehicle.get(), 1, 0x11000000), QStringLiteral("Vendor mode"));
    // Another vehicle of the same plugin keeps the table.
    QCOMPARE(_plugin()->availableFlightModes(other.get()).count(), 18);
    // 285212672 is 0x11000000 in decimal: the vendor mode is unknown to a vehicle that has not
    // reported it.
    QCOMPARE(_plugin()->flightMode(other.get(), 1, 0x11000000), QStringLiteral("Unknown 1:285212672"));
}

void tst_PX4FirmwarePlugin::namedModesAndGuided()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    QCOMPARE(plugin->pauseFlightMode(), QStringLiteral("Hold"));
    QCOMPARE(plugin->gotoFlightMode(), QStringLiteral("Hold"));
    QCOMPARE(plugin->missionFlightMode(), QStringLiteral("Mission"));
    QCOMPARE(plugin->rtlFlightMode(), QStringLiteral("Return"));
    QCOMPARE(plugin->landFlightMode(), QStringLiteral("Land"));
    QCOMPARE(plugin->takeoffFlightModeName(), QStringLiteral("Takeoff"));
    QCOMPARE(plugin->stabilizedFlightMode(), QStringLiteral("Stabilized"));
    QCOMPARE(plugin->takeControlFlightMode(), QStringLiteral("Manual"));
    QCOMPARE(plugin->followFlightMode(), QStringLiteral("Follow Me"));
    QVERIFY(!plugin->useSetModeCommand());
    QVERIFY(!plugin->supportsSmartRTL());
    QCOMPARE(plugin->autoDisarmParameter(nullptr), QStringLiteral("COM_DISARM_LAND"));

    const auto vehicle = _vehicle(quadrotor);
    const struct {
        uint32_t customMode;
        // Sub modes 3, 2 and 6 of main mode 4 are Hold, Takeoff and Land and count as guided.
        // Mission shares the main mode and does not, so the main mode alone is not enough to
        // decide.
        bool guided;
    } modes[]
        = { { 0x3040000, true }, { 0x2040000, true }, { 0x6040000, true }, { 0x4040000, false }, { 0x30000, false } };
    for (const auto& mode : modes) {
        vehicle->setBaseAndCustomMode(1, mode.customMode);
        QCOMPARE(plugin->isGuidedMode(vehicle.get()), mode.guided);
    }
    QVERIFY(plugin->supportsNegativeThrust(_vehicle(groundRover).get()));
    QVERIFY(plugin->supportsNegativeThrust(_vehicle(submarine).get()));
    // Type 11 lies between the rover's 10 and the submarine's 12 and is refused, so the types are
    // matched singly and not as a range.
    QVERIFY(!plugin->supportsNegativeThrust(_vehicle(11).get()));
    QVERIFY(!plugin->supportsNegativeThrust(vehicle.get()));
}

void tst_PX4FirmwarePlugin::parameterLimits()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    // Generic firmware has no offline-editing set: only the parameters the test adds.
    const auto vehicle = std::make_unique<Vehicle>(GroundStationServices::processServices(), 0, quadrotor);
    // NaN stands for a limit the vehicle does not have, which keeps it apart from a real limit of
    // 0.
    QVERIFY(std::isnan(plugin->maximumHorizontalSpeedMultirotor(vehicle.get())));
    QVERIFY(std::isnan(plugin->maximumEquivalentAirspeed(vehicle.get())));
    QVERIFY(!plugin->multiRotorSpeedLimitsAvailable(vehicle.get()));
    QVERIFY(!plugin->fixedWingAirSpeedLimitsAvailable(vehicle.get()));
    QVERIFY(!plugin->hasGripper(vehicle.get()));

    _addParameter(*vehicle, QStringLiteral("MPC_XY_VEL_MAX"), FactMetaData::valueTypeFloat, 12.5);
    _addParameter(*vehicle, QStringLiteral("FW_AIRSPD_MAX"), FactMetaData::valueTypeFloat, 30.0);
    _addParameter(*vehicle, QStringLiteral("PD_GRIPPER_EN"), FactMetaData::valueTypeInt32, 0);
    // The speeds used here are exact in single precision, so the float parameters can be compared
    // with doubles directly.
    QCOMPARE(plugin->maximumHorizontalSpeedMultirotor(vehicle.get()), 12.5);
    QCOMPARE(plugin->maximumEquivalentAirspeed(vehicle.get()), 30.0);
    QVERIFY(std::isnan(plugin->minimumEquivalentAirspeed(vehicle.get())));
    QVERIFY(plugin->multiRotorSpeedLimitsAvailable(vehicle.get()));
    // Fixed-wing limits need both ends: with FW_AIRSPD_MAX alone the answer is still no, and it
    // changes once FW_AIRSPD_MIN is added.
    QVERIFY(!plugin->fixedWingAirSpeedLimitsAvailable(vehicle.get()));
    // The gripper parameter exists by now but holds 0, so its presence is not enough.
    QVERIFY(!plugin->hasGripper(vehicle.get()));

    _addParameter(*vehicle, QStringLiteral("FW_AIRSPD_MIN"), FactMetaData::valueTypeFloat, 10.0);
    // Adding the name again puts the new fact in place of the first, and the answer changes with
    // its value.
    _addParameter(*vehicle, QStringLiteral("PD_GRIPPER_EN"), FactMetaData::valueTypeInt32, 1);
    QCOMPARE(plugin->minimumEquivalentAirspeed(vehicle.get()), 10.0);
    QVERIFY(plugin->fixedWingAirSpeedLimitsAvailable(vehicle.get()));
    QVERIFY(plugin->hasGripper(vehicle.get()));
}

void tst_PX4FirmwarePlugin::flightTime_data()
{
    QTest::addColumn<QVariant>("high");
    QTest::addColumn<QVariant>("low");
    QTest::addColumn<QString>("text");

    // The two parameters are the halves of one unsigned 64-bit count of microseconds. 3723000000
    // is 3723 seconds, or 1:02:03, but does not fit an int32 and arrives as -571967296. The low
    // half has to be read as unsigned, or its sign would spread into the high half.
    QTest::newRow("one hour two minutes three seconds, low half as the signed parameter")
        << QVariant(0) << QVariant(int32_t(uint32_t(3723000000u))) << QStringLiteral("0001:02:03");
    // 2^32 microseconds are 4294 whole seconds: one hour, 11 minutes and 34 seconds, the fraction
    // being dropped.
    QTest::newRow("high half counts 2^32 microseconds") << QVariant(1) << QVariant(0) << QStringLiteral("0001:11:34");
    // 2^64 - 1 microseconds are 18446744073709 seconds, which gives 5124095576 hours and 109
    // seconds. The hours need 64 bits, and they are padded to four digits but not cut to them.
    QTest::newRow("both halves all ones, hours beyond an int")
        << QVariant(-1) << QVariant(-1) << QStringLiteral("5124095576:01:49");
    // An invalid high value tells the test not to add that parameter; the expected text is then
    // zero time.
    QTest::newRow("missing") << QVariant() << QVariant(5) << QStringLiteral("0000:00:00");
}

void tst_PX4FirmwarePlugin::flightTime()
{
    QFETCH(QVariant, high);
    QFETCH(QVariant, low);
    QFETCH(QString, text);
    const auto vehicle = _vehicle(quadrotor);
    if (high.isValid()) {
        _addParameter(*vehicle, QStringLiteral("LND_FLIGHT_T_HI"), FactMetaData::valueTypeInt32, high);
    }
    _addParameter(*vehicle, QStringLiteral("LND_FLIGHT_T_LO"), FactMetaData::valueTypeInt32, low);
    QCOMPARE(_plugin()->totalFlightTimeText(vehicle.get()), text);
}

void tst_PX4FirmwarePlugin::versionWarning_data()
{
    QTest::addColumn<uint>("flightSwVersion");
    QTest::addColumn<int>("component");
    QTest::addColumn<bool>("warns");

    QTest::newRow("1.4.1") << 0x01040100u << 1 << false;
    // The version is packed as major, minor, patch and release type, one byte each. The type byte
    // 0xFF must not lift 1.4.0 above the limit of 1.4.1.
    QTest::newRow("1.4.0") << 0x010400FFu << 1 << true;
    QTest::newRow("1.3.9") << 0x01030900u << 1 << true;
    // The parts are compared in order of weight: the minor 0 is below 4 but does not matter once
    // the major is higher.
    QTest::newRow("2.0.0") << 0x02000000u << 1 << false;
    // Minor 0x0F is 15; compared as text, "15" would sort before "4".
    QTest::newRow("1.15.2") << 0x010F0200u << 1 << false;
    QTest::newRow("zero") << 0u << 1 << true;
    // The same message from component 240 is passed over although it carries 1.3.0, as it does not
    // give the autopilot's version.
    QTest::newRow("from the UDP bridge") << 0x01030000u << 240 << false;
}

void tst_PX4FirmwarePlugin::versionWarning()
{
    QFETCH(uint, flightSwVersion);
    QFETCH(int, component);
    QFETCH(bool, warns);
    const auto vehicle = _vehicle(quadrotor);
    const auto other = _vehicle(quadrotor);
    // Eighteen bytes, enough for the longest array field of the message; the shorter ones read
    // only its start.
    const uint8_t nothing[18] = {};
    mavlink_message_t message {};
    mavlink_pack_autopilot_version(
        1, uint8_t(component), 0, &message, 0, flightSwVersion, 0, 0, 0, nothing, nothing, nothing, 0, 0, 0, nothing);
    // The message is sent twice, while the check below expects a single warning. The filter
    // returns true each time, so the message is still passed on after the warning.
    for (int i = 0; i < 2; i++) {
        QVERIFY(_plugin()->filterIncomingMessage(vehicle.get(), &message));
    }
    const QString text = QStringLiteral(
        "Korvane supports PX4 Pro firmware Version 1.4.1 and above. You are using a version prior to that which will "
        "lead to unpredictable results. Please upgrade your firmware.");
    QCOMPARE(_backend->messages, warns ? QStringList({ text }) : QStringList());
    // The flag belongs to the vehicle: another one is warned on its own.
    QVERIFY(_plugin()->filterIncomingMessage(other.get(), &message));
    QCOMPARE(_backend->messages.count(), warns ? 2 : 0);
}

void tst_PX4FirmwarePlugin::missionCommands_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<bool>("conditionGate");
    QTest::addColumn<QList<int>>("tail");

    const QList<int> none;
    // The tail is what follows the base list, and its order counts. By MAVLink's numbering 21 and
    // 22 are land and takeoff, 84 and 85 their VTOL forms, 3000 the VTOL transition and 4501 the
    // condition gate, which comes last and only when the setting is on.
    QTest::newRow("rover: the 26 base commands") << int(KVXMAVLink::VehicleClassRoverBoat) << false << none;
    QTest::newRow("rover with condition gate")
        << int(KVXMAVLink::VehicleClassRoverBoat) << true << QList<int>({ 4501 });
    QTest::newRow("sub") << int(KVXMAVLink::VehicleClassSub) << false << none;
    QTest::newRow("multirotor") << int(KVXMAVLink::VehicleClassMultiRotor) << false << QList<int>({ 21, 22 });
    QTest::newRow("fixed wing") << int(KVXMAVLink::VehicleClassFixedWing) << false << QList<int>({ 21, 22 });
    QTest::newRow("vtol") << int(KVXMAVLink::VehicleClassVTOL) << true << QList<int>({ 3000, 84, 85, 21, 22, 4501 });
    QTest::newRow("generic") << int(KVXMAVLink::VehicleClassGeneric) << false << QList<int>({ 3000, 84, 85, 21, 22 });
}

void tst_PX4FirmwarePlugin::missionCommands()
{
    QFETCH(int, vehicleClass);
    QFETCH(bool, conditionGate);
    QFETCH(QList<int>, tail);
    const QList<int> base = { 16, 17, 19, 20, 177, 203, 206, 183, 187, 178, 179, 189, 195, 196, 197, 204, 205, 530,
        2000, 2001, 2500, 2501, 93, 115, 31, 211 };
    Fact* const gate = SettingsManager::instance()->planViewSettings()->useConditionGate();
    gate->setRawValue(conditionGate);
    const QList<int> commands = _plugin()->supportedMissionCommands(KVXMAVLink::VehicleClass_t(vehicleClass));
    // The setting is shared by the whole process. It is put back before the comparison, because a
    // failing QCOMPARE leaves the function at once and the next row would inherit the value.
    gate->setRawValue(false);
    QCOMPARE(commands, base + tail);
}

void tst_PX4FirmwarePlugin::missionCommandOverrides()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClassGeneric),
        QStringLiteral(":/json/PX4-MavCmdInfoCommon.json"));
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClassFixedWing),
        QStringLiteral(":/json/PX4-MavCmdInfoFixedWing.json"));
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClassMultiRotor),
        QStringLiteral(":/json/PX4-MavCmdInfoMultiRotor.json"));
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClassRoverBoat),
        QStringLiteral(":/json/PX4-MavCmdInfoRover.json"));
    QCOMPARE(
        plugin->missionCommandOverrides(KVXMAVLink::VehicleClassSub), QStringLiteral(":/json/PX4-MavCmdInfoSub.json"));
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClassVTOL),
        QStringLiteral(":/json/PX4-MavCmdInfoVTOL.json"));
    // A value outside the known classes gives an empty path and a warning that names the value.
    QTest::ignoreMessage(QtWarningMsg, "PX4FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t: 7");
    QCOMPARE(plugin->missionCommandOverrides(KVXMAVLink::VehicleClass_t(7)), QString());
}

void tst_PX4FirmwarePlugin::parameterMetaData()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    const auto vehicle = _vehicle(quadrotor);
    const QString builtIn = plugin->_internalParameterMetaDataFile(vehicle.get());
    QCOMPARE(builtIn, QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml"));
    // Both start at 0, so the 1 and 15 expected below must have been read from the file.
    int major = 0;
    int minor = 0;
    plugin->parameterMetaDataVersion(builtIn, major, minor);
    QCOMPARE(major, 1);
    QCOMPARE(minor, 15);

    // An empty file name still gives an object, only one that is not loaded, so loaded() and not
    // the pointer tells the two apart. The caller owns the result.
    std::unique_ptr<QObject> empty(plugin->loadParameterMetaData(QString()));
    QVERIFY(!qobject_cast<PX4ParameterMetaData*>(empty.get())->loaded());
    std::unique_ptr<QObject> loaded(plugin->loadParameterMetaData(builtIn));
    FactMetaData* const meta = plugin->getMetaDataForFact(
        loaded.get(), QStringLiteral("GF_ACTION"), FactMetaData::valueTypeInt32, quadrotor);
    QVERIFY(meta);
    QCOMPARE(meta->group(), QStringLiteral("Geofence"));
    QVERIFY(!meta->enumStrings().isEmpty());

    // Metadata travels as a plain QObject pointer, so the plugin has to check its type. A foreign
    // object gives a warning and null.
    QObject notMetaData;
    QTest::ignoreMessage(QtWarningMsg,
        "Internal error: pointer passed to PX4FirmwarePlugin::getMetaDataForFact not PX4ParameterMetaData");
    QVERIFY(!plugin->getMetaDataForFact(&notMetaData, QStringLiteral("GF_ACTION"), FactMetaData::valueTypeInt32, 2));
    QCOMPARE(plugin->offlineEditingParamFile(vehicle.get()),
        QStringLiteral(":/FirmwarePlugin/PX4/PX4.OfflineEditing.params"));
    // The path is a resource compiled into the program, so this also catches a build that forgot
    // to include it.
    QVERIFY(QFile::exists(plugin->offlineEditingParamFile(vehicle.get())));
}

void tst_PX4FirmwarePlugin::indicators()
{
    PX4FirmwarePlugin* const plugin = _plugin();
    const auto vehicle = _vehicle(quadrotor);
    const QVariantList& indicators = plugin->toolIndicators(vehicle.get());
    // The addresses are compared, not the contents: a second call must return the same list and
    // not a newly built one.
    QCOMPARE(&plugin->toolIndicators(vehicle.get()), &indicators);
    QStringList urls;
    for (const QVariant& indicator : indicators) {
        urls << indicator.toUrl().toString();
    }
    QCOMPARE(urls,
        QStringList({ "qrc:/PX4/Indicators/PX4FlightModeIndicator.qml", "qrc:/toolbar/MessageIndicator.qml",
            "qrc:/toolbar/VehicleGPSIndicator.qml", "qrc:/toolbar/TelemetryRSSIIndicator.qml",
            "qrc:/toolbar/RCRSSIIndicator.qml", "qrc:/toolbar/GimbalIndicator.qml", "qrc:/toolbar/RemoteIDIndicator.qml",
            "qrc:/PX4/Indicators/PX4BatteryIndicator.qml",
            "qrc:/qml/Korvane/Controls/CustomIndicator.qml" }));
    QCOMPARE(plugin->mainStatusIndicatorContentItem(vehicle.get()).toUrl(),
        QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml")));
    QCOMPARE(plugin->brandImageIndoor(vehicle.get()), QStringLiteral("/qmlimages/PX4/BrandImage"));
    QCOMPARE(plugin->brandImageOutdoor(vehicle.get()), QStringLiteral("/qmlimages/PX4/BrandImage"));
    // Section 3 onwards is the path after the scheme and the host, so the check does not depend on
    // the host.
    QCOMPARE(plugin->_getLatestVersionFileUrl(vehicle.get()).section(QLatin1Char('/'), 3),
        QStringLiteral("repos/PX4/Firmware/releases"));
    const QRegularExpression pattern(plugin->_firmwareVersionPattern());
    // The first capture must hold the number without the leading "v" or the text that follows it.
    QCOMPARE(
        pattern.match(QStringLiteral("\"name\": \"v1.15.2 Stable Release\"")).captured(1), QStringLiteral("1.15.2"));
}

void tst_PX4FirmwarePlugin::instanceData()
{
    const auto vehicle = _vehicle(quadrotor);
    // The data object is made together with the vehicle and is its child, so it is deleted along
    // with the vehicle. It holds the state that the shared plugin must not keep for all vehicles,
    // such as whether the version warning was given.
    auto* const data = qobject_cast<PX4FirmwarePluginInstanceData*>(vehicle->firmwarePluginInstanceData());
    QVERIFY(data);
    QCOMPARE(data->parent(), vehicle.get());
    QVERIFY(!data->versionNotified);
    QVERIFY(data->commandSupportedMap.isEmpty());
    // The map is empty at this point, so this answer comes from the PX4 class itself. Command 176
    // shows the ordinary case: unknown until something has been recorded.
    QCOMPARE(data->commandSupport(224), FirmwarePluginInstanceData::CommandUnsupported);
    QCOMPARE(data->commandSupport(176), FirmwarePluginInstanceData::CommandSupportUnknown);
}

QTEST_MAIN(tst_PX4FirmwarePlugin)
#include "tst_PX4FirmwarePlugin.moc"
