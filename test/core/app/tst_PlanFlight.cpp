// The operator's main job from end to end, through the view of the booted main window, one row per
// kind of vehicle (PX4 multirotor, PX4 VTOL, ArduPilot Copter, ArduPilot Plane, and a plan drawn
// offline before a vehicle comes): the plan is drawn with the mouse on the map and the tool strip
// (take-off, three waypoints, a survey, the landing the vehicle needs, a fence polygon, two rally
// points), uploaded to a scripted vehicle over UDP and compared with the vehicle's copy; the vehicle
// is armed and its mission started from the Fly view's guided actions, it flies the items and the
// Fly view follows its current item; the plan is read back into a cleared plan, saved to a .plan
// file and opened again, equal each time.

#include "AppSettings.h"
#include "GeoFenceController.h"
#include "KVXFencePolygon.h"
#include "MissionItem.h"
#include "PlanViewTestSupport.h"
#include "PlanWireFormat.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "TakeoffMissionItem.h"
#include "TestVehicleMissionFlight.h"
#include "VehicleTerrainAltitude.h"
#include "VisualMissionItem.h"

#include <QtCore/QTemporaryDir>

#include <cmath>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr uint64_t capabilities = 4 | 8192 | 16384 | 32768; // MISSION_INT, MAVLINK2, MISSION_FENCE, MISSION_RALLY
constexpr int firmwarePX4 = 12;
constexpr int classMultiRotor = 2;

// One item as it travels: command, frame, the four parameters, the position as the wire's integers.
// ArduPilot's takeoff climbs where the vehicle stands: the position it carries is not flown (the
// plan read back places it at the launch point, as a new takeoff is placed).
bool positionFlown(uint16_t command, bool arduPilot)
{
    return !(arduPilot && command == 22);
}

QString wireText(uint16_t command, uint8_t frame, const float* params, int32_t x, int32_t y, float z)
{
    QStringList values;
    for (int i = 0; i < 4; i++) {
        values << (std::isnan(params[i]) ? QStringLiteral("nan") : QString::number(double(params[i]), 'f', 3));
    }
    return QStringLiteral("%1/%2 (%3) %4 %5 %6")
        .arg(command)
        .arg(frame)
        .arg(values.join(QLatin1Char(',')))
        .arg(x)
        .arg(y)
        .arg(QString::number(double(z), 'f', 2));
}

QStringList vehicleCopy(const QList<TestVehicleMission::Item>& items, int first)
{
    QStringList texts;
    for (int i = first; i < items.count(); i++) {
        const TestVehicleMission::Item& item = items.at(i);
        const bool flown = positionFlown(item.command, first == 1);
        texts << wireText(item.command, item.frame, item.params, flown ? item.x : 0, flown ? item.y : 0, item.z);
    }
    return texts;
}

// The plan's mission as it is sent (the planned home first, which only ArduPilot keeps).
QStringList planCopy(MissionController* mission, int first, bool arduPilot)
{
    QObject parent;
    QList<MissionItem*> items;
    MissionController::_convertToMissionItems(mission->visualItems(), items, &parent);
    QStringList texts;
    for (int i = first; i < items.count(); i++) {
        const mavlink_mission_item_int_t wire = PlanWireFormat::toMissionItemInt(*items.at(i));
        const float params[4] = { wire.param1, wire.param2, wire.param3, wire.param4 };
        const bool flown = positionFlown(wire.command, arduPilot);
        texts << wireText(wire.command, wire.frame, params, flown ? wire.x : 0, flown ? wire.y : 0, wire.z);
    }
    return texts;
}

QList<QGeoCoordinate> fenceVertices(GeoFenceController* fence)
{
    QList<QGeoCoordinate> vertices;
    for (int i = 0; i < fence->polygons()->count(); i++) {
        for (const QVariant& vertex : fence->polygons()->objectAt<KVXFencePolygon*>(i)->path()) {
            vertices << vertex.value<QGeoCoordinate>();
        }
    }
    return vertices;
}

QList<QGeoCoordinate> rallyPoints(RallyPointController* rally)
{
    QList<QGeoCoordinate> points;
    for (int i = 0; i < rally->points()->count(); i++) {
        points << rally->points()->objectAt<RallyPoint*>(i)->coordinate();
    }
    return points;
}

double relativeLuminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool samePlaces(const QList<QGeoCoordinate>& a, const QList<QGeoCoordinate>& b)
{
    if (a.count() != b.count()) {
        return false;
    }
    for (int i = 0; i < a.count(); i++) {
        if (a.at(i).distanceTo(b.at(i)) > 0.05) {
            return false;
        }
    }
    return true;
}

QList<QGeoCoordinate> wirePlaces(const QList<TestVehicleMission::Item>& items)
{
    QList<QGeoCoordinate> places;
    for (const TestVehicleMission::Item& item : items) {
        places << QGeoCoordinate(item.x * 1e-7, item.y * 1e-7);
    }
    return places;
}

} // namespace

class tst_PlanFlight : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void planFlyAndReadBack_data();
    void planFlyAndReadBack();
    void toolStripReadable_data();
    void toolStripReadable();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    // A visible item of that class showing that text (a button, a tab).
    QQuickItem* labelled(const char* className, const QString& text) const;
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    bool clickAction(const QString& actionName);
    void clickMap(double fx, double fy)
    {
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(_app.window, fx, fy));
    }
    bool clickTab(const QString& text);
    // The guided action's tool in the Fly view's strip, then the slide to confirm.
    bool flyViewAction(const QString& title);
    void drawPlan(bool fixedWing, bool multiRotor);
    void placeTakeoff();
    VisualMissionItem* lastItem() const
    {
        return mission()->visualItems()->objectAt<VisualMissionItem*>(mission()->visualItems()->count() - 1);
    }

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_PlanFlight::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
}

void tst_PlanFlight::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanFlight::init()
{
    failOnUnexpectedWarnings();
}

void tst_PlanFlight::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    if (QQuickItem* const view = planView(_app.window); view && view->isVisible()) {
        master()->removeAll();
    }
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    FlyViewTest::closePopups(_app.window);
    master()->removeAll();
    master()->setDirty(false);
}

QQuickItem* tst_PlanFlight::labelled(const char* className, const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [className, &text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits(className) && object->property("text").toString() == text;
    }));
}

bool tst_PlanFlight::clickAction(const QString& actionName)
{
    QObject* const action = PlanViewTest::action(_app.window, actionName);
    auto* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [action](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->property("_action").value<QObject*>() == action;
    }));
    if (!action || !button || !action->property("enabled").toBool()) {
        return false;
    }
    click(button);
    return true;
}

bool tst_PlanFlight::clickTab(const QString& text)
{
    QQuickItem* const tab = labelled("QQuickTabButton", text);
    if (!tab || !tab->isEnabled()) {
        return false;
    }
    click(tab);
    return true;
}

bool tst_PlanFlight::flyViewAction(const QString& title)
{
    // The strip's buttons show the action's title; the strip lays itself out again as the vehicle's
    // state changes which actions it offers, so the click waits for a drawn frame and is given again
    // when no confirmation came of it.
    QObject* const guided = FlyViewTest::find(_app.window, QStringLiteral("guidedActionsController"));
    QQuickItem* handle = nullptr;
    QQuickItem* track = nullptr;
    auto confirmShown = [&] {
        handle = visibleItem(QStringLiteral("slideHandle"));
        track = visibleItem(QStringLiteral("guidedSlideToConfirm"));
        return handle && track && track->width() > handle->width() * 2
            && guided->property("pendingAction").toInt() != 0;
    };
    for (int attempt = 0; attempt < 5 && !confirmShown(); attempt++) {
        QQuickItem* button = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&title](QObject* object) {
                        auto* const item = qobject_cast<QQuickItem*>(object);
                        QObject* const action = object->property("_action").value<QObject*>();
                        return item && item->isVisible() && action && action->property("text").toString() == title
                            && action->property("visible").toBool();
                    }));
                    return button != nullptr;
                },
                10000)) {
            return false;
        }
        FlyViewTest::settle(_app.window);
        click(button);
        QTest::qWaitFor(confirmShown, 2000);
    }
    if (!confirmShown()) {
        return false;
    }
    // The slide, all the way, as a hand does it.
    const QPoint start = centreOf(handle);
    const QPoint end = start + QPoint(int(track->width() * 1.2), 0);
    auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), _app.window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(_app.window, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; step++) {
        send(QEvent::MouseMove, start + (end - start) * step / 10, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QObject* const confirm = FlyViewTest::find(_app.window, QStringLiteral("guidedActionConfirm"));
    return QTest::qWaitFor([confirm] { return !confirm->property("visible").toBool(); }, 5000);
}

void tst_PlanFlight::placeTakeoff()
{
    QVERIFY(clickAction(QStringLiteral("takeoffAction")));
    TakeoffMissionItem* takeoff = nullptr;
    QTRY_VERIFY((takeoff = mission()->takeoffMissionItem()));
    QTRY_VERIFY(visibleItem(QStringLiteral("takeoffLaunchClick")));
    clickMap(0.4, 0.65);
    if (takeoff->wizardMode()) {
        // A plane points its climb-out and says it is done.
        QQuickItem* done = nullptr;
        QTRY_VERIFY((done = visibleItem(QStringLiteral("takeoffWizardDone"))));
        click(done);
    }
    QTRY_VERIFY(!takeoff->wizardMode());
}

void tst_PlanFlight::drawPlan(bool fixedWing, bool multiRotor)
{
    // The file panel an empty plan opens would take the first click.
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 18.0);
    QVERIFY(clickTab(QStringLiteral("Mission")));

    placeTakeoff();
    const int takeoffs = mission()->visualItems()->count();
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.3, 0.35);
    clickMap(0.4, 0.25);
    clickMap(0.5, 0.3);
    QTRY_COMPARE(mission()->visualItems()->count(), takeoffs + 3);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));

    // The survey from the pattern panel, its area from the editor's "Basic" outline.
    QVERIFY(clickAction(QStringLiteral("patternAction")));
    QQuickItem* survey = nullptr;
    QTRY_VERIFY((survey = labelled("QQuickButton", QStringLiteral("Survey"))));
    click(survey);
    QTRY_COMPARE(mission()->visualItems()->count(), takeoffs + 4);
    QQuickItem* basic = nullptr;
    QTRY_VERIFY((basic = visibleItem(QStringLiteral("polygonBasic"))));
    click(basic);
    QTRY_VERIFY(lastItem()->property("lastSequenceNumber").toInt() > lastItem()->sequenceNumber() + 2);

    // The landing the vehicle needs: a multirotor returns, a plane or a VTOL lands on its pattern.
    QVERIFY(clickAction(QStringLiteral("landAction")));
    QTRY_COMPARE(mission()->visualItems()->count(), takeoffs + 5);
    if (!multiRotor) {
        QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
        clickMap(0.55, 0.62);
        QTRY_VERIFY(lastItem()->property("landingCoordSet").toBool());
        if (lastItem()->wizardMode()) {
            QQuickItem* done = nullptr;
            QTRY_VERIFY((done = visibleItem(QStringLiteral("landingWizardDone"))));
            click(done);
        }
        QTRY_VERIFY(!lastItem()->wizardMode());
        QCOMPARE(QString::fromLatin1(lastItem()->metaObject()->className()),
            fixedWing ? QStringLiteral("FixedWingLandingComplexItem") : QStringLiteral("VTOLLandingComplexItem"));
    }
    QTRY_COMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));

    // A fence polygon from the fence editor.
    QVERIFY2(clickTab(QStringLiteral("Fence")), "the Fence tab is not offered");
    QQuickItem* polygon = nullptr;
    QTRY_VERIFY((polygon = visibleItem(QStringLiteral("addFencePolygon"))));
    click(polygon);
    QTRY_COMPARE(master()->geoFenceController()->polygons()->count(), 1);

    // Two rally points, clicked on the map.
    QVERIFY2(clickTab(QStringLiteral("Rally")), "the Rally tab is not offered");
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.25, 0.6);
    clickMap(0.3, 0.8);
    QTRY_COMPARE(master()->rallyPointController()->points()->count(), 2);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QVERIFY(clickTab(QStringLiteral("Mission")));
    QVERIFY(master()->dirty());
}

void tst_PlanFlight::planFlyAndReadBack_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("offlineFirst");
    // The vehicle's mission mode (custom mode) and the mode it is armed in before the start.
    QTest::addColumn<uint>("missionMode");
    QTest::addColumn<uint>("groundMode");
    QTest::newRow("PX4 multirotor") << 12 << 2 << false << 0x04040000u << 0x00030000u;
    QTest::newRow("PX4 VTOL") << 12 << 22 << false << 0x04040000u << 0x00030000u;
    QTest::newRow("ArduPilot Copter") << 3 << 2 << false << 3u << 5u;
    QTest::newRow("ArduPilot Plane") << 3 << 1 << false << 10u << 0u;
    QTest::newRow("offline") << 12 << 2 << true << 0x04040000u << 0x00030000u;
}

void tst_PlanFlight::planFlyAndReadBack()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(bool, offlineFirst);
    QFETCH(uint, missionMode);
    QFETCH(uint, groundMode);
    const bool arduPilot = autopilot == 3;
    const bool fixedWing = mavType == 1;
    const bool multiRotor = mavType == 2;
    // ArduPilot keeps home as item 0 of the vehicle's list.
    const int vehicleFirst = arduPilot ? 1 : 0;

    _connection = std::make_unique<VehicleConnection>();
    TestVehicle& testVehicle = _connection->vehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    testVehicle.setVehicleType(uint8_t(mavType));
    testVehicle.setMode(1, groundMode);
    testVehicle.mission().setArduPilot(arduPilot);
    TestVehicleMissionFlight flight(testVehicle);
    flight.setMissionMode(missionMode);
    flight.setStepInterval(10);
    flight.setStepsPerItem(1);
    flight.setStart(origin);

    QTemporaryDir dir;
    auto connectVehicle = [&]() -> Vehicle* {
        Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan flight link"));
        if (vehicle) {
            // What its AUTOPILOT_VERSION would tell: missions, fences and rally points over MAVLink 2.
            vehicle->applyCapabilityBits(capabilities);
            _connection->sendPosition(origin.latitude(), origin.longitude(), 0);
        }
        return vehicle;
    };
    Vehicle* vehicle = nullptr;
    QVERIFY(showPlanView(_app.window));
    if (offlineFirst) {
        AppSettings* const settings = SettingsManager::instance()->appSettings();
        settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
        settings->offlineEditingVehicleClass()->setRawValue(classMultiRotor);
        QVERIFY(master()->offline());
    } else {
        QVERIFY((vehicle = connectVehicle()));
        QTRY_VERIFY(!master()->offline());
        QTRY_VERIFY(!master()->syncInProgress());
        // The plan is drawn for this vehicle's firmware and type.
        QTRY_COMPARE(master()->controllerVehicle()->apmFirmware(), arduPilot);
        QTRY_COMPARE(master()->controllerVehicle()->fixedWing(), fixedWing);
        QTRY_COMPARE(master()->controllerVehicle()->multiRotor(), multiRotor);
    }

    drawPlan(fixedWing, multiRotor);
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_flight_%1_drawn")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));

    if (offlineFirst) {
        // The vehicle comes to a plan not sent anywhere yet: the operator keeps it.
        QVERIFY((vehicle = connectVehicle()));
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed"))));
        click(visibleItem(QStringLiteral("planUsageKeep")));
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QVERIFY(!master()->offline());
        QVERIFY(master()->geoFenceController()->supported());
    }

    // ---- Upload ----
    const QStringList planned = planCopy(mission(), 1, arduPilot);
    const QList<QGeoCoordinate> plannedFence = fenceVertices(master()->geoFenceController());
    const QList<QGeoCoordinate> plannedRally = rallyPoints(master()->rallyPointController());
    QCOMPARE(plannedFence.count(), 4);
    QCOMPARE(mission()->sendToVehiclePreCheck(), MissionController::SendToVehiclePreCheckStateOk);
    // The tool bar lays itself out again as the vehicle's state arrives: the click waits for a drawn
    // frame and is given again when no transfer came of it.
    for (int attempt = 0; attempt < 5 && testVehicle.mission().uploadsCompleted(0) == 0 && !master()->syncInProgress();
         attempt++) {
        QQuickItem* upload = nullptr;
        QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
        FlyViewTest::settle(_app.window);
        click(upload);
        QTest::qWaitFor(
            [&] { return master()->syncInProgress() || testVehicle.mission().uploadsCompleted(0) > 0; }, 2000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(testVehicle.mission().uploadsCompleted(0) == 1
            && testVehicle.mission().uploadsCompleted(1) == 1 && testVehicle.mission().uploadsCompleted(2) == 1,
        30000);
    QTRY_VERIFY(!master()->syncInProgress());
    QVERIFY(!master()->dirty());
    QCOMPARE(vehicleCopy(testVehicle.mission().items(0), vehicleFirst), planned);
    // The fence as its vertices (5001 per vertex), the rally points at their places.
    for (const TestVehicleMission::Item& item : testVehicle.mission().items(1)) {
        QCOMPARE(item.command, uint16_t(5001));
        QCOMPARE(item.params[0], 4.0f);
    }
    QVERIFY(samePlaces(wirePlaces(testVehicle.mission().items(1)), plannedFence));
    QVERIFY(samePlaces(wirePlaces(testVehicle.mission().items(2)), plannedRally));

    // ---- Fly it from the Fly view ----
    QVERIFY(showFlyView(_app.window));
    FlyViewTest::closePopups(_app.window);
    auto* const flyPlan
        = qobject_cast<PlanMasterController*>(FlyViewTest::find(_app.window, QStringLiteral("flyViewPlanController")));
    QVERIFY(flyPlan);
    MissionController* const flown = flyPlan->missionController();
    // The vehicle's copy, item for item (patterns come back as their items).
    QTRY_COMPARE(planCopy(flown, 1, arduPilot), planned);
    QList<int> currentSeen;
    // Gone with this row, as the list it fills.
    QObject rowScope;
    connect(flown, &MissionController::currentMissionIndexChanged, &rowScope, [&currentSeen](int index) {
        if (index >= 0 && (currentSeen.isEmpty() || currentSeen.last() != index)) {
            currentSeen << index;
        }
    });
    if (!fixedWing || !arduPilot) {
        QVERIFY(flyViewAction(QStringLiteral("Arm")));
        QTRY_VERIFY(vehicle->armed());
    }
    // An ArduPilot plane starts armed by the start itself, in Auto.
    QVERIFY(flyViewAction(QStringLiteral("Start Mission")));
    QSignalSpy finished(&flight, &TestVehicleMissionFlight::flightFinished);
    QVERIFY(finished.wait(60000));
    const int flownCount = int(testVehicle.mission().items(0).count()) - vehicleFirst;
    QCOMPARE(flight.itemsReached().count(), flownCount);
    // The Fly view's current item went through the mission in order, to its end.
    QVERIFY(currentSeen.count() >= flownCount / 2);
    QVERIFY(std::is_sorted(currentSeen.cbegin(), currentSeen.cend()));
    QTRY_COMPARE(flown->currentMissionIndex(), flownCount);
    // A mission flown to its end is not offered for resuming.
    QObject* const guided = FlyViewTest::find(_app.window, QStringLiteral("guidedActionsController"));
    // (A landing ends the flight disarmed, where Resume Mission would be offered.)
    QTRY_VERIFY(multiRotor || !vehicle->armed());
    QVERIFY(!guided->property("showResumeMission").toBool());
    // The vehicle on the map is where the flight ended.
    QTRY_VERIFY(vehicle->coordinate().distanceTo(flight.position()) < 1);
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_flight_%1_flown")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));

    // ---- Download into a cleared plan ----
    QVERIFY(showPlanView(_app.window));
    master()->removeAll();
    master()->setDirty(false);
    QTRY_COMPARE(mission()->visualItems()->count(), 1);
    QCOMPARE(master()->geoFenceController()->polygons()->count(), 0);
    QQuickItem* download = nullptr;
    for (int attempt = 0; attempt < 5 && !download; attempt++) {
        FlyViewTest::settle(_app.window);
        QVERIFY(clickAction(QStringLiteral("fileAction")));
        QTest::qWaitFor([&] { return (download = visibleItem(QStringLiteral("downloadPlanButton"))); }, 2000);
    }
    QVERIFY(download);
    click(download);
    QTRY_VERIFY_WITH_TIMEOUT(master()->rallyPointController()->points()->count() == 2, 30000);
    QTRY_VERIFY(!master()->syncInProgress());
    QCOMPARE(planCopy(mission(), 1, arduPilot), planned);
    QVERIFY(samePlaces(fenceVertices(master()->geoFenceController()), plannedFence));
    QVERIFY(samePlaces(rallyPoints(master()->rallyPointController()), plannedRally));
    QVERIFY(!master()->dirty());

    // ---- Save, open again ----
    const QString file = dir.filePath(QStringLiteral("flown.plan"));
    QMetaObject::invokeMethod(planView(_app.window), "savePlanFile", Q_ARG(QVariant, file), Q_ARG(QVariant, false));
    QTRY_VERIFY(QFile::exists(file));
    master()->removeAll();
    QTRY_COMPARE(mission()->visualItems()->count(), 1);
    QVariant loaded;
    QMetaObject::invokeMethod(
        planView(_app.window), "loadPlanFile", Q_RETURN_ARG(QVariant, loaded), Q_ARG(QVariant, file));
    QVERIFY(loaded.toBool());
    QCOMPARE(planCopy(mission(), 1, arduPilot), planned);
    QVERIFY(samePlaces(fenceVertices(master()->geoFenceController()), plannedFence));
    QVERIFY(samePlaces(rallyPoints(master()->rallyPointController()), plannedRally));
    master()->setDirty(false);
}

void tst_PlanFlight::toolStripReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The tool strips' icons and texts stand out from the strip in both themes: the icons are drawn
// white, which the light theme's white strip would swallow.
void tst_PlanFlight::toolStripReadable()
{
    QFETCH(bool, dark);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(dark);
    QVERIFY(showPlanView(_app.window));
    FlyViewTest::closePopups(_app.window);
    QQuickItem* const strip = visibleItem(QStringLiteral("planToolStrip"));
    QVERIFY(strip);
    const QColor background = strip->property("color").value<QColor>();
    const QImage image = [this] {
        FlyViewTest::settle(_app.window);
        return _app.window->grabWindow();
    }();
    QVERIFY(!image.isNull());
    QVERIFY(FlyViewTest::shoot(
        _app.window, dark ? QStringLiteral("plan_toolstrip_dark") : QStringLiteral("plan_toolstrip_light")));
    const qreal scale = image.devicePixelRatio();
    int buttons = 0;
    FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const tint = qobject_cast<QQuickItem*>(object);
        if (!tint || object->objectName() != QLatin1String("toolStripIconTint") || !strip->isAncestorOf(tint)) {
            return false;
        }
        QObject* const action = tint->parentItem()->parentItem()->parentItem()->property("_action").value<QObject*>();
        if (!tint->parentItem()->isVisible() || !action || !action->property("enabled").toBool()
            || action->property("checked").toBool()) {
            return false;
        }
        buttons++;
        // Enough of the icon's pixels stand out from the strip to make its shape.
        const QRectF area = tint->mapRectToScene(QRectF(0, 0, tint->width(), tint->height()));
        int drawn = 0;
        int total = 0;
        for (int y = int(area.top() * scale); y < int(area.bottom() * scale); y++) {
            for (int x = int(area.left() * scale); x < int(area.right() * scale); x++) {
                total++;
                drawn += contrast(image.pixelColor(x, y), background) >= 3 ? 1 : 0;
            }
        }
        if (drawn < total / 20) {
            qWarning() << "tool strip icon not readable:" << action->property("text").toString() << drawn << total;
        }
        return false;
    });
    QVERIFY(buttons >= 3);
    // And the texts of the buttons one can press (a disabled one is greyed on purpose).
    FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        QObject* const action = item && item->parentItem() && item->parentItem()->parentItem()
            ? item->parentItem()->parentItem()->property("_action").value<QObject*>()
            : nullptr;
        if (item && item->isVisible() && object->inherits("QQuickText") && strip->isAncestorOf(item) && action
            && action->property("enabled").toBool() && !object->property("text").toString().isEmpty()) {
            const double ratio = contrast(object->property("color").value<QColor>(), background);
            if (ratio < 4.5) {
                qWarning() << "tool strip text not readable:" << object->property("text").toString() << ratio;
            }
        }
        return false;
    });
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(false);
}

QTEST_APPLESS_MAIN(tst_PlanFlight)
#include "tst_PlanFlight.moc"
