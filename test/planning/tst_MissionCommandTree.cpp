// The merged command sets per firmware and vehicle class against the shipped MavCmdInfo files and
// the registered firmware plugins (offline vehicles, no link): names from the base list, the
// overrides of ArduPilot and PX4, the picker's categories and lists, VTOL flight classes, and the
// command queue's names.
#include "FirmwarePlugin.h"
#include "FirmwarePluginManager.h"
#include "MissionCmdParamInfo.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MultiVehicleManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleTestFixture.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// These numbers follow MAVLink's autopilot and vehicle type enumerations. The first three are
// passed to Vehicle as its autopilot, the last three as its type; fixedWing also serves as the
// flight class given to getUIInfo.
constexpr int genericAutopilot = 0;
constexpr int ardupilot = 3;
constexpr int px4 = 12;
constexpr int fixedWing = 1;
constexpr int quadrotor = 2;
constexpr int vtolTailsitter = 20;

// Keeps the order of the list, which the comparison with the Loiter commands relies on. Each
// variant must hold a valid MissionCommandUIInfo pointer, since it is dereferenced unchecked.
QList<int> commandIds(const QVariantList& infos)
{
    QList<int> ids;
    for (const QVariant& info : infos) {
        ids.append(info.value<MissionCommandUIInfo*>()->command());
    }
    return ids;
}

} // namespace

// Each test asks a fresh tree about one or more offline vehicles. The tree answers from the set
// that fits the vehicle's firmware and class, so most checks compare the same command id across
// different vehicles.
class tst_MissionCommandTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void baseNames();
    void ardupilotMultiRotorTakeoff();
    void genericFirmwarePicker();
    void supportedCommandsFilterCategories();
    void vtolFlightClass();
    void everyPairBuildsWithoutWarning();
    void commandQueueNames();

private:
    // The caller owns the vehicle. The tests keep it in a local, so it is gone before the next
    // init() replaces the tree.
    std::unique_ptr<Vehicle> _vehicle(int autopilot, int mavType)
    {
        return std::make_unique<Vehicle>(GroundStationServices::processServices(), autopilot, mavType);
    }

    // Renewed for each test, so that no set built for an earlier test's vehicle is reused.
    std::unique_ptr<MissionCommandTree> _tree;
};

void tst_MissionCommandTree::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoMissionCommandTreeTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_MissionCommandTree::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Created after the warning rule is in place, so a warning raised while the tree is built
    // fails the test too.
    _tree = std::make_unique<MissionCommandTree>();
}

void tst_MissionCommandTree::baseNames()
{
    QCOMPARE(_tree->rawName(16), QStringLiteral("MAV_CMD_NAV_WAYPOINT"));
    // An id that is not in the base list yields a text made from the number, not an empty name.
    QCOMPARE(_tree->rawName(99999), QStringLiteral("MAV_CMD(99999)"));
    QCOMPARE(_tree->friendlyName(176), QStringLiteral("Set flight mode"));
    QCOMPARE(_tree->friendlyName(99999), QStringLiteral("MAV_CMD(99999)"));
    QVERIFY(_tree->isLandCommand(21));
    QVERIFY(_tree->isTakeoffCommand(84));
    QVERIFY(!_tree->isTakeoffCommand(99999));
    QCOMPARE(_tree->allCommandIds().count(), 90);
}

void tst_MissionCommandTree::ardupilotMultiRotorTakeoff()
{
    const auto copter = _vehicle(ardupilot, quadrotor);
    // A flight class of 0 asks for the vehicle's own set; vtolFlightClass shows the other use.
    const MissionCommandUIInfo* const takeoff = _tree->getUIInfo(copter.get(), 0, 22);
    QVERIFY(takeoff);
    QVERIFY(!takeoff->specifiesCoordinate());
    QVERIFY(takeoff->specifiesAltitudeOnly());
    for (int index = 1; index <= 7; index++) {
        // Starts as true, so that the call itself must clear it for each of the seven parameters.
        bool shown = true;
        _tree->getUIInfo(copter.get(), 0, 22)->paramInfoForIndex(index, shown);
        QVERIFY2(!shown, qPrintable(QString::number(index)));
    }
    const QList<int> listed = commandIds(_tree->getCommandsForCategory(copter.get(), tr("All commands"), false));
    QVERIFY(listed.contains(22));
    // The last argument false leaves out fly-through commands such as 16. Takeoff stays because
    // for this vehicle it has only an altitude and no coordinate; genericFirmwarePicker expects
    // the same command 22 to be left out.
    QVERIFY(!listed.contains(16));
    // The base list itself is not changed by the merge.
    const auto generic = _vehicle(genericAutopilot, quadrotor);
    // Asked of the same tree after the multirotor's set was built, so a merge that wrote into the
    // base entry would show here.
    QVERIFY(_tree->getUIInfo(generic.get(), 0, 22)->specifiesCoordinate());
}

void tst_MissionCommandTree::genericFirmwarePicker()
{
    const auto vehicle = _vehicle(genericAutopilot, quadrotor);
    QCOMPARE(_tree->categoriesForVehicle(vehicle.get()), QStringList({ QStringLiteral("All commands") }));
    const QList<int> withoutFlyThrough
        = commandIds(_tree->getCommandsForCategory(vehicle.get(), QStringLiteral("All commands"), false));
    for (int command : { 16, 17, 21, 22 }) {
        QVERIFY2(!withoutFlyThrough.contains(command), qPrintable(QString::number(command)));
    }
    // 201 is a standalone coordinate: it has a position, but not one the vehicle flies through, so
    // it remains in the list.
    QVERIFY(withoutFlyThrough.contains(201));
    QVERIFY(withoutFlyThrough.contains(179));
    const QList<int> all
        = commandIds(_tree->getCommandsForCategory(vehicle.get(), QStringLiteral("All commands"), true));
    QCOMPARE(all.count(), 90);
    // Loiter is not among the offered categories for this vehicle, yet asking for it still filters
    // by it. The comparison covers order as well as content.
    QVERIFY(commandIds(_tree->getCommandsForCategory(vehicle.get(), QStringLiteral("Loiter"), true))
        == QList<int>({ 17, 18, 19, 31 }));
}

void tst_MissionCommandTree::supportedCommandsFilterCategories()
{
    // The setting is shared by the whole process, so it is given a known value first and put back
    // to false at the end.
    Fact* const gate = SettingsManager::instance()->planViewSettings()->useConditionGate();
    gate->setRawValue(false);
    const auto copter = _vehicle(ardupilot, quadrotor);
    const QStringList categories = _tree->categoriesForVehicle(copter.get());
    QCOMPARE(categories.last(), QStringLiteral("All commands"));
    QCOMPARE(categories.first(), QStringLiteral("Basic"));
    QVERIFY(!categories.contains(QStringLiteral("VTOL")));
    QVERIFY(
        !commandIds(_tree->getCommandsForCategory(copter.get(), QStringLiteral("Conditionals"), true)).contains(4501));
    const QList<int> all
        = commandIds(_tree->getCommandsForCategory(copter.get(), QStringLiteral("All commands"), true));
    // Both ids are in the base list, so their absence comes from what this firmware and vehicle
    // class support.
    QVERIFY(!all.contains(84));
    QVERIFY(!all.contains(512));

    // The same tree and vehicle are asked again without a rebuild, so a change of the setting must
    // take effect on the next call.
    gate->setRawValue(true);
    QVERIFY(
        commandIds(_tree->getCommandsForCategory(copter.get(), QStringLiteral("Conditionals"), true)).contains(4501));
    gate->setRawValue(false);
}

void tst_MissionCommandTree::vtolFlightClass()
{
    const auto vtol = _vehicle(px4, vtolTailsitter);
    const auto plane = _vehicle(px4, fixedWing);
    const auto copter = _vehicle(px4, quadrotor);
    // Asks for the set the VTOL vehicle uses while it flies as a fixed wing, instead of its own
    // VTOL set.
    const MissionCommandUIInfo* const asPlane = _tree->getUIInfo(vtol.get(), fixedWing, 16);
    QVERIFY(asPlane);
    // Built once per pair: the fixed-wing vehicle gets the very set the VTOL vehicle flew as.
    QCOMPARE(_tree->getUIInfo(plane.get(), 0, 16), asPlane);
    // These checks compare pointers, not contents: asking again must return the same object and
    // not a rebuilt copy.
    QCOMPARE(_tree->getUIInfo(vtol.get(), fixedWing, 16), asPlane);
    const MissionCommandUIInfo* const asVtol = _tree->getUIInfo(vtol.get(), 0, 16);
    QVERIFY(asVtol && asVtol != asPlane);
    QCOMPARE(_tree->getUIInfo(vtol.get(), 0, 16), asVtol);
    QVERIFY(_tree->getUIInfo(copter.get(), 0, 16) != asPlane);
    // The picker always uses the VTOL set of a VTOL vehicle.
    QCOMPARE(_tree->getCommandsForCategory(vtol.get(), QStringLiteral("All commands"), true)
                 .first()
                 .value<MissionCommandUIInfo*>()
                 ->command(),
        16);
    QVERIFY(commandIds(_tree->getCommandsForCategory(vtol.get(), QStringLiteral("All commands"), true)).contains(84));
    // Unlike rawName, which makes up a text for an unknown id, getUIInfo returns null, so callers
    // have to check.
    QCOMPARE(_tree->getUIInfo(vtol.get(), 0, 99999), nullptr);

    // Fixed wing hides hold and yaw of a waypoint; PX4 also acceptance and pass radius.
    bool shown = true;
    asPlane->paramInfoForIndex(1, shown);
    QVERIFY(!shown);
}

void tst_MissionCommandTree::everyPairBuildsWithoutWarning()
{
    // The real check is the warning rule from init(): a faulty override file or a bad merge for
    // any of these pairs would raise a warning and fail the test.
    for (int firmwareClass : FirmwarePluginManager::instance()->knownFirmwareClasses()) {
        // In MAVLink's numbering these are generic, fixed wing, quadrotor, ground rover, surface
        // boat, submarine and tailsitter VTOL.
        for (int mavType : { 0, 1, 2, 10, 11, 12, 20 }) {
            const auto vehicle = _vehicle(firmwareClass, mavType);
            QVERIFY(!_tree->categoriesForVehicle(vehicle.get()).isEmpty());
            QVERIFY(_tree->getUIInfo(vehicle.get(), 0, 16));
        }
    }
}

void tst_MissionCommandTree::commandQueueNames()
{
    // A static call that needs neither tree nor vehicle. Its fallback for unknown ids has the same
    // form as the tree's.
    QCOMPARE(VehicleCommandQueue::rawCommandName(400), QStringLiteral("MAV_CMD_COMPONENT_ARM_DISARM"));
    QCOMPARE(VehicleCommandQueue::rawCommandName(99999), QStringLiteral("MAV_CMD(99999)"));
}

QTEST_MAIN(tst_MissionCommandTree)
#include "tst_MissionCommandTree.moc"
