// A plan read from a scripted vehicle over UDP, as the plan view shows it in the booted main window:
// looking at every item's editor leaves it unchanged (no "Upload Required", no question when the
// active vehicle changes), its takeoff is complete, and the question about an edited plan waits for
// the Plan view instead of covering the Fly view. With a vehicle that knows its home the takeoff
// from the tool strip is complete at once and the waypoints follow it; a plan file for another
// firmware warns before it is uploaded; a deleted rally point leaves the plan to be sent again.

#include "AppSettings.h"
#include "PlanViewSettings.h"
#include "PlanViewTestSupport.h"
#include "RallyPointController.h"
#include "TakeoffMissionItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QTemporaryDir>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

using Items = QList<TestVehicleMission::Item>;
Q_DECLARE_METATYPE(Items)

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

TestVehicleMission::Item item(uint16_t command, const QGeoCoordinate& at, std::initializer_list<float> params = {},
    uint8_t frame = 3, float altitude = 30)
{
    TestVehicleMission::Item item = FlyViewTest::planItem(command, at);
    int i = 0;
    for (const float param : params) {
        item.params[i++] = param;
    }
    item.frame = frame;
    item.z = altitude;
    return item;
}

// DO_LAND_START, the final approach (a loiter down to its altitude, heading to the exit) and the
// landing: what a landing pattern sends.
Items landingPattern(uint16_t landCommand)
{
    const QGeoCoordinate approach = origin.atDistanceAndAzimuth(600, 90);
    const QGeoCoordinate landing = origin.atDistanceAndAzimuth(300, 90);
    TestVehicleMission::Item start;
    start.command = 189;
    start.frame = 2;
    return { start, item(31, approach, { 1, 75, 0, 1 }, 3, 40),
        item(landCommand, landing, { 0, 0, 0, landCommand == 85 ? NAN : 0.0f }, 3, 0) };
}

} // namespace

class tst_PlanViewVehiclePlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editorsLeavePlanUnchanged_data();
    void editorsLeavePlanUnchanged();
    void questionWaitsForPlanView();
    void takeoffAtVehicleHome();
    void fileForOtherVehicleWarnsBeforeUpload();
    void rallyPointDeletedNeedsUpload();
    void keptPlanTakesNewVehicleFirmware();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    bool clickAction(const QString& actionName);
    bool actionEnabled(const QString& actionName) const;
    void clickMap(double fx, double fy)
    {
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(_app.window, fx, fy));
    }
    void selectInList(int index) { QVERIFY(PlanViewTest::selectInList(_app.window, index)); }
    Vehicle* connectWithPlan(VehicleConnection& connection, const QString& name);

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_PlanViewVehiclePlan::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

void tst_PlanViewVehiclePlan::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanViewVehiclePlan::init()
{
    QVERIFY(beginPlanTest(_app.window));
}

void tst_PlanViewVehiclePlan::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    QVERIFY(showPlanView(_app.window));
    QVERIFY(endPlanTest(_app.window, _connection));
    SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->setRawValue(false);
}

bool tst_PlanViewVehiclePlan::actionEnabled(const QString& actionName) const
{
    QObject* const action = PlanViewTest::action(_app.window, actionName);
    return action && action->property("enabled").toBool();
}

bool tst_PlanViewVehiclePlan::clickAction(const QString& actionName)
{
    // The file panel an empty plan opens would take the click.
    FlyViewTest::closePopups(_app.window);
    (void)QTest::qWaitFor([this] { return !FlyViewTest::find(_app.window, QStringLiteral("planFilePanel")); }, 1000);
    QObject* const action = PlanViewTest::action(_app.window, actionName);
    auto* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [action](QObject* object) {
        return object->property("_action").value<QObject*>() == action && qobject_cast<QQuickItem*>(object);
    }));
    if (!action || !button || !button->isVisible() || !action->property("enabled").toBool()) {
        return false;
    }
    click(button);
    return true;
}

Vehicle* tst_PlanViewVehiclePlan::connectWithPlan(VehicleConnection& connection, const QString& name)
{
    Vehicle* const vehicle = connection.connect(name);
    if (!vehicle || !FlyViewTest::loadPlans(vehicle)) {
        return nullptr;
    }
    return vehicle;
}

void tst_PlanViewVehiclePlan::editorsLeavePlanUnchanged_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<Items>("items");
    QTest::addColumn<QString>("lastItemClass");

    const QGeoCoordinate roi = origin.atDistanceAndAzimuth(400, 45);
    const Items flight { item(22, origin, { 0, 0, 0, NAN }), item(16, origin.atDistanceAndAzimuth(200, 0)),
        item(201, roi, { 3 }), item(16, origin.atDistanceAndAzimuth(200, 90)) };
    // A plain landing carries its precision mode, a region of interest its mode: both are choices
    // of a drop-down list in their editors.
    QTest::newRow("PX4 multirotor: ROI, land")
        << 12 << 2 << (flight + Items { item(21, origin, { 0, 0, 0, NAN }, 3, 0) }) << "SimpleMissionItem";
    Items arduPilot { item(16, origin, {}, 0, 400) };
    arduPilot += flight;
    arduPilot << item(21, origin, { 0, 1, 0, 0 }, 3, 0);
    QTest::newRow("ArduPilot Copter: ROI, precision land") << 3 << 2 << arduPilot << "SimpleMissionItem";
    QTest::newRow("PX4 plane: ROI, landing pattern")
        << 12 << 1 << (flight + landingPattern(21)) << "FixedWingLandingComplexItem";
    Items vtol { item(84, origin, { 0, 0, 0, NAN }), item(16, origin.atDistanceAndAzimuth(300, 0)),
        item(201, roi, { 3 }) };
    QTest::newRow("PX4 VTOL: ROI, landing pattern")
        << 12 << 22 << (vtol + landingPattern(85)) << "VTOLLandingComplexItem";
}

void tst_PlanViewVehiclePlan::editorsLeavePlanUnchanged()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(Items, items);
    QFETCH(QString, lastItemClass);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(uint8_t(autopilot));
    _connection->vehicle.setVehicleType(uint8_t(mavType));
    _connection->vehicle.mission().setArduPilot(autopilot == 3);
    _connection->vehicle.mission().items() = items;
    Vehicle* const first = connectWithPlan(*_connection, QStringLiteral("Plan read link"));
    QVERIFY(first);
    QTRY_VERIFY(!master()->offline());
    QTRY_VERIFY(!master()->syncInProgress());
    QTRY_VERIFY(mission()->visualItems()->count() > 3);
    FlyViewTest::closePopups(_app.window);
    VisualMissionItem* const last
        = mission()->visualItems()->objectAt<VisualMissionItem*>(mission()->visualItems()->count() - 1);
    QCOMPARE(QString::fromLatin1(last->metaObject()->className()), lastItemClass);
    QVERIFY(!master()->dirty());

    // What the vehicle flies is complete: its takeoff asks for nothing.
    TakeoffMissionItem* const takeoff = mission()->takeoffMissionItem();
    QVERIFY(takeoff);
    QVERIFY(!takeoff->wizardMode());
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    QVERIFY(!visibleItem(QStringLiteral("notReadyMarker")));

    // Every editor shown in turn, as the operator looks through the plan.
    for (int i = 0; i < mission()->visualItems()->count(); i++) {
        selectInList(i);
        QVERIFY2(!master()->dirty(), qPrintable(QStringLiteral("changed by the editor of item %1").arg(i)));
    }
    QVERIFY(!visibleItem(QStringLiteral("notReadyMarker")));
    QCOMPARE(visibleItem(QStringLiteral("uploadButton"))->property("text").toString(), QStringLiteral("Upload"));

    // Another vehicle made active: the plan nobody edited just follows it.
    VehicleConnection second(2);
    Vehicle* const other = second.connect(QStringLiteral("Plan other link"));
    QVERIFY(other);
    MultiVehicleManager::instance()->setActiveVehicle(other);
    QTRY_COMPARE(master()->managerVehicle(), other);
    QTRY_COMPARE(mission()->visualItems()->count(), 1);
    QVERIFY(!openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed")));
    QVERIFY(!master()->dirty());
    second.disconnect();
}

// An edited plan's question is the Plan view's: asked when the operator comes back to it, never over
// the Fly view.
void tst_PlanViewVehiclePlan::questionWaitsForPlanView()
{
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.mission().items() = { FlyViewTest::planItem(16, origin.atDistanceAndAzimuth(100, 0)) };
    Vehicle* const first = connectWithPlan(*_connection, QStringLiteral("Plan edited link"));
    QVERIFY(first);
    QTRY_COMPARE(mission()->visualItems()->count(), 2);
    FlyViewTest::closePopups(_app.window);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(300, 90), 2, true);
    QVERIFY(master()->dirty());

    QVERIFY(showFlyView(_app.window));
    VehicleConnection second(2);
    Vehicle* const other = second.connect(QStringLiteral("Plan edited other link"));
    QVERIFY(other);
    MultiVehicleManager::instance()->setActiveVehicle(other);
    QTRY_COMPARE(master()->managerVehicle(), other);
    // The plan stays as it is until the operator answers, and nothing covers the Fly view meanwhile.
    QTest::qWait(0);
    QVERIFY(!openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed")));
    QCOMPARE(mission()->visualItems()->count(), 3);

    QVERIFY(showPlanView(_app.window));
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed"))));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_vehicle_changed_on_return")));
    click(visibleItem(QStringLiteral("planUsageLoad")));
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QTRY_COMPARE(mission()->visualItems()->count(), 1);
    // Asked once: the next visit has nothing to ask.
    QVERIFY(showFlyView(_app.window));
    QVERIFY(showPlanView(_app.window));
    QTest::qWait(0);
    QVERIFY(!openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed")));
    second.disconnect();
}

// A multirotor that has reported its home: the takeoff from the tool strip stands there, complete,
// and the waypoints follow it with no wizard on the way. Before a takeoff the Waypoint tool waits,
// unless the plan view's settings say no takeoff is needed.
void tst_PlanViewVehiclePlan::takeoffAtVehicleHome()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan home link"));
    QVERIFY(vehicle);
    _connection->fly(origin.latitude(), origin.longitude());
    QTRY_VERIFY(vehicle->homePosition().isValid());
    QTRY_VERIFY(!master()->offline());
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);

    QVERIFY(!actionEnabled(QStringLiteral("waypointAction")));
    SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->setRawValue(true);
    QTRY_VERIFY(actionEnabled(QStringLiteral("waypointAction")));
    SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->setRawValue(false);
    QTRY_VERIFY(!actionEnabled(QStringLiteral("waypointAction")));

    QVERIFY(clickAction(QStringLiteral("takeoffAction")));
    TakeoffMissionItem* takeoff = nullptr;
    QTRY_VERIFY((takeoff = mission()->takeoffMissionItem()));
    QVERIFY(!takeoff->wizardMode());
    QVERIFY(!visibleItem(QStringLiteral("takeoffLaunchClick")));
    QVERIFY(takeoff->coordinate().distanceTo(vehicle->homePosition()) < 1);
    QTRY_VERIFY(visibleItem(QStringLiteral("itemAltitude")));
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));

    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.3, 0.35);
    clickMap(0.6, 0.3);
    QTRY_COMPARE(mission()->visualItems()->count(), 4);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    QVERIFY(!visibleItem(QStringLiteral("notReadyMarker")));
}

// A plan file made for an ArduPilot plane, opened while a PX4 multirotor is connected: the upload
// first warns that the plan is for another firmware or vehicle, and sends only when the operator
// says so.
void tst_PlanViewVehiclePlan::fileForOtherVehicleWarnsBeforeUpload()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Plan file link")));
    QTRY_VERIFY(!master()->offline());
    FlyViewTest::closePopups(_app.window);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plane.plan"));
    {
        const QGeoCoordinate waypoint = origin.atDistanceAndAzimuth(300, 0);
        const QJsonObject item { { "type", "SimpleItem" }, { "autoContinue", true }, { "command", 16 },
            { "doJumpId", 1 }, { "frame", 3 },
            { "params", QJsonArray { 0, 0, 0, 0, waypoint.latitude(), waypoint.longitude(), 50 } } };
        const QJsonObject plan { { "fileType", "Plan" }, { "version", 1 }, { "groundStation", "Korvane" },
            { "mission",
                QJsonObject { { "version", 2 }, { "firmwareType", 3 }, { "vehicleType", 1 }, { "cruiseSpeed", 15 },
                    { "hoverSpeed", 5 },
                    { "plannedHomePosition", QJsonArray { origin.latitude(), origin.longitude(), 400 } },
                    { "items", QJsonArray { item } } } },
            { "geoFence", QJsonObject { { "version", 2 }, { "polygons", QJsonArray() }, { "circles", QJsonArray() } } },
            { "rallyPoints", QJsonObject { { "version", 2 }, { "points", QJsonArray() } } } };
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(plan).toJson());
    }
    QVariant loaded;
    QMetaObject::invokeMethod(
        planView(_app.window), "loadPlanFile", Q_RETURN_ARG(QVariant, loaded), Q_ARG(QVariant, path));
    QVERIFY(loaded.toBool());
    QVERIFY(master()->controllerVehicle()->apmFirmware());
    QVERIFY(master()->controllerVehicle()->fixedWing());
    FlyViewTest::closePopups(_app.window);

    // The tool bar lays itself out again as the vehicle's state arrives: the click waits for a drawn
    // frame and is given again when no question came of it.
    QObject* dialog = nullptr;
    for (int attempt = 0; attempt < 5 && !dialog; attempt++) {
        QQuickItem* upload = nullptr;
        QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
        FlyViewTest::settle(_app.window);
        click(upload);
        (void)QTest::qWaitFor([&] { return (dialog = openDialog(_app.window, QStringLiteral("Plan Upload"))); }, 2000);
    }
    QVERIFY(dialog);
    QVERIFY2(dialogText(dialog).startsWith(QStringLiteral("This Plan was created for a different firmware or vehicle "
                                                          "type than the firmware/vehicle type of vehicle you are "
                                                          "uploading to. ")),
        qPrintable(dialogText(dialog)));
    QVERIFY(dialogText(dialog).endsWith(QStringLiteral("Click 'Ok' to upload the Plan anyway.")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_upload_mismatch")));
    QCOMPARE(_connection->vehicle.mission().uploadsCompleted(0), 0);
    auto* const ok = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickAbstractButton")
            && object->property("text").toString() == QLatin1String("OK");
    }));
    QVERIFY(ok);
    click(ok);
    QTRY_COMPARE_WITH_TIMEOUT(_connection->vehicle.mission().uploadsCompleted(0), 1, 10000);
    QCOMPARE(_connection->vehicle.mission().items(0).count(), 1);
}

// Deleting a rally point the vehicle holds leaves the plan to be sent again, as moving one does.
void tst_PlanViewVehiclePlan::rallyPointDeletedNeedsUpload()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan rally link"));
    QVERIFY(vehicle);
    // What its AUTOPILOT_VERSION would tell: missions, fences and rally points over MAVLink 2.
    vehicle->applyCapabilityBits(4 | 8192 | 16384 | 32768);
    QTRY_VERIFY(!master()->offline());
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
    auto* const rallyTab = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickTabButton")
            && object->property("text").toString() == QLatin1String("Rally");
    }));
    QVERIFY(rallyTab && rallyTab->isEnabled());
    click(rallyTab);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.3, 0.4);
    clickMap(0.6, 0.6);
    RallyPointController* const rally = master()->rallyPointController();
    QTRY_COMPARE(rally->points()->count(), 2);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QQuickItem* upload = nullptr;
    QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
    QCOMPARE(upload->property("text").toString(), QStringLiteral("Upload Required"));
    TestVehicleMission& vehicleMission = _connection->vehicle.mission();
    for (int attempt = 0; attempt < 5 && vehicleMission.uploadsCompleted(0) == 0 && !master()->syncInProgress();
         attempt++) {
        QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
        FlyViewTest::settle(_app.window);
        click(upload);
        (void)QTest::qWaitFor(
            [&] { return master()->syncInProgress() || vehicleMission.uploadsCompleted(0) > 0; }, 2000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(vehicleMission.uploadsCompleted(2), 1, 10000);
    QTRY_VERIFY(!master()->syncInProgress());
    QVERIFY(!master()->dirty());
    QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
    QCOMPARE(upload->property("text").toString(), QStringLiteral("Upload"));

    QQuickItem* remove = nullptr;
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("deleteRallyPoint"))));
    click(remove);
    QTRY_COMPARE(rally->points()->count(), 1);
    QVERIFY(master()->dirty());
    QTRY_COMPARE(
        visibleItem(QStringLiteral("uploadButton"))->property("text").toString(), QStringLiteral("Upload Required"));
    auto* const missionTab = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickTabButton")
            && object->property("text").toString() == QLatin1String("Mission");
    }));
    QVERIFY(missionTab);
    click(missionTab);
}

// A plan made offline for a PX4 multirotor and kept when an ArduPilot plane connects is the plane's
// from then on: its upload asks nothing about another firmware, the saved file names ArduPilot, and
// the settings page says that the offline vehicle follows the last connected one.
void tst_PlanViewVehiclePlan::keptPlanTakesNewVehicleFirmware()
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(12);
    settings->offlineEditingVehicleClass()->setRawValue(2);
    QTRY_VERIFY(master()->controllerVehicle()->px4Firmware());
    FlyViewTest::closePopups(_app.window);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 0), 1, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(300, 90), 2, true);
    QVERIFY(master()->dirty());

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(3);
    _connection->vehicle.setVehicleType(1);
    _connection->vehicle.mission().setArduPilot(true);
    QVERIFY(_connection->connect(QStringLiteral("Plan firmware link")));
    QTRY_VERIFY(!master()->offline());
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed"))));
    QQuickItem* keep = nullptr;
    QTRY_VERIFY((keep = visibleItem(QStringLiteral("planUsageKeep"))));
    FlyViewTest::settle(_app.window);
    click(keep);
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QCOMPARE(mission()->visualItems()->count(), 3);
    QTRY_VERIFY(master()->controllerVehicle()->apmFirmware());
    QVERIFY(master()->controllerVehicle()->fixedWing());

    // The upload goes without a word about another firmware.
    FlyViewTest::closePopups(_app.window);
    QQuickItem* upload = nullptr;
    QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
    FlyViewTest::settle(_app.window);
    click(upload);
    QTRY_COMPARE_WITH_TIMEOUT(_connection->vehicle.mission().uploadsCompleted(0), 1, 10000);
    QVERIFY(!openDialog(_app.window, QStringLiteral("Plan Upload")));
    // ArduPilot's mission starts with the home position.
    QCOMPARE(_connection->vehicle.mission().items(0).count(), 3);

    // The saved plan is an ArduPilot plane's.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.plan"));
    master()->saveToFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject missionObject = QJsonDocument::fromJson(file.readAll()).object().value("mission").toObject();
    QCOMPARE(missionObject.value("firmwareType").toInt(), 3);
    QCOMPARE(missionObject.value("vehicleType").toInt(), 1);

    // Where the operator chose the offline vehicle, the page says it follows the connected ones.
    QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("Plan View")));
    QQuickItem* group = nullptr;
    QTRY_VERIFY((group = visibleItem(QStringLiteral("offlineVehicleSettings"))));
    QVERIFY(group->property("headingDescription").toString().contains(QLatin1String("last connected vehicle")));
    const auto shownText = [group](const QString& text) {
        const QList<QQuickItem*> items = group->findChildren<QQuickItem*>();
        return std::any_of(items.cbegin(), items.cend(),
            [&text](QQuickItem* item) { return item->isVisible() && item->property("text").toString() == text; });
    };
    QVERIFY(shownText(group->property("headingDescription").toString()));
    QQuickItem* const firmware = visibleItem(QStringLiteral("offlineFirmwareSetting"));
    QVERIFY(firmware);
    const QList<QQuickItem*> boxes = firmware->findChildren<QQuickItem*>();
    QVERIFY(std::any_of(boxes.cbegin(), boxes.cend(), [](QQuickItem* box) {
        return box->inherits("QQuickComboBox") && box->property("displayText").toString() == QLatin1String("ArduPilot");
    }));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("settings_offline_vehicle_follows")));
    settings->offlineEditingFirmwareClass()->setRawValue(12);
    settings->offlineEditingVehicleClass()->setRawValue(2);
}

QTEST_APPLESS_MAIN(tst_PlanViewVehiclePlan)
#include "tst_PlanViewVehiclePlan.moc"
