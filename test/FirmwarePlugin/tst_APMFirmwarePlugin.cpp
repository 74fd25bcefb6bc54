// The ArduPilot plugins against vehicles that need no link (offline-editing vehicles of each kind):
// which plugin serves which type, each kind's mode table with its numbers and the modes of its
// roles, capabilities, parameter remaps by version, the metadata file by version, mission commands,
// the takeoff altitude rule, flight time and the submarine's labels and values.

#include "APMFirmwarePlugin.h"
#include "APMSubmarineFactGroup.h"
#include "ArduCopterFirmwarePlugin.h"
#include "ArduPlaneFirmwarePlugin.h"
#include "ArduRoverFirmwarePlugin.h"
#include "ArduSubFirmwarePlugin.h"
#include "Fact.h"
#include "FirmwarePluginManager.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "mavlink_enums.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Raw MAVLink numbers: the first is the autopilot value, the others are vehicle types. They are
// plain ints so that they can go into data columns and straight into the Vehicle constructor and
// pluginForVehicle().
constexpr int ardupilot = 3;
constexpr int fixedWing = 1;
constexpr int quadrotor = 2;
constexpr int helicopter = 4;
constexpr int groundRover = 10;
constexpr int surfaceBoat = 11;
constexpr int submarine = 12;
constexpr int vtolQuad = 20;

using ModeTable = QList<QPair<uint, QString>>;

// The numbers have gaps at 8, 10 and 12, and modeTables() uses two of them as unknown modes. The
// order counts too, because the names are compared with flightModes() as a list.
const ModeTable copterModes = { { 0, "Stabilize" }, { 1, "Acro" }, { 2, "Altitude Hold" }, { 3, "Auto" },
    { 4, "Guided" }, { 5, "Loiter" }, { 6, "RTL" }, { 7, "Circle" }, { 9, "Land" }, { 11, "Drift" }, { 13, "Sport" },
    { 14, "Flip" }, { 15, "Autotune" }, { 16, "Position Hold" }, { 17, "Brake" }, { 18, "Throw" }, { 19, "Avoid ADSB" },
    { 20, "Guided No GPS" }, { 21, "Smart RTL" }, { 22, "Flow Hold" }, { 23, "Follow" }, { 24, "ZigZag" },
    { 25, "SystemID" }, { 26, "AutoRotate" }, { 27, "AutoRTL" }, { 28, "Turtle" } };
// The same number means something else for each kind of vehicle: 5 is "FBW A" here but "Loiter" in
// copterModes. The gap is at 9.
const ModeTable planeModes = { { 0, "Manual" }, { 1, "Circle" }, { 2, "Stabilize" }, { 3, "Training" }, { 4, "Acro" },
    { 5, "FBW A" }, { 6, "FBW B" }, { 7, "Cruise" }, { 8, "Autotune" }, { 10, "Auto" }, { 11, "RTL" }, { 12, "Loiter" },
    { 13, "Takeoff" }, { 14, "Avoid ADSB" }, { 15, "Guided" }, { 16, "Initializing" }, { 17, "QuadPlane Stabilize" },
    { 18, "QuadPlane Hover" }, { 19, "QuadPlane Loiter" }, { 20, "QuadPlane Land" }, { 21, "QuadPlane RTL" },
    { 22, "QuadPlane AutoTune" }, { 23, "QuadPlane Acro" }, { 24, "Thermal" }, { 25, "Loiter to QLand" },
    { 26, "Autoland" } };
const ModeTable roverModes = { { 0, "Manual" }, { 1, "Acro" }, { 2, "Learning" }, { 3, "Steering" }, { 4, "Hold" },
    { 5, "Loiter" }, { 6, "Follow" }, { 7, "Simple" }, { 8, "Dock" }, { 9, "Circle" }, { 10, "Auto" }, { 11, "RTL" },
    { 12, "Smart RTL" }, { 15, "Guided" }, { 16, "Initializing" } };
// Manual comes first although its number is 19: the rows follow the order flightModes() has to
// return, not the numbers. It is therefore also the mode that modes.first() picks in modeTables().
const ModeTable subModes
    = { { 19, "Manual" }, { 0, "Stabilize" }, { 1, "Acro" }, { 2, "Depth Hold" }, { 3, "Auto" }, { 4, "Guided" },
          { 7, "Circle" }, { 9, "Surface" }, { 16, "Position Hold" }, { 20, "Motor Detection" }, { 21, "Surftrak" } };

} // namespace

// modeTables_data() uses this type as a column, which puts it in a QVariant and so needs a
// meta-type. The macro specialises a Qt template and has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(ModeTable)

class tst_APMFirmwarePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every data row, not just around every test
    // function, so each row gets a fresh backend.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two names have to change together.
    void pluginPerType_data();
    void pluginPerType();
    void modeTables_data();
    void modeTables();
    void roleModes_data();
    void roleModes();
    void capabilities_data();
    void capabilities();
    void remaps_data();
    void remaps();
    void remapTableSizes();
    void metaDataFile_data();
    void metaDataFile();
    void missionCommands_data();
    void missionCommands();
    void takeoffAltitude_data();
    void takeoffAltitude();
    void flightTimeAndLimits();
    void refusals();
    void submarineLabels();
    void offlineVehicleVersions_data();
    void offlineVehicleVersions();
    void pagesAndOverrides();
    void submarineGroupStartsUnavailable();

private:
    // The caller owns the vehicle. Held in a local of the test, it is destroyed when the test
    // function returns, which is before cleanup() drops the backend.
    std::unique_ptr<Vehicle> _vehicle(int vehicleType) { return std::make_unique<Vehicle>(GroundStationServices::processServices(), ardupilot, vehicleType); }
    // Gives null when the plugin is not an APMFirmwarePlugin, as for the types of the "generic"
    // row in pluginPerType_data(). The tests use the result unchecked, so pass only copter, plane,
    // rover or submarine types. The object is shared by the types of a family and outlives the
    // test, so whatever a test changes in it stays.
    static APMFirmwarePlugin* _plugin(int vehicleType)
    {
        return qobject_cast<APMFirmwarePlugin*>(
            FirmwarePluginManager::instance()->pluginForVehicle(ardupilot, vehicleType));
    }
    // Each fact is declared as a double, whatever number type the QVariant holds. It is created on
    // the heap because the parameter manager keeps using the pointer after this helper returns.
    // The component id -1 is given both to the fact and to addParameter().
    static void _addParameter(Vehicle& vehicle, const QString& name, const QVariant& value)
    {
        auto* const fact = new Fact(-1, name, FactMetaData::valueTypeDouble);
        fact->setRawValue(value);
        vehicle.parameterManager()->addParameter(-1, fact);
    }

    // Collects the messages that refusals() compares as a complete list, which works only because
    // init() replaces the object and so starts with none.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_APMFirmwarePlugin::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoAPMPluginTest"));
    // The setting is made on the singleton, so this one call holds for the whole run.
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_APMFirmwarePlugin::init()
{
    // The pattern "." matches any warning that has text, so an unexpected one fails the test. A
    // test that provokes a warning has to announce it with ignoreMessage() first. The call is here
    // because its effect ends with the test function.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_APMFirmwarePlugin::cleanup()
{
    _backend.reset();
}

void tst_APMFirmwarePlugin::pluginPerType_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QString>("className");
    QTest::newRow("copter") << QList<int>({ 2, 3, 4, 13, 14, 15 }) << QStringLiteral("ArduCopterFirmwarePlugin");
    QTest::newRow("plane") << QList<int>({ 1, 19, 20, 21, 22, 23, 24, 25 })
                           << QStringLiteral("ArduPlaneFirmwarePlugin");
    QTest::newRow("rover") << QList<int>({ 10, 11 }) << QStringLiteral("ArduRoverFirmwarePlugin");
    QTest::newRow("sub") << QList<int>({ 12 }) << QStringLiteral("ArduSubFirmwarePlugin");
    // Types without an ArduPilot plugin of their own get the plain base class, even though the
    // autopilot number is ArduPilot's.
    QTest::newRow("generic") << QList<int>({ 0, 5, 9, 16, 18, 26, 27 }) << QStringLiteral("FirmwarePlugin");
}

void tst_APMFirmwarePlugin::pluginPerType()
{
    QFETCH(QList<int>, types);
    QFETCH(QString, className);
    // The first type of the row supplies the reference. Its meta-object names the actual class
    // rather than a base, and the loop then compares pointers, so the types of one family must
    // share a single plugin object and not just a class.
    FirmwarePlugin* const first = FirmwarePluginManager::instance()->pluginForVehicle(ardupilot, types.first());
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), className);
    for (int type : types) {
        QCOMPARE(FirmwarePluginManager::instance()->pluginForVehicle(ardupilot, type), first);
    }
}

void tst_APMFirmwarePlugin::modeTables_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<ModeTable>("modes");
    // A number that falls in a gap of the row's table. The paired rows try different gaps where
    // there are two: 8 and 10 for copters, 13 and 14 for rovers.
    QTest::addColumn<uint>("missing");
    QTest::newRow("copter") << quadrotor << copterModes << 8u;
    QTest::newRow("helicopter") << helicopter << copterModes << 10u;
    QTest::newRow("plane") << fixedWing << planeModes << 9u;
    QTest::newRow("vtol") << vtolQuad << planeModes << 9u;
    QTest::newRow("rover") << groundRover << roverModes << 13u;
    QTest::newRow("boat") << surfaceBoat << roverModes << 14u;
    QTest::newRow("sub") << submarine << subModes << 5u;
}

void tst_APMFirmwarePlugin::modeTables()
{
    QFETCH(int, vehicleType);
    QFETCH(ModeTable, modes);
    QFETCH(uint, missing);
    const auto vehicle = _vehicle(vehicleType);
    APMFirmwarePlugin* const plugin = _plugin(vehicleType);
    QStringList names;
    // Each entry is checked in both directions: number to name through flightMode(), then name
    // back to number through setFlightMode(). For the copter, 16 gives "Position Hold" and
    // "Position Hold" gives 16.
    for (const auto& [number, name] : modes) {
        names << name;
        QCOMPARE(plugin->flightMode(vehicle.get(), MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, number), name);
        uint8_t baseMode = 0;
        uint32_t customMode = 0;
        QVERIFY(plugin->setFlightMode(vehicle.get(), name, &baseMode, &customMode));
        // The value 1 is the custom-mode flag alone, so setFlightMode() must not add the armed bit
        // or any other.
        QCOMPARE(int(baseMode), 1);
        QCOMPARE(customMode, number);
    }
    // A list comparison, so a missing, extra or reordered mode fails even if each single lookup
    // above passed.
    QCOMPARE(plugin->flightModes(vehicle.get()), names);
    QCOMPARE(plugin->flightMode(vehicle.get(), MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, missing), QStringLiteral("Unknown"));
    // Without the custom-mode flag the number means nothing.
    QCOMPARE(
        plugin->flightMode(vehicle.get(), MAV_MODE_FLAG_SAFETY_ARMED, modes.first().first), QStringLiteral("Unknown"));

    // Starting from 9 instead of 0 shows that a refused name makes setFlightMode() write zero to
    // both outputs, not merely leave them alone.
    uint8_t baseMode = 9;
    uint32_t customMode = 9;
    // Has to precede the call. Without it init()'s rule would fail the test on this warning, and
    // with it the test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown flight Mode")));
    // Names are matched with their case: "stabilize" is refused although "Stabilize" is mode 0 of
    // the copter.
    QVERIFY(!plugin->setFlightMode(vehicle.get(), modes.first().second.toLower(), &baseMode, &customMode));
    QCOMPARE(int(baseMode), 0);
    QCOMPARE(customMode, 0u);
}

void tst_APMFirmwarePlugin::roleModes_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QStringList>("roles"); // pause, mission, guided, rtl, smart rtl, land, takeoff, follow
    QTest::addColumn<bool>("smartRTL");
    QTest::newRow("copter") << quadrotor
                            << QStringList(
                                   { "Brake", "Auto", "Guided", "RTL", "Smart RTL", "Land", "Guided", "Follow" })
                            << true;
    // An empty name means the plugin has no mode for that role. Without a smart RTL the plugin
    // answers with the plain RTL name, so callers have to ask supportsSmartRTL() to tell the two
    // apart.
    QTest::newRow("plane") << fixedWing
                           << QStringList({ "Loiter", "Auto", "Guided", "RTL", "RTL", QString(), QString(), QString() })
                           << false;
    QTest::newRow("rover") << groundRover
                           << QStringList(
                                  { "Hold", "Auto", "Guided", "RTL", "Smart RTL", QString(), QString(), "Follow" })
                           << true;
    // The role getters are independent of the mode table: "RTL" and "Smart RTL" are expected here
    // though subModes holds neither.
    QTest::newRow("sub") << submarine
                         << QStringList({ "Position Hold", "Auto", "Guided", "RTL", "Smart RTL", QString(), QString(),
                                QString() })
                         << false;
}

void tst_APMFirmwarePlugin::roleModes()
{
    QFETCH(int, vehicleType);
    QFETCH(QStringList, roles);
    QFETCH(bool, smartRTL);
    APMFirmwarePlugin* const plugin = _plugin(vehicleType);
    // The order has to match the one given at the "roles" column, since the two lists are compared
    // position by position.
    const QStringList actual = { plugin->pauseFlightMode(), plugin->missionFlightMode(), plugin->guidedModeName(),
        plugin->rtlFlightMode(), plugin->smartRTLFlightMode(), plugin->landFlightMode(),
        plugin->takeoffFlightModeName(), plugin->followFlightMode() };
    QCOMPARE(actual, roles);
    // Going to a location uses the guided mode, which is entry 2 of the list.
    QCOMPARE(plugin->gotoFlightMode(), roles[2]);
    QCOMPARE(plugin->supportsSmartRTL(), smartRTL);
    QVERIFY(plugin->useSetModeCommand());
    QVERIFY(plugin->missionHasHomeItem());
}

void tst_APMFirmwarePlugin::capabilities_data()
{
    QTest::addColumn<int>("vehicleType");
    // Sum of the capability bits the plugin grants: 119 is 64+32+16+4+2+1, 55 drops the 64, 39
    // drops the 16 as well, and 7 is 4+2+1. Bit 8 is in none of them, which the last check of
    // capabilities() relies on: for the submarine 7 | 8 gives 15, and that must be refused.
    QTest::addColumn<int>("mask");
    QTest::newRow("copter") << quadrotor << 119;
    QTest::newRow("vtol") << vtolQuad << 55;
    QTest::newRow("plane") << fixedWing << 39;
    QTest::newRow("rover") << groundRover << 39;
    QTest::newRow("sub") << submarine << 7;
}

void tst_APMFirmwarePlugin::capabilities()
{
    QFETCH(int, vehicleType);
    QFETCH(int, mask);
    const auto vehicle = _vehicle(vehicleType);
    APMFirmwarePlugin* const plugin = _plugin(vehicleType);
    // Tries the seven bits from 1 to 64 one at a time, so a capability granted beyond the mask
    // fails just as a missing one does.
    for (int bit = 1; bit <= 64; bit <<= 1) {
        QCOMPARE(plugin->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(bit)), bool(mask & bit));
    }
    QCOMPARE(plugin->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(mask)), true);
    // A combined request is granted only when every bit is.
    QCOMPARE(plugin->hasCapability(vehicle.get(), FirmwarePlugin::FirmwareCapabilities(mask | 8)), false);
}

void tst_APMFirmwarePlugin::remaps_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("oldName");
    // Highest minor version of major 3 that has a remap table, not the one the row looks up: the
    // copter rows for 3.6 still expect 7.
    QTest::addColumn<int>("lastMinor");
    QTest::newRow("copter 3.6 battery") << quadrotor << 6 << "BATT_LOW_MAH"
                                        << "FS_BATT_MAH" << 7;
    QTest::newRow("copter 3.6 accel") << quadrotor << 6 << "PSC_ACCZ_I"
                                      << "ACCEL_Z_I" << 7;
    QTest::newRow("copter 3.7 option") << quadrotor << 7 << "RC12_OPTION"
                                       << "CH12_OPT" << 7;
    QTest::newRow("copter 3.7 tune") << quadrotor << 7 << "TUNE_MAX"
                                     << "TUNE_LOW" << 7;
    QTest::newRow("plane 3.10") << fixedWing << 10 << "BATT_ARM_VOLT"
                                << "ARMING_VOLT_MIN" << 10;
    QTest::newRow("rover 3.5") << groundRover << 5 << "BATT2_ARM_VOLT"
                               << "ARMING_VOLT2_MIN" << 5;
    QTest::newRow("sub 3.5 servo") << submarine << 5 << "SERVO9_FUNCTION"
                                   << "RC9_FUNCTION" << 6;
    QTest::newRow("sub 3.5 servo 14") << submarine << 5 << "SERVO14_REVERSED"
                                      << "RC14_REVERSED" << 6;
    QTest::newRow("sub 3.5 fence") << submarine << 5 << "FENCE_ALT_MIN"
                                   << "FENCE_DEPTH_MAX" << 6;
    QTest::newRow("sub 3.6 amps") << submarine << 6 << "BATT_AMP_PERVLT"
                                  << "BATT_AMP_PERVOLT" << 6;
    // The old name is cut to "PERVOL" because MAVLink parameter names hold at most 16 characters,
    // and "BATT2_AMP_PERVOL" has exactly 16. The name without the 2, in the row above, fits with
    // its final T.
    QTest::newRow("sub 3.6 amps 2") << submarine << 6 << "BATT2_AMP_PERVLT"
                                    << "BATT2_AMP_PERVOL" << 6;
    QTest::newRow("sub 3.6 arm") << submarine << 6 << "BATT_ARM_VOLT"
                                 << "ARMING_MIN_VOLT" << 6;
}

void tst_APMFirmwarePlugin::remaps()
{
    QFETCH(int, vehicleType);
    QFETCH(int, minor);
    QFETCH(QString, newName);
    QFETCH(QString, oldName);
    QFETCH(int, lastMinor);
    APMFirmwarePlugin* const plugin = _plugin(vehicleType);
    const FirmwarePlugin::remapParamNameMajorVersionMap_t& table = plugin->parameterNameRemapTable();
    QCOMPARE(table.keys(), QList<int>({ 3 }));
    // The table leads from the new name to the old one, by major version, then minor version. A
    // missing step yields an empty value, so a lost entry shows up as a failed comparison and not
    // as a crash.
    QCOMPARE(table.value(3).value(minor).value(newName), oldName);
    QCOMPARE(plugin->lastRemapMinorVersion(3), lastMinor);
    // A major version without a table gives -1.
    QCOMPARE(plugin->lastRemapMinorVersion(4), -1);
}

void tst_APMFirmwarePlugin::remapTableSizes()
{
    // Flattens the tables of major version 3 into pairs of minor version and entry count: { 6, 7,
    // 7, 9 } means 7 names at 3.6 and 9 names at 3.7. Adding or removing a remap needs the count
    // changed here.
    const auto sizes = [](int type) {
        QList<qsizetype> result;
        // value() returns a copy, so it is kept in a local: both iterators of the loop must come
        // from the same live container.
        const auto table = _plugin(type)->parameterNameRemapTable().value(3);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            result << it.key() << it.value().size();
        }
        return result;
    };
    QCOMPARE(sizes(quadrotor), QList<qsizetype>({ 6, 7, 7, 9 }));
    QCOMPARE(sizes(fixedWing), QList<qsizetype>({ 10, 2 }));
    QCOMPARE(sizes(groundRover), QList<qsizetype>({ 5, 2 }));
    QCOMPARE(sizes(submarine), QList<qsizetype>({ 5, 41, 6, 18 }));
}

void tst_APMFirmwarePlugin::metaDataFile_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("file"); // empty: none
    // Firmware newer than the newest file falls back to an earlier one, here 4.6 to 4.5, while
    // firmware older than every file gets the oldest, as 2.9 does with 3.5 below.
    QTest::newRow("copter 4.6 takes 4.5") << quadrotor << 4 << 6 << "Copter.4.5";
    QTest::newRow("copter 4.0") << quadrotor << 4 << 0 << "Copter.4.0";
    QTest::newRow("copter 2.9 takes the oldest") << quadrotor << 2 << 9 << "Copter.3.5";
    QTest::newRow("plane 4.0") << fixedWing << 4 << 0 << "Plane.4.0";
    QTest::newRow("vtol as plane") << vtolQuad << 4 << 1 << "Plane.4.1";
    QTest::newRow("rover 4.3 takes 4.2") << groundRover << 4 << 3 << "Rover.4.2";
    QTest::newRow("sub 4.4 takes 4.1") << submarine << 4 << 4 << "Sub.4.1";
    QTest::newRow("sub 3.3 takes the oldest") << submarine << 3 << 3 << "Sub.3.4";
}

void tst_APMFirmwarePlugin::metaDataFile()
{
    QFETCH(int, vehicleType);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, file);
    const auto vehicle = _vehicle(vehicleType);
    // Replaces the version the offline vehicle was created with, so it has to come before the file
    // is chosen. The 255 is MAVLink's number for an official release.
    vehicle->setFirmwareVersion(major, minor, 0, 255);
    const QString chosen = _plugin(vehicleType)->_internalParameterMetaDataFile(vehicle.get());
    QCOMPARE(chosen, QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.xml").arg(file));
    // The path lies in the Qt resources, so this also proves that the chosen file was built into
    // the program.
    QVERIFY(QFile::exists(chosen));
    int fileMajor = 0;
    int fileMinor = 0;
    _plugin(vehicleType)->parameterMetaDataVersion(chosen, fileMajor, fileMinor);
    // section() drops everything up to the first dot, turning "Copter.4.5" into "4.5". The
    // expected version is the file's, not the vehicle's: the 2.9 copter gets 3.5.
    QCOMPARE(QStringLiteral("%1.%2").arg(fileMajor).arg(fileMinor), file.section(QLatin1Char('.'), 1));
}

void tst_APMFirmwarePlugin::missionCommands_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QList<int>>("extra");
    // The commands 84, 85 and 3000 are MAVLink's VTOL takeoff, VTOL landing and VTOL transition;
    // 21 and 22 are plain landing and takeoff. The generic class gets both groups, while rovers
    // and submarines get neither.
    QTest::newRow("generic") << 0 << QList<int>({ 84, 85, 3000, 21, 22 });
    QTest::newRow("vtol") << 20 << QList<int>({ 84, 85, 3000, 21, 22 });
    QTest::newRow("fixed wing") << 1 << QList<int>({ 21, 22 });
    QTest::newRow("multirotor") << 2 << QList<int>({ 21, 22 });
    QTest::newRow("rover") << 10 << QList<int>();
    QTest::newRow("sub") << 12 << QList<int>();
}

void tst_APMFirmwarePlugin::missionCommands()
{
    QFETCH(int, vehicleClass);
    QFETCH(QList<int>, extra);
    // Kept in the order the plugin returns, which is not numerical (1000 stands between 205 and
    // 206). The commands of the class follow after these.
    const QList<int> common = { 16, 17, 18, 19, 20, 30, 31, 82, 92, 93, 112, 114, 115, 176, 177, 178, 179, 181, 182,
        183, 184, 189, 201, 202, 203, 205, 1000, 206, 207, 208, 210, 211, 222, 212 };
    // The copter plugin answers for every class here, because the list depends on the class passed
    // in.
    APMFirmwarePlugin* const plugin = _plugin(quadrotor);
    QCOMPARE(plugin->supportedMissionCommands(vehicleClass), common + extra);
    // The setting is shared by the whole process. It is set back to false at the end because the
    // next row first expects the list without 4501, the condition gate command.
    Fact* const gate = SettingsManager::instance()->planViewSettings()->useConditionGate();
    gate->setRawValue(true);
    QCOMPARE(plugin->supportedMissionCommands(vehicleClass), common + extra + QList<int>({ 4501 }));
    gate->setRawValue(false);
}

void tst_APMFirmwarePlugin::takeoffAltitude_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<double>("value"); // NaN: missing
    QTest::addColumn<double>("altitude");
    // The default is 3.048 m, which is 10 feet. It applies when the parameter is missing and also
    // when it is zero.
    QTest::newRow("copter without parameter") << quadrotor << "PILOT_TKOFF_ALT" << qQNaN() << 3.048;
    QTest::newRow("copter zero") << quadrotor << "PILOT_TKOFF_ALT" << 0.0 << 3.048;
    // The copter parameter is in centimetres, so 250 becomes 2.5 m, while the VTOL parameter in
    // the next row is in metres and passes unscaled.
    QTest::newRow("copter centimetres") << quadrotor << "PILOT_TKOFF_ALT" << 250.0 << 2.5;
    QTest::newRow("vtol metres") << vtolQuad << "Q_RTL_ALT" << 20.0 << 20.0;
    // If the copter parameter were read for a VTOL, 500 would give 5 m; the result has to stay at
    // the default.
    QTest::newRow("vtol ignores the copter parameter") << vtolQuad << "PILOT_TKOFF_ALT" << 500.0 << 3.048;
}

void tst_APMFirmwarePlugin::takeoffAltitude()
{
    QFETCH(int, vehicleType);
    QFETCH(QString, parameter);
    QFETCH(double, value);
    QFETCH(double, altitude);
    const auto vehicle = _vehicle(vehicleType);
    if (!qIsNaN(value)) {
        _addParameter(*vehicle, parameter, value);
    }
    // QCOMPARE compares doubles with a small relative tolerance, so rounding in the unit
    // conversion does no harm.
    QCOMPARE(_plugin(vehicleType)->minimumTakeoffAltitudeMeters(vehicle.get()), altitude);
}

void tst_APMFirmwarePlugin::flightTimeAndLimits()
{
    // Generic firmware has no offline-editing set: only the parameters the test adds.
    const auto vehicle = std::make_unique<Vehicle>(GroundStationServices::processServices(), 0, quadrotor);
    APMFirmwarePlugin* const plugin = _plugin(quadrotor);
    // Before the parameters are added, the text falls back to zero time and the speed to NaN. The
    // hours are padded to four digits.
    QCOMPARE(plugin->totalFlightTimeText(vehicle.get()), QStringLiteral("0000:00:00"));
    QVERIFY(qIsNaN(plugin->maximumHorizontalSpeedMultirotor(vehicle.get())));
    QVERIFY(!plugin->multiRotorSpeedLimitsAvailable(vehicle.get()));
    // This comes to 12307 seconds, expected back as 0003:25:07.
    _addParameter(*vehicle, QStringLiteral("STAT_FLTTIME"), 3 * 3600 + 25 * 60 + 7);
    // In centimetres per second: 1250 has to come back as 12.5 metres per second.
    _addParameter(*vehicle, QStringLiteral("WPNAV_SPEED"), 1250);
    _addParameter(*vehicle, QStringLiteral("GRIP_ENABLE"), 1);
    // Only the minimum airspeed is added; the maximum is left out on purpose for the last check.
    // It is taken without scaling, 9 giving 9.0.
    _addParameter(*vehicle, QStringLiteral("ARSPD_FBW_MIN"), 9);
    QCOMPARE(plugin->totalFlightTimeText(vehicle.get()), QStringLiteral("0003:25:07"));
    QCOMPARE(plugin->maximumHorizontalSpeedMultirotor(vehicle.get()), 12.5);
    QVERIFY(plugin->multiRotorSpeedLimitsAvailable(vehicle.get()));
    QVERIFY(plugin->hasGripper(vehicle.get()));
    QCOMPARE(plugin->minimumEquivalentAirspeed(vehicle.get()), 9.0);
    // Both limits are needed.
    QVERIFY(!plugin->fixedWingAirSpeedLimitsAvailable(vehicle.get()));
}

void tst_APMFirmwarePlugin::refusals()
{
    const auto plane = _vehicle(fixedWing);
    _plugin(fixedWing)->guidedModeChangeHeading(plane.get(), QGeoCoordinate(47, 8));
    QVERIFY(!_plugin(fixedWing)->performGuidedTakeoff(plane.get(), 10));
    const auto copterVehicle = _vehicle(quadrotor);
    // NaN marks the altitude as unknown, which must stop both guided calls below with a message.
    copterVehicle->altitudeRelative()->setRawValue(qQNaN());
    _plugin(quadrotor)->guidedModeGotoLocation(copterVehicle.get(), QGeoCoordinate(47, 8));
    _plugin(quadrotor)->guidedModeChangeAltitude(copterVehicle.get(), 5, false);
    // The whole list is compared, so the four messages must come in the order of the calls with
    // nothing in between.
    QCOMPARE(_backend->messages,
        QStringList({ QStringLiteral("Vehicle does not support guided rotate"),
            QStringLiteral("Vehicle does not support guided takeoff"),
            QStringLiteral("Unable to go to location, vehicle position not known."),
            QStringLiteral("Unable to change altitude, vehicle altitude not known.") }));
}

void tst_APMFirmwarePlugin::submarineLabels()
{
    ArduSubFirmwarePlugin* const plugin = qobject_cast<ArduSubFirmwarePlugin*>(_plugin(submarine));
    // The label expected for each fact after the adjustment. An empty label means the plugin
    // blanks the description, and "unchanged" means it leaves the fact alone.
    const struct {
        const char* fact;
        const char* label;
    } renames[] = {
        { "altitudeRelative", "Depth" },
        { "flightTime", "Dive Time" },
        { "altitudeAMSL", "" },
        { "airSpeed", "" },
        { "groundSpeed", "unchanged" },
    };
    for (const auto& rename : renames) {
        FactMetaData metaData(FactMetaData::valueTypeDouble, QLatin1String(rename.fact));
        // A marker text set beforehand, so that a description the plugin did not touch can be told
        // from one it blanked.
        metaData.setShortDescription(QStringLiteral("unchanged"));
        plugin->adjustVehicleFactMetaData(submarine, &metaData);
        QCOMPARE(metaData.shortDescription(), QLatin1String(rename.label));
    }
    QCOMPARE(plugin->defaultJoystickTxMode(), 3);
    QVERIFY(!plugin->firmwareFactGroups());
    QCOMPARE(plugin->brandImageIndoor(nullptr), QStringLiteral("/qmlimages/APM/BrandImageSub"));
    QCOMPARE(_plugin(quadrotor)->brandImageIndoor(nullptr), QStringLiteral("/qmlimages/APM/BrandImage"));
}

void tst_APMFirmwarePlugin::offlineVehicleVersions_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("version");
    QTest::newRow("plane") << fixedWing << "3.9.0";
    // Types 22 and 15 stand for further members of the plane and copter families, which must get
    // the same version as the family's main type.
    QTest::newRow("vtol") << 22 << "3.9.0";
    QTest::newRow("copter") << quadrotor << "3.6.0";
    QTest::newRow("tricopter") << 15 << "3.6.0";
    QTest::newRow("boat") << surfaceBoat << "3.5.0";
    QTest::newRow("sub") << submarine << "3.4.0";
}

void tst_APMFirmwarePlugin::offlineVehicleVersions()
{
    QFETCH(int, vehicleType);
    QFETCH(QString, version);
    const auto vehicle = _vehicle(vehicleType);
    QCOMPARE(QStringLiteral("%1.%2.%3")
                 .arg(vehicle->firmwareMajorVersion())
                 .arg(vehicle->firmwareMinorVersion())
                 .arg(vehicle->firmwarePatchVersion()),
        version);
    QCOMPARE(vehicle->firmwareVersionType(), 255);
}

void tst_APMFirmwarePlugin::pagesAndOverrides()
{
    APMFirmwarePlugin* const plugin = _plugin(quadrotor);
    QStringList pages;
    for (const QVariant& page : plugin->toolIndicators(nullptr)) {
        pages << page.toUrl().toString();
    }
    // Exactly one match each, and none for the stock flight mode page below, shows that the
    // ArduPilot page takes the place of the stock one instead of being added beside it.
    QCOMPARE(pages.filter(QStringLiteral("APMFlightModeIndicator.qml")).count(), 1);
    QCOMPARE(pages.filter(QStringLiteral("APMBatteryIndicator.qml")).count(), 1);
    QCOMPARE(pages.last(), QStringLiteral("qrc:/toolbar/APMSupportForwardingIndicator.qml"));
    // The folder is part of the pattern because "FlightModeIndicator.qml" alone would also match
    // the APM page.
    QCOMPARE(pages.filter(QStringLiteral("Korvane/Controls/FlightModeIndicator.qml")).count(), 0);
    // Compares addresses: toolIndicators() returns a reference to one stored list, not a list
    // built anew on each call.
    QCOMPARE(&plugin->toolIndicators(nullptr), &plugin->toolIndicators(nullptr));
    QCOMPARE(plugin->missionCommandOverrides(10), QStringLiteral(":/json/APM-MavCmdInfoRover.json"));
    QCOMPARE(plugin->missionCommandOverrides(20), QStringLiteral(":/json/APM-MavCmdInfoVTOL.json"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bad VehicleClass_t")));
    // A number that is not a vehicle class gives an empty path along with the warning announced
    // above.
    QCOMPARE(plugin->missionCommandOverrides(7), QString());
    const auto subPages = _plugin(submarine)->toolIndicators(nullptr);
    QCOMPARE(subPages.count(), 3);
    QCOMPARE(subPages.last().toUrl().toString(), QStringLiteral("qrc:/toolbar/JoystickIndicator.qml"));
}

void tst_APMFirmwarePlugin::submarineGroupStartsUnavailable()
{
    // A new group that has received no telemetry. Its toggle must read 2, shown as "Unavailable",
    // and its camera tilt NaN, so that missing data cannot pass for a real value.
    APMSubmarineFactGroup group;
    QCOMPARE(group.rollPitchToggle()->rawValue().toInt(), 2);
    QCOMPARE(group.rollPitchToggle()->enumStringValue(), QStringLiteral("Unavailable"));
    QVERIFY(qIsNaN(group.cameraTilt()->rawValue().toDouble()));
    QCOMPARE(group.cameraTilt()->cookedUnits(), QStringLiteral("%"));
    QCOMPARE(group.rangefinderTarget()->shortDescription(), QStringLiteral("RFTarget"));
    // Counts the facts the group registers, so a fact added to or removed from it needs this
    // number changed.
    QCOMPARE(group.factNames().size(), 9);
}

// Supplies main(), which creates the application object and runs the private slots. The moc output
// is included after it because a class with Q_OBJECT that is defined in a .cpp file needs its
// generated code in the same file.
QTEST_MAIN(tst_APMFirmwarePlugin)
#include "tst_APMFirmwarePlugin.moc"
