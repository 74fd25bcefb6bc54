// The plan view in the booted main window, against scripted vehicles over UDP and offline: it loads
// with every kind of item drawn for a fixed wing, a multirotor, a VTOL and a rover without a QML
// warning; it opens its file panel on an empty plan; ROI turns into "Cancel ROI"; Upload and KML
// refuse incomplete, terrain-waiting and home-only plans with their texts; the preset dialog checks
// names as they are typed and saves them trimmed; the tool bar shows the mission statistics; a plan
// file that fails to load leaves the plan as it was.

#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "FlightPathSegment.h"
#include "GeoFenceController.h"
#include "KVXDeviceInfo.h"
#include "PlanToolBarStatistics.h"
#include "PlanViewTestSupport.h"
#include "RallyPointController.h"
#include "SimpleMissionItem.h"
#include "TransectStyleComplexItem.h"
#include "VehicleTerrainAltitude.h"
#include "Viewer3DSettings.h"
#include "VisualMissionItem.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

// bootPlanApp gets this point together with the tile server, and the tests place their items by
// distance and azimuth from it, so moving it moves all those items with it.
const QGeoCoordinate origin(47.3977, 8.5456);

// MAV_TYPE numbers from MAVLink. The scripted vehicle takes them as its type, and vehicleClassOf
// turns them into the class used by the offline setting and the checks.
constexpr uint8_t mavTypeFixedWing = 1;
constexpr uint8_t mavTypeQuadrotor = 2;
constexpr uint8_t mavTypeGroundRover = 10;
constexpr uint8_t mavTypeVtolQuadrotor = 20;

// Gives the class number that the offline editing setting takes and that vehicleClass() must
// report for the type. A type without a case of its own falls back to multirotor: 13 gives 2, just
// as 2 does.
int vehicleClassOf(uint8_t mavType)
{
    switch (mavType) {
    case mavTypeFixedWing:
        return 1;
    case mavTypeGroundRover:
        return 10;
    case mavTypeVtolQuadrotor:
        return 20;
    default:
        return 2;
    }
}

} // namespace

// One booted application serves all the tests, so window, controllers and settings carry over from
// one to the next. A test starts on the plan view with an empty plan and no vehicle because init()
// shows the view and cleanup() removes the rest. A test that changes more than that, such as
// stored presets, the 3D setting or the internet provider, has to put it back itself.
class tst_PlanView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the first two once around the whole run, and init() and cleanup() around each
    // test and each data row, even when the test fails.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadsWithEveryItem_data();
    void loadsWithEveryItem();
    void emptyPlanOpensFilePanel();
    void roiTurnsIntoCancel();
    void uploadRefusals_data();
    void uploadRefusals();
    void homeOnlyPlanHasNoKml();
    void presetDialog();
    void toolBarStatistics();
    void badPlanFileLeavesPlan();
    void planViewClosesThe3DView();
    void offlineNoticeOverTheMap();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    // An invalid argument, the default, means that the function is called without parameters.
    QVariant call(const char* function, const QVariant& argument = QVariant());
    // Offline, as the setting names it; or with a vehicle of that type connected.
    Vehicle* useVehicle(uint8_t mavType, bool online);
    // Takes the item's visual on the map to the end of its set-up (area, landing point).
    void placeEveryItem();
    void closeDialogs() { FlyViewTest::closePopups(_app.window); }

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    // Set only while a test uses a connected vehicle; it owns the scripted vehicle, so resetting
    // it ends the link.
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_PlanView::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

void tst_PlanView::cleanupTestCase()
{
    // The link goes first, while the application that holds its vehicle is still running.
    _connection.reset();
    _app.shutDown();
}

void tst_PlanView::init()
{
    // Comes before the view is shown, so that warnings raised while the view loads count as well.
    failOnUnexpectedWarnings();
    QVERIFY(showPlanView(_app.window));
}

void tst_PlanView::cleanup()
{
    // The order matters: popups are closed before the plan under them is emptied, and the vehicle
    // goes only after that. The wait keeps a vehicle that is still leaving from reaching the next
    // test, and the second closeDialogs() takes down what these steps themselves brought up.
    closeDialogs();
    master()->removeAll();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    closeDialogs();
}

QVariant tst_PlanView::call(const char* function, const QVariant& argument)
{
    QVariant result;
    // invokeMethod matches the number of arguments, and QML functions take and return QVariant, so
    // a call without an argument needs a branch of its own.
    if (argument.isValid()) {
        QMetaObject::invokeMethod(
            planView(_app.window), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    } else {
        QMetaObject::invokeMethod(planView(_app.window), function, Q_RETURN_ARG(QVariant, result));
    }
    return result;
}

Vehicle* tst_PlanView::useVehicle(uint8_t mavType, bool online)
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    // Both settings are written for a connected vehicle too. They stay set after the test, so a
    // test that depends on the vehicle class must call this first and not count on what an earlier
    // one left.
    settings->offlineEditingFirmwareClass()->setRawValue(12);
    settings->offlineEditingVehicleClass()->setRawValue(vehicleClassOf(mavType));
    if (!online) {
        // The controller's own vehicle; the caller must not delete it.
        return master()->controllerVehicle();
    }
    _connection = std::make_unique<VehicleConnection>();
    // The type is set before connecting, so that the application sees the right kind of vehicle
    // from the start.
    _connection->vehicle.setVehicleType(mavType);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan view link"));
    // Having a vehicle is not enough: the plan controller leaves its offline state on its own, so
    // that is awaited as well, for up to 3 seconds. A null result means that either step failed.
    if (!vehicle || !QTest::qWaitFor([this] { return !master()->offline(); }, 3000)) {
        return nullptr;
    }
    // Connecting can put up popups, which would cover the plan view or be taken for the dialog a
    // test waits for.
    closeDialogs();
    return vehicle;
}

void tst_PlanView::placeEveryItem()
{
    const QGeoCoordinate centre = origin;
    // The home item is already in the list, so on an empty plan this is 1. The inserts below read
    // the count afresh and so append in order, from takeoff to landing.
    const int next = mission()->visualItems()->count();
    // Goes straight to the controller, so a rover gets a takeoff item too, although its takeoff
    // action is hidden.
    mission()->insertTakeoffItem(centre.atDistanceAndAzimuth(20, 0), next, true);
    mission()->insertSimpleMissionItem(centre.atDistanceAndAzimuth(150, 45), mission()->visualItems()->count(), true);
    mission()->insertROIMissionItem(centre.atDistanceAndAzimuth(150, 90), mission()->visualItems()->count(), true);
    mission()->insertCancelROIMissionItem(mission()->visualItems()->count(), true);
    // The names come from the controller, so the loop covers whichever patterns it offers for the
    // current vehicle.
    for (const QString& name : mission()->complexMissionItemNames()) {
        mission()->insertComplexMissionItem(name, centre, mission()->visualItems()->count(), true);
        // The visual gives the new pattern its starting area, as the operator's "Basic" does.
        QTest::qWait(0);
        for (QObject* button : _app.window->contentItem()->findChildren<QObject*>(QStringLiteral("polygonBasic"))) {
            // The search runs over the whole window and can also find buttons of patterns placed
            // earlier; only a visible one is still waiting for its area.
            if (button->property("visible").toBool()) {
                QMetaObject::invokeMethod(button, "clicked");
            }
        }
    }
    mission()->insertLandItem(centre.atDistanceAndAzimuth(60, 180), mission()->visualItems()->count(), true);
    GeoFenceController* const fence = master()->geoFenceController();
    // The two points are opposite corners, north-west and south-east. At 400 m from the centre
    // each, the diagonal is 800 m and a side about 566 m.
    fence->addInclusionPolygon(centre.atDistanceAndAzimuth(400, 315), centre.atDistanceAndAzimuth(400, 135));
    fence->addInclusionCircle(centre.atDistanceAndAzimuth(300, 315), centre.atDistanceAndAzimuth(300, 135));
    fence->setBreachReturnPoint(centre.atDistanceAndAzimuth(100, 270));
    // One rally point and one circle are added here, and loadsWithEveryItem() counts on exactly
    // one marker for each.
    master()->rallyPointController()->addPoint(centre.atDistanceAndAzimuth(200, 200));
}

void tst_PlanView::loadsWithEveryItem_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("creators");
    QTest::addColumn<QString>("landText");
    // Four vehicle types, each offline and online, make eight rows. The creator count and the text
    // of the land action depend on the type only, so both states share the expected values.
    for (const bool online : { false, true }) {
        const char* const where = online ? "online" : "offline";
        // The cast is needed because QtTest wants the exact type of the column, and a uint8_t is
        // not an int.
        QTest::addRow("fixed wing %s", where) << int(mavTypeFixedWing) << online << 3 << "Land";
        QTest::addRow("multirotor %s", where) << int(mavTypeQuadrotor) << online << 4 << "Return";
        QTest::addRow("VTOL %s", where) << int(mavTypeVtolQuadrotor) << online << 4 << "Land";
        QTest::addRow("rover %s", where) << int(mavTypeGroundRover) << online << 4 << "Land";
    }
}

void tst_PlanView::loadsWithEveryItem()
{
    QFETCH(int, mavType);
    QFETCH(bool, online);
    QFETCH(int, creators);
    QFETCH(QString, landText);
    Vehicle* const vehicle = useVehicle(uint8_t(mavType), online);
    QVERIFY(vehicle);
    // Retried because the class reaches the controller's vehicle with some delay after the setting
    // or the connection.
    QTRY_COMPARE(master()->controllerVehicle()->vehicleClass(), vehicleClassOf(uint8_t(mavType)));
    QTRY_COMPARE(master()->planCreators()->count(), creators);
    QCOMPARE(action(_app.window, QStringLiteral("landAction"))->property("text").toString(), landText);
    QCOMPARE(action(_app.window, QStringLiteral("takeoffAction"))->property("visible").toBool(),
        mavType != mavTypeGroundRover);

    placeEveryItem();
    // Every item has its map visual and its editor frame; the layers draw their shapes.
    const int items = mission()->visualItems()->count();
    // Home, takeoff, waypoint, ROI, cancel and landing make 6, so 8 asks for at least two
    // patterns. It is a lower bound because the number of patterns comes from the controller.
    QVERIFY(items >= 8);
    QTRY_VERIFY(!mapItems(_app.window, QStringLiteral("planItemMarker")).isEmpty());
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("transectEntryMarker")).size() >= 1, true);
    QCOMPARE(mapItems(_app.window, QStringLiteral("rallyPointMarker")).size(), 1);
    QCOMPARE(mapItems(_app.window, QStringLiteral("fenceCircle")).size(), 1);
    QVERIFY(!mapItems(_app.window, QStringLiteral("planPolygonArea")).isEmpty());
    // The flight path: one leg on the map for each segment the controller has.
    auto drawnLegs = [this] {
        int legs = 0;
        QmlObjectListModel* const segments = mission()->simpleFlightPathSegments();
        for (int i = 0; i < segments->count(); i++) {
            auto* const segment = segments->objectAt<FlightPathSegment*>(i);
            legs += segment->coordinate1().isValid() && segment->coordinate2().isValid() ? 1 : 0;
        }
        return legs;
    };
    // Only the multirotor has to reach at least one leg; for the other types the condition holds
    // at once and the comparison below decides. That comparison recounts the legs on each retry,
    // so segments that are still changing do no harm.
    QTRY_VERIFY(drawnLegs() > 0 || mavType != mavTypeQuadrotor);
    QTRY_COMPARE(qobject_cast<QQuickItem*>(find(QStringLiteral("planMissionLine")))->property("segmentCount").toInt(),
        drawnLegs());
    auto* const list = qobject_cast<QQuickItem*>(find(QStringLiteral("missionItemList")));
    QVERIFY(list);
    // The list has a row for each visual item, the home item included.
    QCOMPARE(list->property("count").toInt(), items);
    // Each item's editor once, the current one in its frame.
    for (int i = 0; i < items; i++) {
        // Selects by sequence number and not by list index, because a pattern can take up several
        // numbers, after which the two drift apart.
        mission()->setCurrentPlanViewSeqNum(
            mission()->visualItems()->objectAt<VisualMissionItem*>(i)->sequenceNumber(), true);
        // Status 1 is Ready in Qt Quick's Loader. Waiting for it on each item makes the editor
        // really load, so that its warnings fall within this test.
        QTRY_VERIFY(FlyViewTest::findIf(_app.window, [](QObject* object) {
            return object->objectName() == QLatin1String("itemEditorLoader") && object->property("status").toInt() == 1;
        }));
    }
    // The other layers: the fence and rally editors.
    auto* const tabs = find(QStringLiteral("planLayerTabs"));
    QVERIFY(tabs);
    // The layer property is the tab index plus one: tab 1 gives 2, tab 2 gives 3, tab 0 gives 1.
    // Tab 0 comes last so that the window, which the later tests share, ends on its first tab.
    for (int layer : { 1, 2, 0 }) {
        tabs->setProperty("currentIndex", layer);
        QTRY_COMPARE(planView(_app.window)->property("editingLayer").toInt(), layer + 1);
    }
    Q_UNUSED(vehicle)
}

void tst_PlanView::emptyPlanOpensFilePanel()
{
    // init() has already shown the plan view, and the panel opens on entering it, so the test has
    // to leave and come back with an empty plan.
    QVERIFY(showFlyView(_app.window));
    master()->removeAll();
    QVERIFY(showPlanView(_app.window));
    QTRY_VERIFY(find(QStringLiteral("planFilePanel")));
    auto* const panel = qobject_cast<QQuickItem*>(find(QStringLiteral("planFilePanel")));
    QTRY_VERIFY(panel->isVisible());
    // A plan with items opens none.
    closeDialogs();
    // The old panel must be gone first, or the last check would find it and take it for a new one.
    QTRY_VERIFY(!find(QStringLiteral("planFilePanel")));
    QVERIFY(showFlyView(_app.window));
    // Index 1 is the place right after the home item.
    mission()->insertSimpleMissionItem(origin, 1, true);
    QVERIFY(showPlanView(_app.window));
    // One pass of the event loop gives a panel that opens with a delay the chance to appear before
    // its absence is checked.
    QTest::qWait(0);
    QVERIFY(!find(QStringLiteral("planFilePanel")));
}

void tst_PlanView::roiTurnsIntoCancel()
{
    useVehicle(mavTypeQuadrotor, false);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, true);
    QObject* const roi = action(_app.window, QStringLiteral("roiAction"));
    QVERIFY(roi);
    QCOMPARE(roi->property("text").toString(), QStringLiteral("ROI"));
    // Armed, a click on the map places the region of interest and disarms it.
    roi->setProperty("checked", true);
    // Invoking the signal only runs its handlers and toggles nothing, which is why the checked
    // state is set by hand before it.
    QMetaObject::invokeMethod(roi, "triggered", Q_ARG(QObject*, nullptr));
    QVERIFY(planView(_app.window)->property("addROIOnClick").toBool());
    auto* const map = FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap"));
    // Fractions of the size keep the point on the map at any window size. The mouse event needs
    // window coordinates, hence the mapping to the scene.
    const QPointF point = map->mapToScene(QPointF(map->width() * 0.6, map->height() * 0.4));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
    QTRY_VERIFY(mission()->property("isROIActive").toBool());
    QVERIFY(!planView(_app.window)->property("addROIOnClick").toBool());
    QCOMPARE(roi->property("text").toString(), QStringLiteral("Cancel ROI"));
    // The action is a plain button now, since cancelling takes effect at once and has no armed
    // state to show.
    QVERIFY(!roi->property("checkable").toBool());
    // While it is active the action ends it with a cancel item instead of arming a click.
    const int count = mission()->visualItems()->count();
    QMetaObject::invokeMethod(roi, "triggered", Q_ARG(QObject*, nullptr));
    // The region of interest stays in the plan and the cancel is an item after it: home, waypoint
    // and ROI make 3, then 4.
    QCOMPARE(mission()->visualItems()->count(), count + 1);
    QTRY_VERIFY(!mission()->property("isROIActive").toBool());
    QCOMPARE(roi->property("text").toString(), QStringLiteral("ROI"));
    QVERIFY(!planView(_app.window)->property("addROIOnClick").toBool());
}

void tst_PlanView::uploadRefusals_data()
{
    QTest::addColumn<bool>("terrain");
    QTest::addColumn<QString>("text");
    QTest::newRow("incomplete") << false << "Plan has incomplete items. Complete all items and Upload again.";
    QTest::newRow("terrain") << true << "Plan is waiting on terrain data from server for correct altitude values.";
}

void tst_PlanView::uploadRefusals()
{
    QFETCH(bool, terrain);
    QFETCH(QString, text);
    // Needs a connected vehicle, as the test also asks the scripted one whether an upload reached
    // it.
    Vehicle* const vehicle = useVehicle(mavTypeQuadrotor, true);
    QVERIFY(vehicle);
    auto* const survey = qobject_cast<TransectStyleComplexItem*>(
        mission()->insertComplexMissionItem(mission()->surveyComplexItemName(), origin, 1, true));
    QVERIFY(survey);
    if (terrain) {
        // An area, flown above the terrain, whose heights have not come yet.
        survey->setPathHeightQueryDelay(60000);
        // Three corners, 100 m north, east and south, are the fewest that enclose an area. The
        // query delay is raised before the area exists, so that no heights arrive while the state
        // is checked.
        survey->surveyAreaPolygon()->appendVertices({ QVariant::fromValue(origin.atDistanceAndAzimuth(100, 0)),
            QVariant::fromValue(origin.atDistanceAndAzimuth(100, 90)),
            QVariant::fromValue(origin.atDistanceAndAzimuth(100, 180)) });
        survey->cameraCalc()->setDistanceMode(3);
        QTRY_COMPARE(master()->readyForSaveState(), int(VisualMissionItem::NotReadyForSaveTerrain));
    } else {
        // A survey fresh from the controller has no area yet, which is enough to make the plan
        // incomplete.
        QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::NotReadyForSaveData));
    }
    call("upload");
    QObject* dialog = nullptr;
    // The assignment inside the condition keeps the dialog that was found for the text check; the
    // extra parentheses mark it as intended.
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Unable to Upload"))));
    QCOMPARE(dialogText(dialog), text);
    // The refusal comes before any transfer: the vehicle has completed no upload and the
    // controller is not syncing.
    QCOMPARE(_connection->vehicle.mission().uploadsCompleted(0), 0);
    QVERIFY(!master()->syncInProgress());
    // Save As is refused the same way.
    closeDialogs();
    call("savePlanAs");
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Unable to Save"))));
}

void tst_PlanView::homeOnlyPlanHasNoKml()
{
    // The one item is home, which remains after the removeAll() in cleanup().
    QCOMPARE(mission()->visualItems()->count(), 1);
    call("saveKml");
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("KML"))));
    QCOMPARE(dialogText(dialog), QStringLiteral("You need at least one item to create a KML."));
    // The file dialog exists all along, so what shows the refusal is that it stays hidden.
    QVERIFY(!FlyViewTest::find(_app.window, QStringLiteral("planFileDialog"))->property("visible").toBool());
}

void tst_PlanView::presetDialog()
{
    useVehicle(mavTypeQuadrotor, false);
    // Presets live in the application's settings and outlast a run. One left behind would break
    // the check below that the list is empty.
    QSettings().remove(QStringLiteral("Survey/_presets"));
    auto* const survey = qobject_cast<ComplexMissionItem*>(
        mission()->insertComplexMissionItem(mission()->surveyComplexItemName(), origin, 1, true));
    QVERIFY(survey);
    QObject* dialog = nullptr;
    // The dialog is searched for only after the insert, and with retries, as it comes with the
    // survey's editor.
    QTRY_VERIFY((dialog = find(QStringLiteral("presetSaveDialog"))));
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QObject* const field = find(QStringLiteral("presetNameField"));
    QObject* const error = find(QStringLiteral("presetNameError"));
    QObject* const save = find(QStringLiteral("presetSaveButton"));
    QVERIFY(field && error && save);
    // An empty error means that the name is accepted and the save button enabled.
    struct Case {
        QString name;
        QString error;
    };
    // Three spaces count as blank because the name is judged trimmed, while the spaces around
    // "Hills" are no error for the same reason.
    const QList<Case> cases { { QString(), QStringLiteral("Preset name cannot be blank.") },
        { QStringLiteral("   "), QStringLiteral("Preset name cannot be blank.") },
        { QStringLiteral("hills/north"), QStringLiteral("Preset name cannot include the \"/\" character.") },
        { QStringLiteral(" Hills "), QString() } };
    for (const Case& c : cases) {
        field->setProperty("text", c.name);
        QTRY_COMPARE(error->property("text").toString(), c.error);
        QCOMPARE(save->property("enabled").toBool(), c.error.isEmpty());
    }
    // A refused name keeps the dialog open and saves nothing.
    field->setProperty("text", QStringLiteral("a/b"));
    QVariant saved;
    // Calls the dialog's save directly and so goes past the disabled button: save has to refuse
    // the name itself.
    QMetaObject::invokeMethod(dialog, "save", Q_RETURN_ARG(QVariant, saved));
    QVERIFY(!saved.toBool());
    QVERIFY(dialog->property("opened").toBool());
    QVERIFY(survey->presetNames().isEmpty());
    // A tab is trimmed like the spaces, so the stored name is the bare "Hills".
    field->setProperty("text", QStringLiteral("  Hills\t"));
    QMetaObject::invokeMethod(dialog, "save", Q_RETURN_ARG(QVariant, saved));
    QVERIFY(saved.toBool());
    QCOMPARE(survey->presetNames(), QStringList { QStringLiteral("Hills") });
    QTRY_VERIFY(!dialog->property("opened").toBool());
    // Takes the preset out of the stored settings again.
    survey->deletePreset(QStringLiteral("Hills"));
}

void tst_PlanView::toolBarStatistics()
{
    useVehicle(mavTypeVtolQuadrotor, false);
    // Looks the label up on each call, so a retried comparison reads its current text.
    auto text = [this](const char* name) { return find(QString::fromLatin1(name))->property("text").toString(); };
    // Nothing planned: no time, and the home item has no leg.
    QCOMPARE(text("statMissionTime"), QStringLiteral("00:00:00"));
    // A dash text stands for "no value", unlike the mission time above, where zero is a real
    // total.
    QCOMPARE(text("statAltDiff"), QStringLiteral("-.-"));
    QCOMPARE(text("statGradient"), QStringLiteral("-.-"));
    // A VTOL takes off straight up: gradient 0 whatever its leg.
    auto* const takeoff
        = qobject_cast<SimpleMissionItem*>(mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(50, 0), 1, true));
    QVERIFY(takeoff);
    // In MAVLink, 84 is the VTOL takeoff command, so this confirms that the vehicle class decided
    // which takeoff was inserted.
    QCOMPARE(takeoff->command(), 84);
    QTRY_COMPARE(text("statGradient"), QStringLiteral("0 deg"));
    auto* const waypoint = mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(1000, 90), 2, true);
    QVERIFY(waypoint);
    QTRY_VERIFY(text("statMissionTime") != QStringLiteral("00:00:00"));
    QVERIFY(text("statMissionDistance").endsWith(QStringLiteral(" m")));
    // The expected texts come from the tool bar's own formatting functions, fed with the
    // waypoint's values. The test thus checks that the bar shows the item inserted last, without
    // fixing the numbers.
    QTRY_COMPARE(text("statDistance"), PlanToolBarStatistics::horizontalDistanceText(waypoint->distance(), 1));
    QCOMPARE(text("statAzimuth"), PlanToolBarStatistics::angleText(waypoint->azimuth()));
    QCOMPARE(text("statGradient"),
        PlanToolBarStatistics::gradientText(
            waypoint->altDifference(), waypoint->distance(), qobject_cast<SimpleMissionItem*>(waypoint)->command()));
}

void tst_PlanView::badPlanFileLeavesPlan()
{
    useVehicle(mavTypeQuadrotor, false);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 0), 2, true);
    // Clears the mark left by the inserts; otherwise the check at the end could not tell whether
    // the failed load had set it.
    master()->setDirty(false);
    const int count = mission()->visualItems()->count();
    // QTemporaryFile replaces the X's and keeps the ending, so the loader gets a .plan file. The
    // file is deleted when the object goes out of scope, after the load.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("XXXXXX.plan")));
    QVERIFY(file.open());
    // The JSON stops where the value of "mission" should follow, so it cannot be parsed. Closing
    // the file writes it out before the loader opens it.
    file.write("{ \"fileType\": \"Plan\", \"version\": 1, \"mission\": ");
    file.close();
    QVERIFY(!call("loadPlanFile", file.fileName()).toBool());
    // The loader's message is shown; the plan, its numbers and its state are untouched.
    QTRY_VERIFY(FlyViewTest::findIf(_app.window, [](QObject* object) {
        // Takes any open dialog that has a text, since the wording is not part of this test. The
        // class is matched by name, which needs no private Qt header.
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && !object->property("text").toString().isEmpty();
    }));
    QCOMPARE(mission()->visualItems()->count(), count);
    QVERIFY(!master()->dirty());
    // The plan was never saved, so its file name is still empty; the name of the rejected file
    // must not be taken over.
    QCOMPARE(master()->currentPlanFile(), QString());
}

// The 3D view is never left open behind the plan view.
void tst_PlanView::planViewClosesThe3DView()
{
    Fact* const enabled = SettingsManager::instance()->viewer3DSettings()->enabled();
    // The setting outlives the test, so its value is kept here and written back at the end.
    const QVariant before = enabled->rawValue();
    enabled->setRawValue(true);
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QObject* const viewer = find(QStringLiteral("viewer3D"));
    QVERIFY(viewer);
    QVERIFY(QMetaObject::invokeMethod(viewer, "open"));
    QVERIFY(viewer->property("isOpen").toBool());
    QVERIFY(showPlanView(_app.window));
    QVERIFY(!viewer->property("isOpen").toBool());
    // Back on the Fly view the 2D map shows.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    // Closing is lasting: coming back to the Fly view does not reopen the viewer.
    QVERIFY(!viewer->property("isOpen").toBool());
    QVERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"))->isEnabled());
    enabled->setRawValue(before);
    QVERIFY(showPlanView(_app.window));
}

void tst_PlanView::offlineNoticeOverTheMap()
{
    QQuickItem* const map = FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap"));
    QVERIFY(map);
    // Searched for under the plan view only, so that a notice of the same name on another map is
    // not picked up.
    auto* const notice = planView(_app.window)->findChild<QQuickItem*>(QStringLiteral("mapOfflineNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    const QGeoCoordinate before = map->property("center").value<QGeoCoordinate>();
    // The provider is global and the map is shared with the other tests. The guard puts both back
    // on every way out, including the early return of a failed check.
    const auto restore = qScopeGuard([map, before] {
        KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
        map->setProperty("center", QVariant::fromValue(before));
    });
    // Somewhere no tile was fetched, without a network: the map says why it stays grey.
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    // The provider is switched off before the map moves, so the tile requests for the new place
    // already find no network.
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(-12.0464, -77.0428)));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
    // Both rectangles are brought into scene coordinates, the only ones in which items with
    // different parents can be compared. The notice has to lie wholly inside the window and clear
    // of the right panel.
    const QRectF shown = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
    QQuickItem* const panel = FlyViewTest::findItem(_app.window, QStringLiteral("planRightPanel"));
    QVERIFY(panel);
    QVERIFY(!shown.intersects(panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()))));
    QVERIFY(QRectF(0, 0, _app.window->width(), _app.window->height()).contains(shown));
    // The picture is saved only when the variable names a directory; in an ordinary run this is
    // skipped.
    const QByteArray directory = qgetenv("KVX_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        _app.window->grabWindow().save(QDir(QString::fromLocal8Bit(directory)).filePath(QStringLiteral("plan-offline.png")));
    }
    // Back online, the next tile fetched ends it.
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    // Moves on to another place so that the map has to fetch tiles again, since it is a fetched
    // tile that takes the notice away.
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(35.68, 139.76)));
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);
}

// This macro creates no application object, which leaves that to the boot in initTestCase().
QTEST_APPLESS_MAIN(tst_PlanView)
#include "tst_PlanView.moc"
