// The plan view's editors and prompts as the operator uses them, with the mouse on the tool strip,
// the map and the item panel of the booted main window, offline and against scripted vehicles over
// UDP: altitude modes of simple items and of the plan, the takeoff's launch wizard, the fixed-wing
// and VTOL landing editors with their map drawing, the transfer overlay in both themes, the save and
// open dialogs, the wheel over the item list, the vehicle-change prompt, the clear that fails, the
// map's opening place and the offline vehicle settings. With KVX_SCREENSHOT_DIR set the editors are
// saved at 1920x1080 and 1280x800.

#include "AppSettings.h"
#include "FixedWingLandingComplexItem.h"
#include "LandingComplexItem.h"
#include "MissionItem.h"
#include "PlanViewSupport.h"
#include "PlanViewTestSupport.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "VTOLLandingComplexItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtMath>
#include <QtGui/QColor>

#include <cmath>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

// The tests take their offsets with atDistanceAndAzimuth() from this point, and offline() centres
// the map on it, so a click at a given fraction of the map falls near it.
const QGeoCoordinate origin(47.3977, 8.5456);

// These are the raw numbers that offline() writes into the settings for the offline vehicle. They
// have to equal the values the settings know, because setRawValue() gets them as plain integers.
constexpr int firmwarePX4 = 12;
constexpr int firmwareArduPilot = 3;
constexpr int classFixedWing = 1;
constexpr int classMultiRotor = 2;
constexpr int classVTOL = 20;

// The luminance that the web accessibility contrast formula uses, from 0 for black to 1 for white.
// Each sRGB channel is made linear before the weights, which add up to 1, are applied. A mid grey
// of 0.5 gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.21, and not 0.5.
double relativeLuminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// True for a simple item with MAVLink command 16, the navigation waypoint. A null pointer, a
// complex item or a simple item with another command gives false, so it can be polled with
// lastItem() until the click on the map has added its waypoint.
bool isWaypoint(QObject* item)
{
    auto* const simple = qobject_cast<SimpleMissionItem*>(item);
    return simple && simple->command() == 16;
}

// The order of the two colours doesn't matter, as the lighter one is always put on top of the
// fraction. The result runs from 1 for equal luminance to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). The 0.05 also keeps the divisor above zero for black.
double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// One application is booted for the whole run and every test works in its window. Qt Test calls
// init() and cleanup() around each data row, so whatever a test changes in the settings, the
// window or the vehicle link must be put back there or by the test itself. The slots ending in
// _data supply the rows for the slot of the same name.
class tst_PlanViewEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void altitudeModes_data();
    void altitudeModes();
    void takeoffWizard_data();
    void takeoffWizard();
    void fixedWingPlanCompletesAndSaves();
    void fixedWingLanding();
    void fixedWingLandingFromVehicle();
    void vtolLanding();
    void landingMarkersOverPath_data();
    void landingMarkersOverPath();
    void vtolTakeoffTransitionHeading();
    void syncOverlay_data();
    void syncOverlay();
    void openDialogStartsInMissions_data();
    void openDialogStartsInMissions();
    void wheelOverItemListKeepsMap();
    void vehicleChangePrompt();
    void mapOpensAtPlanOrGroundStation();
    void offlineVehicleSettings();
    void speedSectionSent_data();
    void speedSectionSent();
    void editorScreens_data();
    void editorScreens();

private:
    // Looked up from the window at each call, so no test holds on to a controller from an earlier
    // one.
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    // Gives null when no such item is shown. The tests use it both ways: polled with QTRY_VERIFY
    // until something appears, and negated to prove that something is hidden.
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    QQuickItem* choice(const QString& text) const { return dropDownEntry(_app.window, text); }
    bool openDropDown(QQuickItem* combo) { return PlanViewTest::openDropDown(_app.window, combo); }
    // The index is a row of the item list, where 0 is the mission start, and not a sequence
    // number.
    void selectInList(int index) { QVERIFY(PlanViewTest::selectInList(_app.window, index)); }
    // Picks the firmware and vehicle class the offline plan is made for and puts the map in a
    // known place. Call it before placing items.
    void offline(int firmware, int vehicleClass);
    // A mouse click on a visible item of the window, or on the tool strip's button of an action.
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    bool clickAction(const QString& actionName) { return PlanViewTest::clickToolStripAction(_app.window, actionName); }
    // A click on the plan map at that fraction of its size; the coordinate under the click.
    QGeoCoordinate clickMap(double fx, double fy);
    // Turns fractions of the map's size into a point of the window, the one that clickMap()
    // presses for the same fractions.
    QPoint mapPoint(double fx, double fy) const { return PlanViewTest::mapPoint(_app.window, fx, fy); }
    // The takeoff from the tool strip, given its launch point with a click (and "Done" for a plane).
    TakeoffMissionItem* placeTakeoff() { return PlanViewTest::placeTakeoff(_app.window); }
    // Both points are in window coordinates, as is the point given to wheel().
    void drag(const QPoint& from, const QPoint& to);
    void wheel(const QPoint& at, int delta);
    // The item added last, as the tool strip's actions put theirs at the end in these tests. An
    // empty plan still holds the mission start, so the index doesn't fall below zero; a caller
    // that waits for a new item must check its kind as well.
    VisualMissionItem* lastItem() const
    {
        return mission()->visualItems()->objectAt<VisualMissionItem*>(mission()->visualItems()->count() - 1);
    }

    FlyViewTest::App _app;
    // Serves the map and the terrain heights offline. A test can replace its height function to
    // shape the ground under the plan.
    PlanTileServer _tiles;
    // Null in the offline tests. A test keeps its vehicle here and not in a local variable, so
    // that cleanup() can still take the link down when a failed check has ended the test early.
    std::unique_ptr<VehicleConnection> _connection;
};

// If the boot fails here, Qt Test runs none of the tests, so the others may take the window for
// granted.
void tst_PlanViewEditing::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

// The link goes first, while the application it is connected to is still running.
void tst_PlanViewEditing::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

// When this check fails, Qt Test skips the test function for that row and goes on with the next
// one.
void tst_PlanViewEditing::init()
{
    QVERIFY(beginPlanTest(_app.window));
}

// Runs after a failed row too. It restores what tests change: the altitude mode of the plan (1 is
// relative), the light theme and the window size, which editorScreens() changes and on which the
// places of the clicks depend.
void tst_PlanViewEditing::cleanup()
{
    QVERIFY(endPlanTest(_app.window, _connection));
    mission()->setGlobalAltitudeMode(1);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(false);
    _app.window->resize(1280, 800);
}

// The settings are changed before the map is placed, so the centre and zoom set here are the ones
// the test starts from. With the same centre and zoom each time, the fractions passed to
// clickMap() mean the same distances from the origin in every test at the same window size.
void tst_PlanViewEditing::offline(int firmware, int vehicleClass)
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmware);
    settings->offlineEditingVehicleClass()->setRawValue(vehicleClass);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
}

// Asks the map which coordinate lies under the point, then clicks there. For a map of 1000 x 800,
// the fractions 0.5 and 0.35 mean the local point (500, 280). The coordinate stays invalid if the
// map can't be asked, and a distance check against it then fails.
QGeoCoordinate tst_PlanViewEditing::clickMap(double fx, double fy)
{
    const QPointF local(map()->width() * fx, map()->height() * fy);
    QGeoCoordinate coordinate;
    // Read before the click, since handling the click may change what the map shows.
    QMetaObject::invokeMethod(map(), "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, coordinate), Q_ARG(QPointF, local));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(fx, fy));
    return coordinate;
}

// Moves in eight steps rather than one jump, so that the item under the mouse first sees the
// press, then a movement growing past the drag threshold, and finally the release at the end
// point.
void tst_PlanViewEditing::drag(const QPoint& from, const QPoint& to)
{
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, from);
    // Multiplying before dividing makes the last step land exactly on the end point. For a drag of
    // (60, 30) the first step is (7.5, 3.75), rounded to (8, 4), and step 8 gives (60, 30) again.
    for (int step = 1; step <= 8; step++) {
        QTest::mouseMove(_app.window, from + (to - from) * step / 8);
    }
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, to);
}

// A delta of 120 is one notch of a common mouse wheel. Positive turns it away from the user, which
// scrolls up or zooms in; negative scrolls down.
void tst_PlanViewEditing::wheel(const QPoint& at, int delta)
{
    const QPointF global = _app.window->mapToGlobal(QPointF(at));
    // The pixel delta is left empty and there is no scroll phase, so the event looks like a
    // notched wheel and not like a touchpad gesture.
    QWheelEvent event(
        QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent and not posted, so the window has handled the event by the time wheel() returns.
    QCoreApplication::sendEvent(_app.window, &event);
}

// ---- Simple items: the item's and the plan's altitude mode, the notes and the NaN boxes ----

void tst_PlanViewEditing::altitudeModes_data()
{
    QTest::addColumn<int>("firmware");
    // Whether the waypoint's dialog should offer mode 4, the terrain frame. The test compares it
    // with what is shown, so the PX4 row proves that the choice is missing there.
    QTest::addColumn<bool>("terrainFrame");
    QTest::newRow("PX4") << firmwarePX4 << false;
    QTest::newRow("ArduPilot") << firmwareArduPilot << true;
}

// Follows one waypoint through the modes: relative for the plan at first, then mixed so that the
// item chooses for itself, then one mode for the whole plan. In the numbers used here 0 is mixed,
// 1 relative, 3 calculated above the terrain and 4 the terrain frame.
void tst_PlanViewEditing::altitudeModes()
{
    QFETCH(int, firmware);
    QFETCH(bool, terrainFrame);
    offline(firmware, classMultiRotor);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.5, 0.35);
    QTRY_VERIFY(isWaypoint(lastItem()));
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(lastItem());
    // The action stays switched on after a waypoint is placed, and each later click on the map
    // would add another. A second press of the button ends that.
    QVERIFY(clickAction(QStringLiteral("waypointAction"))); // off again
    QTRY_VERIFY(waypoint->isCurrentItem());
    // The plan's mode is relative: no choice on the item, no mode beside "Altitude".
    QVERIFY(!visibleItem(QStringLiteral("altitudeModeButton")));
    QVERIFY(!visibleItem(QStringLiteral("altitudeModeLabel")));
    QQuickItem* const field = visibleItem(QStringLiteral("itemAltitude"));
    QVERIFY(field);
    // An altitude field can be visible and still too narrow to read, so its width is checked
    // separately.
    QVERIFY2(field->width() >= 60, "the altitude field is squeezed");

    // The plan's mode, in the mission start's editor: "Mixed Modes" lets each item choose.
    selectInList(0);
    QQuickItem* combo = nullptr;
    QTRY_VERIFY((combo = visibleItem(QStringLiteral("globalAltitudeMode"))));
    QVERIFY(openDropDown(combo));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_global_mode_open")));
    // The entries of the drop-down come into being as it opens, so the entry is polled for and not
    // looked up once.
    QQuickItem* mixed = nullptr;
    QTRY_VERIFY((mixed = choice(QStringLiteral("Mixed Modes"))));
    click(mixed);
    QTRY_COMPARE(mission()->globalAltitudeMode(), 0);

    // The waypoint's own choice ("Select Altitude Mode"): never mixed, the terrain frame only where
    // the firmware flies it.
    mission()->setCurrentPlanViewSeqNum(waypoint->sequenceNumber(), true);
    QQuickItem* button = nullptr;
    QTRY_VERIFY((button = visibleItem(QStringLiteral("altitudeModeButton"))));
    click(button);
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Select Altitude Mode"))));
    // Waiting for one choice that must be there shows that the dialog has been filled. Only then
    // does the missing choice 0 on the next line mean something.
    QTRY_VERIFY(visibleItem(QStringLiteral("altitudeModeChoice3")));
    QVERIFY(!visibleItem(QStringLiteral("altitudeModeChoice0")));
    QVERIFY(visibleItem(QStringLiteral("altitudeModeChoice1")));
    // A visible choice 4 counts as true and null as false, so one line covers both rows.
    QCOMPARE(visibleItem(QStringLiteral("altitudeModeChoice4")) != nullptr, terrainFrame);
    click(visibleItem(QStringLiteral("altitudeModeChoice3")));
    QTRY_COMPARE(waypoint->altitudeMode(), 3);
    // Gone, not only closing: a dialog on its way out still takes the presses.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Above the terrain (100 m here): the altitude sent is told, and goes out in the global frame.
    QQuickItem* sent = nullptr;
    QTRY_VERIFY((sent = visibleItem(QStringLiteral("amslAltSent"))));
    // The waypoint's 50 m above the ground plus the 100 m of terrain give 150 m above sea level.
    // It is polled because the terrain height arrives some time after the mode is set.
    QTRY_COMPARE(waypoint->amslAltAboveTerrain()->rawValue().toDouble(), 150.0);
    // The expected text is built from the value's own string and unit, so it holds whatever unit
    // the application shows.
    QTRY_COMPARE(sent->property("text").toString(),
        QStringLiteral("Actual AMSL alt sent: %1 %2")
            .arg(waypoint->amslAltAboveTerrain()->cookedValueString(), waypoint->amslAltAboveTerrain()->cookedUnits()));
    // MAVLink frame 0 is the global frame with altitudes above mean sea level. The vehicle gets
    // the finished sum and needs no terrain data of its own.
    QCOMPARE(waypoint->missionItem().frame(), 0);
    if (terrainFrame) {
        click(visibleItem(QStringLiteral("altitudeModeButton")));
        QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Select Altitude Mode"))));
        QTRY_VERIFY(visibleItem(QStringLiteral("altitudeModeChoice4")));
        click(visibleItem(QStringLiteral("altitudeModeChoice4")));
        // MAVLink frame 10 carries a height above the terrain, which the vehicle resolves itself.
        // No altitude above sea level is sent any more, so the line that tells it has to go.
        QTRY_COMPARE(waypoint->missionItem().frame(), 10);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(!visibleItem(QStringLiteral("amslAltSent")));
    }

    // A plan-wide mode holds for every item, and the item names it instead of offering a choice.
    selectInList(0);
    QTRY_VERIFY((combo = visibleItem(QStringLiteral("globalAltitudeMode"))));
    QVERIFY(openDropDown(combo));
    QQuickItem* calc = nullptr;
    QTRY_VERIFY((calc = choice(QStringLiteral("Calc Above Terrain"))));
    click(calc);
    QTRY_COMPARE(mission()->globalAltitudeMode(), 3);
    // In the ArduPilot row the waypoint had just been set to the terrain frame, so this also shows
    // that the plan's mode replaces a choice made on the item.
    QCOMPARE(waypoint->altitudeMode(), 3);
    QCOMPARE(mission()->takeoffMissionItem()->altitudeMode(), 3);
    mission()->setCurrentPlanViewSeqNum(waypoint->sequenceNumber(), true);
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = visibleItem(QStringLiteral("altitudeModeLabel"))));
    QCOMPARE(label->property("text").toString(), QStringLiteral("(Calc Above Terrain)"));
    QVERIFY(!visibleItem(QStringLiteral("altitudeModeButton")));

    // The yaw the vehicle may keep (PX4's waypoint): ticked gives it a value, cleared leaves it to the
    // vehicle.
    if (firmware == firmwarePX4) {
        QQuickItem* yaw = nullptr;
        QTRY_VERIFY((yaw = visibleItem(QStringLiteral("nanFactCheck"))));
        // Scrolled into view with the wheel over the list.
        QQuickItem* const list = visibleItem(QStringLiteral("missionItemList"));
        // Turns the wheel one notch at a time until the box is at least 20 pixels above the lower
        // edge of the window. Thirty notches are the limit, so a list that doesn't scroll ends the
        // loop and fails at the check below instead of hanging. Events are processed after each
        // notch so that the next look at the position sees the list moved.
        for (int i = 0; i < 30 && centreOf(yaw).y() > _app.window->height() - 20; i++) {
            wheel(list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint(), -120);
            QCoreApplication::processEvents();
        }
        QVERIFY(centreOf(yaw).y() < _app.window->height() - 20);
        // The yaw is parameter 4 of the waypoint, and NaN means that the vehicle decides. The test
        // doesn't assume how the box starts: the first click must turn NaN into a number or the
        // reverse, and the second must turn it back.
        const double before = waypoint->missionItem().param4();
        click(yaw);
        QTRY_COMPARE(std::isnan(waypoint->missionItem().param4()), !std::isnan(before));
        click(yaw);
        QTRY_COMPARE(std::isnan(waypoint->missionItem().param4()), std::isnan(before));
    }

    // The raw editor's warning, and the note of a landing's altitude.
    waypoint->setRawEdit(true);
    QTRY_COMPARE(visibleItem(QStringLiteral("commandDescription"))->property("text").toString(),
        QStringLiteral("Provides advanced access to all commands/parameters. Be very careful!"));
    waypoint->setRawEdit(false);
    QVERIFY(!visibleItem(QStringLiteral("landAltitudeNote")));
    // Command 21 is MAVLink's landing. Changing the command of the same item shows that the note
    // follows the command and not the way the item was made.
    waypoint->setCommand(21);
    QTRY_VERIFY(visibleItem(QStringLiteral("landAltitudeNote")));
    mission()->setGlobalAltitudeMode(1);
}

// ---- Takeoff: the launch wizard on the map ----

void tst_PlanViewEditing::takeoffWizard_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("clickText");
    // Left empty where the click on the map finishes the wizard. takeoffWizard() takes its branch
    // from this.
    QTest::addColumn<QString>("moveText");
    // The takeoff point's distance north of the launch point (0: the same point).
    QTest::addColumn<double>("climbOut");
    // The climb-out is the ground covered while climbing 50 m at 30 degrees: 50 / tan(30°) = 50 /
    // 0.577, about 86.6 m.
    QTest::newRow("fixed wing") << classFixedWing << "Click in map to set planned Launch location."
                                << "Move 'T' Takeoff to the climbout location. " << 50 / std::tan(M_PI / 6);
    QTest::newRow("multirotor") << classMultiRotor << "Click in map to set planned Takeoff location." << QString()
                                << 0.0;
    QTest::newRow("VTOL") << classVTOL << "Click in map to set planned Launch location." << QString() << 300.0;
}

// Presses the tool strip's action itself and doesn't use placeTakeoff(), because that helper goes
// through the very steps checked here. The wizard must hide the item's fields and keep the plan
// from being saved until it is finished.
void tst_PlanViewEditing::takeoffWizard()
{
    QFETCH(int, vehicleClass);
    QFETCH(QString, clickText);
    QFETCH(QString, moveText);
    QFETCH(double, climbOut);
    offline(firmwarePX4, vehicleClass);
    QVERIFY(clickAction(QStringLiteral("takeoffAction")));
    TakeoffMissionItem* const takeoff = mission()->takeoffMissionItem();
    QVERIFY(takeoff);
    QVERIFY(takeoff->wizardMode());
    QQuickItem* text = nullptr;
    QTRY_VERIFY((text = visibleItem(QStringLiteral("takeoffWizardText"))));
    QCOMPARE(text->property("text").toString(), clickText);
    QVERIFY(!visibleItem(QStringLiteral("itemAltitude")));
    // A takeoff without a launch point makes the whole plan unfit to save. The state is compared
    // as a plain integer, because the controller's value and the item's enumeration are taken from
    // different classes.
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::NotReadyForSaveData));

    const QGeoCoordinate clicked = clickMap(0.4, 0.6);
    QTRY_VERIFY(takeoff->launchCoordinate().isValid());
    // The mouse can only hit whole pixels while the coordinate was computed from exact fractions,
    // so the two are compared by distance and not for equality.
    QVERIFY(takeoff->launchCoordinate().distanceTo(clicked) < 1);
    QVERIFY(takeoff->coordinate().isValid());
    // One check for all three rows: the absolute difference also works for the multirotor, where
    // the takeoff must lie on the launch point and the distance is 0.
    QVERIFY(std::abs(takeoff->launchCoordinate().distanceTo(takeoff->coordinate()) - climbOut) < 0.5);
    if (moveText.isEmpty()) {
        // Done with the click.
        QTRY_VERIFY(!takeoff->wizardMode());
    } else {
        // A plane still points its climb-out, then says it is done.
        QTRY_COMPARE(text->property("text").toString(), moveText);
        // The launch point is set by now, but a plane's wizard must stay open until the button is
        // pressed, since the operator may still want to move the takeoff point.
        QVERIFY(visibleItem(QStringLiteral("takeoffWizardDone")));
        QVERIFY(takeoff->wizardMode());
        click(visibleItem(QStringLiteral("takeoffWizardDone")));
        QTRY_VERIFY(!takeoff->wizardMode());
    }
    QTRY_VERIFY(visibleItem(QStringLiteral("itemAltitude")));
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    // The map takes clicks for the plan again.
    QVERIFY(!visibleItem(QStringLiteral("takeoffLaunchClick")));
}

// The VTOL takeoff's choice of heading for the transition: shown, all offered, and the one chosen
// is what the item carries to the vehicle.
void tst_PlanViewEditing::vtolTakeoffTransitionHeading()
{
    offline(firmwarePX4, classVTOL);
    TakeoffMissionItem* const takeoff = placeTakeoff();
    QVERIFY(takeoff);
    // Command 84 is MAVLink's VTOL takeoff. Its parameter 2, checked below, holds the transition
    // heading.
    QCOMPARE(int(takeoff->command()), 84);
    QQuickItem* box = nullptr;
    QTRY_VERIFY((box = visibleItem(QStringLiteral("comboboxFact_Transition Heading"))));
    QTRY_COMPARE(box->property("displayText").toString(), QStringLiteral("Default"));
    QCOMPARE(box->property("count").toInt(), 5);

    // The order matters: the place of a text in this list is the number sent as parameter 2, so
    // "Specified" at index 3 must give 3.0.
    const QStringList choices { QStringLiteral("Default"), QStringLiteral("Next waypoint"), QStringLiteral("Takeoff"),
        QStringLiteral("Specified"), QStringLiteral("Any") };
    // Starts away from the 0 that the box shows at first and never repeats a value, so each pass
    // has to change something: 0 to 3, 1, 4 and back to 0. "Takeoff", number 2, is only checked as
    // being offered.
    for (const int chosen : { 3, 1, 4, 0 }) {
        // Picking an entry closes the list, so it's opened again for each pass, and all the
        // entries are looked for while it is open.
        QVERIFY(openDropDown(box));
        for (const QString& text : choices) {
            QVERIFY2(choice(text), qPrintable(text));
        }
        click(choice(choices[chosen]));
        QTRY_COMPARE(takeoff->missionItem().param2(), double(chosen));
        QTRY_COMPARE(box->property("displayText").toString(), choices[chosen]);
    }
}

// A fixed-wing plan made with the tool strip and the map only: takeoff, a waypoint, the landing;
// it is complete, and the save dialog takes a name at once and writes the file.
void tst_PlanViewEditing::fixedWingPlanCompletesAndSaves()
{
    offline(firmwarePX4, classFixedWing);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    clickMap(0.55, 0.3);
    QTRY_VERIFY(isWaypoint(lastItem()));
    // Switches off adding waypoints, so that the next click on the map places the landing and
    // nothing else.
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QVERIFY(clickAction(QStringLiteral("landAction")));
    // The landing item exists as soon as its action is pressed, but has no place yet. The map then
    // offers a click area for it, which must be there before clicking.
    auto* const landing = qobject_cast<FixedWingLandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
    clickMap(0.6, 0.7);
    QTRY_VERIFY(landing->landingCoordSet());
    QQuickItem* done = nullptr;
    QTRY_VERIFY((done = visibleItem(QStringLiteral("landingWizardDone"))));
    click(done);
    // Ready only now: the takeoff's wizard was finished by placeTakeoff(), and the landing needs
    // both its point and the press on the button.
    QTRY_COMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));

    QTemporaryDir dir;
    // Points the application at a temporary folder, so the test doesn't write among the user's own
    // plans. The folder for missions is derived from this path, so it is read after the change.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(dir.path());
    const QString missions = SettingsManager::instance()->appSettings()->missionSavePath();
    QVERIFY(QDir(missions).exists());
    // The save dialog is opened through the QML function of the plan view, called by name.
    QMetaObject::invokeMethod(planView(_app.window), "savePlanAs");
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Save Plan"))));
    QCOMPARE(visibleItem(QStringLiteral("planSaveFolder"))->property("text").toString(), missions);
    QQuickItem* const accept = visibleItem(QStringLiteral("planSaveAccept"));
    QVERIFY(accept);
    QCOMPARE(accept->property("text").toString(), QStringLiteral("Save"));
    // With no name typed there is nothing to save under, so the button starts disabled.
    QVERIFY(!accept->isEnabled());
    // Typing a name is enough: no Enter needed.
    QQuickItem* const name = visibleItem(QStringLiteral("planSaveName"));
    click(name);
    // A QByteArray leaves out the terminating zero of the literal. Looping over the bare literal
    // would also send that zero as a key press.
    for (const char key : QByteArray("airfield")) {
        QTest::keyClick(_app.window, key);
    }
    QTRY_VERIFY(accept->isEnabled());
    click(accept);
    // Only "airfield" was typed; the ending ".plan" has to be added by the application.
    const QString file = QDir(missions).filePath(QStringLiteral("airfield.plan"));
    QTRY_VERIFY(QFile::exists(file));
    // The plan must also remember the file it was saved to, not just have written it.
    QCOMPARE(master()->currentPlanFile(), file);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
}

// ---- Fixed-wing landing ----

void tst_PlanViewEditing::fixedWingLanding()
{
    // One long pass over the editor: placing, the wizard, the fields that enable each other, the
    // drawing on the map and finally dragging the landing point. Each part uses the state left by
    // the one before, so the order can't be changed freely.
    offline(firmwarePX4, classFixedWing);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("landAction")));
    auto* const landing = qobject_cast<FixedWingLandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QQuickItem* help = nullptr;
    QTRY_VERIFY((help = visibleItem(QStringLiteral("landingHelp"))));
    QCOMPARE(help->property("text").toString(), QStringLiteral("Click in map to set landing point."));
    // Offline there is no vehicle to take the position from.
    QVERIFY(!visibleItem(QStringLiteral("landingToVehicleLocation")));
    const QGeoCoordinate clicked = clickMap(0.6, 0.65);
    QTRY_VERIFY(landing->landingCoordSet());
    QVERIFY(landing->landingCoordinate().distanceTo(clicked) < 1);
    // The loiter-point step, then the fields.
    QQuickItem* wizardText = nullptr;
    QTRY_VERIFY((wizardText = visibleItem(QStringLiteral("landingWizardText"))));
    QCOMPARE(wizardText->property("text").toString(),
        QStringLiteral("Drag the loiter point to adjust landing direction for wind and obstacles."));
    click(visibleItem(QStringLiteral("landingWizardDone")));
    QTRY_VERIFY(!landing->wizardMode());
    QTRY_VERIFY(visibleItem(QStringLiteral("valueSetIsDistance")));

    // "Distance" or "Glide Slope": the chosen one is typed, the other follows.
    click(visibleItem(QStringLiteral("valueSetIsDistance")));
    QTRY_VERIFY(landing->valueSetIsDistance()->rawValue().toBool());
    QVERIFY(visibleItem(QStringLiteral("landingDistanceField"))->isEnabled());
    QVERIFY(!visibleItem(QStringLiteral("glideSlopeField"))->isEnabled());
    click(visibleItem(QStringLiteral("valueSetIsGlideSlope")));
    QTRY_VERIFY(!landing->valueSetIsDistance()->rawValue().toBool());
    QVERIFY(!visibleItem(QStringLiteral("landingDistanceField"))->isEnabled());
    QVERIFY(visibleItem(QStringLiteral("glideSlopeField"))->isEnabled());
    QVERIFY(visibleItem(QStringLiteral("useDoChangeSpeed")));
    // The approach speed is shown all the time but can be typed only while the box above it is
    // ticked.
    QVERIFY(!visibleItem(QStringLiteral("finalApproachSpeed"))->isEnabled());
    click(visibleItem(QStringLiteral("useDoChangeSpeed")));
    QTRY_VERIFY(visibleItem(QStringLiteral("finalApproachSpeed"))->isEnabled());

    // Clearing the loiter takes its radius away; ticking it again gives it back.
    const double radius = landing->loiterRadius()->rawValue().toDouble();
    click(visibleItem(QStringLiteral("useLoiterToAlt")));
    QTRY_VERIFY(!landing->useLoiterToAlt()->rawValue().toBool());
    QCOMPARE(landing->loiterRadius()->rawValue().toDouble(), 0.0);
    click(visibleItem(QStringLiteral("useLoiterToAlt")));
    QTRY_VERIFY(landing->useLoiterToAlt()->rawValue().toBool());
    // Compared with the radius read before the first click, so the value itself must return and
    // not just something above zero.
    QCOMPARE(landing->loiterRadius()->rawValue().toDouble(), radius);

    // On the map: the landing area, the glide slope and its heights.
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("landingArea")).size(), 1);
    QCOMPARE(mapItems(_app.window, QStringLiteral("glideSlopeTriangle")).size(), 1);
    QCOMPARE(mapItems(_app.window, QStringLiteral("landingAreaLabel")).size(), 1);
    QCOMPARE(mapItems(_app.window, QStringLiteral("glideSlopeLabel")).size(), 1);
    // The expected heights come from the same support function, fed with the landing point, the
    // point where the path leaves the loiter, and the altitudes at both ends. This checks that the
    // labels show these heights, not that the formula is right.
    const QVariantMap heights
        = PlanViewSupport::glideSlopeHeights(landing->landingCoordinate(), landing->loiterTangentCoordinate(),
            landing->finalApproachAltitude()->rawValue().toDouble(), landing->landingAltitude()->rawValue().toDouble());
    for (const char* name : { "glideSlopeNearHeight", "glideSlopeMidHeight" }) {
        const QList<QQuickItem*> labels = mapItems(_app.window, QString::fromLatin1(name));
        QCOMPARE(labels.size(), 1);
        const double height = heights
                                  .value(QString::fromLatin1(name) == QLatin1String("glideSlopeNearHeight")
                                          ? QStringLiteral("nearHeight")
                                          : QStringLiteral("midHeight"))
                                  .toDouble();
        // A key missing from the map would read as 0. Without this check a misspelt key could pass
        // together with a label that shows "0 m*".
        QVERIFY(height > 0);
        // The item on the map is only a holder that pins its content to a coordinate; the text
        // belongs to its source item.
        const QString text = labels.first()->property("sourceItem").value<QObject*>()->property("text").toString();
        // Heights are cut off and not rounded, so 12.7 reads "12 m*". The star refers to the note
        // about approximate altitudes that is checked at the end of the test.
        QCOMPARE(text, QStringLiteral("%1 m*").arg(std::trunc(height)));
    }

    // Dragging the landing point moves the whole pattern: heading and distance stay.
    const QGeoCoordinate landingBefore = landing->landingCoordinate();
    const QGeoCoordinate approachBefore = landing->finalApproachCoordinate();
    const double heading = landing->landingHeading()->rawValue().toDouble();
    const double distance = landing->landingDistance()->rawValue().toDouble();
    // value(0) gives null for an empty list, so a missing marker fails at the next check instead
    // of reading past the end.
    QQuickItem* const marker = mapItems(_app.window, QStringLiteral("landingPointMarker")).value(0);
    QVERIFY(marker);
    // The anchor point is the spot of the marker that sits on the coordinate. Pressing there, and
    // not in the middle of the item's box, takes hold of the landing point itself.
    const QPoint from = marker->mapToScene(marker->property("anchorPoint").toPointF()).toPoint();
    drag(from, from + QPoint(60, 30));
    QTRY_VERIFY(landing->landingCoordinate().distanceTo(landingBefore) > 5);
    QCOMPARE(landing->landingHeading()->rawValue().toDouble(), heading);
    QVERIFY(std::abs(landing->landingDistance()->rawValue().toDouble() - distance) < 0.01);
    const double moved = landingBefore.distanceTo(landing->landingCoordinate());
    // The approach point must have shifted as far as the landing point did. A metre is allowed,
    // because equal shifts on the globe don't come out exactly equal in coordinates.
    QVERIFY(std::abs(approachBefore.distanceTo(landing->finalApproachCoordinate()) - moved) < 1);
    QCOMPARE(visibleItem(QStringLiteral("landingNote"))->property("text").toString(),
        QStringLiteral("* Approximate glide slope altitudes."));
}

// With a plane connected, the landing point and heading can be taken from where it is.
void tst_PlanViewEditing::fixedWingLandingFromVehicle()
{
    // Kept in the member, so cleanup() takes the vehicle down whichever way the test ends.
    _connection = std::make_unique<VehicleConnection>();
    // Type 1 is MAVLink's fixed wing. It is set before connecting, so the application knows the
    // vehicle as a plane from the start and the land action makes a fixed-wing landing.
    _connection->vehicle.setVehicleType(1);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan landing link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(!master()->offline());
    // 250 m away from the map's centre, so a landing point that was wrongly taken from the centre
    // would be noticed.
    const QGeoCoordinate position = origin.atDistanceAndAzimuth(250, 200);
    _connection->fly(position.latitude(), position.longitude());
    QTRY_VERIFY(vehicle->coordinate().isValid() && vehicle->coordinate().distanceTo(position) < 1);
    // A popup left open by the connection would take the clicks meant for the tool strip.
    FlyViewTest::closePopups(_app.window);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("landAction")));
    auto* const landing = qobject_cast<FixedWingLandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QQuickItem* button = nullptr;
    QTRY_VERIFY((button = visibleItem(QStringLiteral("landingToVehicleLocation"))));
    click(button);
    QTRY_VERIFY(landing->landingCoordSet());
    QVERIFY(landing->landingCoordinate().distanceTo(position) < 1);
    click(visibleItem(QStringLiteral("landingWizardDone")));
    QTRY_VERIFY((button = visibleItem(QStringLiteral("landingToVehicleHeading"))));
    // The vehicle flies at a yaw of 1 rad.
    QTRY_VERIFY(button->isEnabled());
    click(button);
    // 1 rad is 57.3 degrees. Both sides are rounded to 57, so small differences in the reported
    // yaw don't matter.
    QTRY_COMPARE(qRound(landing->landingHeading()->rawValue().toDouble()), qRound(qRadiansToDegrees(1.0)));
}

// ---- VTOL landing ----

void tst_PlanViewEditing::vtolLanding()
{
    offline(firmwarePX4, classVTOL);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("landAction")));
    auto* const landing = qobject_cast<VTOLLandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QVERIFY(landing->isCurrentItem());
    // Placed with a click whatever its wizard says, as long as it is unplaced and current.
    for (const bool wizard : { false, true }) {
        // The place to click must be offered in both states. Each pass waits for it again after
        // changing the wizard.
        landing->setWizardMode(wizard);
        QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
    }
    // Leaving the wizard off means that the fields appear right after the click, without a button
    // to press first.
    landing->setWizardMode(false);
    const QGeoCoordinate clicked = clickMap(0.6, 0.65);
    QTRY_VERIFY(landing->landingCoordSet());
    QVERIFY(landing->landingCoordinate().distanceTo(clicked) < 1);
    QTRY_VERIFY(visibleItem(QStringLiteral("landingFields")));
    QVERIFY(!visibleItem(QStringLiteral("useDoChangeSpeed")));
    QVERIFY(!visibleItem(QStringLiteral("finalApproachSpeed")));
    QVERIFY(!visibleItem(QStringLiteral("valueSetIsDistance")));
    QStringList notes;
    // All the visible notes are needed, not just the first. The function given to findIf()
    // collects the texts and returns false each time, so the search never stops early and walks
    // the whole tree.
    FlyViewTest::findIf(_app.window, [&notes](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (item && item->isVisible() && object->objectName() == QLatin1String("landingNote")) {
            notes << object->property("text").toString();
        }
        return false;
    });
    // The order in which the tree is walked isn't part of what is tested, so both lists are sorted
    // before they are compared. A note too many or too few still fails.
    notes.sort();
    QStringList expected { QStringLiteral("* Actual flight path will vary."),
        QStringLiteral("* Avoid tailwind on approach to land."),
        QStringLiteral("* Ensure landing distance is enough to complete transition.") };
    expected.sort();
    QCOMPARE(notes, expected);
    // Nothing of the plane's glide slope.
    QVERIFY(mapItems(_app.window, QStringLiteral("landingArea")).isEmpty());
    QVERIFY(mapItems(_app.window, QStringLiteral("glideSlopeTriangle")).isEmpty());
}

// A landing whose legs run into the terrain draws them red; the two markers stay on top, so that
// their numbers (or "Land") are not crossed out by the legs that start and end under them.
void tst_PlanViewEditing::landingMarkersOverPath_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::newRow("fixed wing") << classFixedWing;
    QTest::newRow("VTOL") << classVTOL;
}

// Looks at the pixels of a real picture of the window, because which item is drawn on top can't be
// read from the landing item. The picture is only worth something once the legs are red and the
// map is finished, hence the waits before it.
void tst_PlanViewEditing::landingMarkersOverPath()
{
    QFETCH(int, vehicleClass);
    _tiles.height = [](const QGeoCoordinate&) { return 100.0; }; // above the whole approach
    offline(firmwarePX4, vehicleClass);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("landAction")));
    // The common base class serves both rows, as only the placing, the wizard and the terrain
    // check are used.
    auto* const landing = qobject_cast<LandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
    clickMap(0.6, 0.65);
    QTRY_VERIFY(landing->landingCoordSet());
    if (landing->wizardMode()) {
        QTRY_VERIFY(visibleItem(QStringLiteral("landingWizardDone")));
        click(visibleItem(QStringLiteral("landingWizardDone")));
    }
    QTRY_VERIFY(visibleItem(QStringLiteral("landingFields")));
    // The legs are red only after the terrain heights have arrived and the collision is found.
    // Without this wait the markers would show no red simply because nothing red had been drawn
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(landing->terrainCollision(), 10000);
    // The map's tiles must have arrived too, so that the picture shows the finished map.
    QTRY_VERIFY_WITH_TIMEOUT(map()->property("tilesLoaded").toBool(), 10000);
    FlyViewTest::settle(_app.window);
    const QImage image = _app.window->grabWindow();
    QVERIFY(!image.isNull());
    for (const char* name : { "landingApproachMarker", "landingPointMarker" }) {
        // A red pixel within the marker means that a leg was painted across it.
        const int red = redPixelsInMarker(image, mapItems(_app.window, QString::fromLatin1(name)).value(0));
        QVERIFY2(red == 0, qPrintable(QStringLiteral("%1: %2 red pixels").arg(QString::fromLatin1(name)).arg(red)));
    }
    QVERIFY(FlyViewTest::shoot(
        _app.window, QStringLiteral("plan_landing_markers_%1").arg(vehicleClass == classVTOL ? "vtol" : "fixedwing")));
}

// ---- The transfer overlay, in both themes ----

void tst_PlanViewEditing::syncOverlay_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Sends a small plan over a slow link so that the overlay can be seen both during the transfer and
// after it. The theme is set first, so the overlay appears in the right colours; cleanup() returns
// to the light one.
void tst_PlanViewEditing::syncOverlay()
{
    QFETCH(bool, dark);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(dark);
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Plan overlay link")));
    QTRY_VERIFY(!master()->offline());
    FlyViewTest::closePopups(_app.window);
    // Index 0 belongs to the mission start, so the two waypoints go in at 1 and 2.
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 90), 2, true);
    // Slow enough to see the transfer run.
    _connection->vehicle.mission().setLink(150, 0, 0, 1);
    QQuickItem* const upload = visibleItem(QStringLiteral("uploadButton"));
    QVERIFY(upload);
    click(upload);
    QQuickItem* overlay = nullptr;
    QTRY_VERIFY((overlay = visibleItem(QStringLiteral("syncOverlay"))));
    // Both labels are taken while the transfer runs and are looked at again when it is done. The
    // hint has to be visible only at that later point.
    QQuickItem* const text = FlyViewTest::findItem(_app.window, QStringLiteral("syncOverlayText"));
    QQuickItem* const hint = FlyViewTest::findItem(_app.window, QStringLiteral("syncOverlayHint"));
    QVERIFY(text && hint);
    QCOMPARE(text->property("text").toString(), QStringLiteral("Syncing Mission"));
    // The slowed link makes the transfer last longer than usual, so the wait is set to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("Done"), 10000);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->property("text").toString(), QStringLiteral("Click anywhere to hide"));
    // Readable on its own background.
    const QColor background = overlay->property("color").value<QColor>();
    for (QQuickItem* label : { text, hint }) {
        const double ratio = contrast(label->property("color").value<QColor>(), background);
        // 4.5 to 1 is the ratio the web accessibility guidelines ask for with text of normal size.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
    }
    QVERIFY(
        FlyViewTest::shoot(_app.window, dark ? QStringLiteral("plan_sync_dark") : QStringLiteral("plan_sync_light")));
    click(overlay);
    QTRY_VERIFY(!overlay->isVisible());
    _connection->vehicle.mission().setLink(0, 0, 0, 1);
}

// ---- Open dialog ----

void tst_PlanViewEditing::openDialogStartsInMissions_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QString();
    // A URL made by pasting "file://" on would end at the "#".
    QTest::newRow("hash in the name") << QStringLiteral("plans #1");
}

void tst_PlanViewEditing::openDialogStartsInMissions()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    // The second row puts a folder with a "#" in its name inside the temporary one; the first uses
    // the temporary folder itself.
    const QString savePath = folder.isEmpty() ? dir.path() : dir.filePath(folder);
    // The folder must exist before the setting points to it, since the dialog can only list what
    // is there.
    QVERIFY(QDir().mkpath(savePath));
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(savePath);
    const QString missions = SettingsManager::instance()->appSettings()->missionSavePath();
    QVERIFY(!missions.isEmpty());
    QMetaObject::invokeMethod(planView(_app.window), "openPlan");
    QObject* const dialog = FlyViewTest::find(_app.window, QStringLiteral("planFileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    // Compared as a local path, so the "#" has to survive the way into the URL and back again.
    QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), missions);
    // The dialog drawn (the quick implementation) lists that folder.
    QObject* impl = nullptr;
    QTRY_VERIFY((impl = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool();
    })));
    // The temporary folder may be reached through a symbolic link, and the dialog may give either
    // form of the path. The canonical form resolves both to the same folder.
    QCOMPARE(
        QDir(impl->property("currentFolder").toUrl().toLocalFile()).canonicalPath(), QDir(missions).canonicalPath());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_open_dialog")));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Select Plan File"));
    // Closed by hand, so the dialog doesn't stay open over the tests that follow.
    QMetaObject::invokeMethod(dialog, "close");
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
}

// ---- The wheel over the item list scrolls the list, never the map ----

void tst_PlanViewEditing::wheelOverItemListKeepsMap()
{
    offline(firmwarePX4, classMultiRotor);
    // Twelve waypoints in a spiral, from 50 m out at 30 degrees to 600 m out at 360, so that the
    // list has plenty to scroll.
    for (int i = 1; i <= 12; i++) {
        mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(50.0 * i, 30.0 * i), i, i == 1);
    }
    auto* const list = visibleItem(QStringLiteral("missionItemList"));
    QVERIFY(list);
    const double zoom = map()->property("zoomLevel").toDouble();
    const QGeoCoordinate centre = map()->property("center").value<QGeoCoordinate>();
    // In the middle of the list's width and 80 per cent of the way down, well inside its edges.
    const QPoint inside = list->mapToScene(QPointF(list->width() / 2, list->height() * 0.8)).toPoint();
    // Down (the list scrolls), past its end, and back up past its start.
    for (const int delta :
        { -120, -120, -120, -120, -120, -120, -120, -120, 120, 120, 120, 120, 120, 120, 120, 120, 120 }) {
        // Eight notches down and nine up, so the list is also pushed against its start. At the
        // ends it can't scroll any further, and that is where a notch might slip through to the
        // map underneath.
        wheel(inside, delta);
    }
    QCOMPARE(map()->property("zoomLevel").toDouble(), zoom);
    QCOMPARE(map()->property("center").value<QGeoCoordinate>(), centre);
    // The map itself still zooms with the wheel.
    wheel(mapPoint(0.4, 0.5), 120);
    // This is the counter-check: it shows that wheel() really reaches the map. Otherwise the
    // comparisons above would also pass if the events went nowhere.
    QTRY_VERIFY(map()->property("zoomLevel").toDouble() != zoom);
}

// ---- Switching the active vehicle ----

void tst_PlanViewEditing::vehicleChangePrompt()
{
    _connection = std::make_unique<VehicleConnection>();
    // The first vehicle carries two waypoints of its own, so its plan can be told from the empty
    // one of the second vehicle.
    _connection->vehicle.mission().items() = { FlyViewTest::planItem(16, origin.atDistanceAndAzimuth(100, 0)),
        FlyViewTest::planItem(16, origin.atDistanceAndAzimuth(200, 0)) };
    Vehicle* const first = _connection->connect(QStringLiteral("Plan first link"));
    QVERIFY(first);
    QTRY_VERIFY(!master()->offline());
    QVERIFY(FlyViewTest::loadPlans(first));
    QTRY_VERIFY(!master()->syncInProgress());
    // The two waypoints and the mission start make three.
    QTRY_COMPARE(mission()->visualItems()->count(), 3);
    FlyViewTest::closePopups(_app.window);
    // A plan just loaded from the vehicle must count as unedited, or the first switch below would
    // ask its question.
    QVERIFY(!master()->dirty());

    VehicleConnection second(2);
    Vehicle* const other = second.connect(QStringLiteral("Plan second link"));
    QVERIFY(other);
    // A plan nobody edited just follows the new vehicle.
    MultiVehicleManager::instance()->setActiveVehicle(other);
    QTRY_COMPARE(master()->managerVehicle(), other);
    // Its plan (none) is shown without a question.
    QTRY_COMPARE(mission()->visualItems()->count(), 1);
    // Checked after the new plan has arrived, when a question would already have been asked.
    QVERIFY(!openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed")));
    QVERIFY(!master()->dirty());

    // An edited one asks, and its buttons show their whole texts.
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(300, 90), mission()->visualItems()->count(), true);
    // The insertion alone makes the plan dirty, and that is what makes the next switch ask.
    QVERIFY(master()->dirty());
    MultiVehicleManager::instance()->setActiveVehicle(first);
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Plan View - Vehicle Changed"))));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_vehicle_changed")));
    for (const char* name : { "planUsageLoad", "planUsageKeep" }) {
        auto* const button = visibleItem(QString::fromLatin1(name));
        QVERIFY(button);
        // The text of a button is drawn by its content item. Its "truncated" property tells
        // whether the text was cut to fit, which the button's own text wouldn't reveal.
        auto* const label = button->property("contentItem").value<QQuickItem*>();
        QVERIFY(label);
        QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
    }
    QCOMPARE(visibleItem(QStringLiteral("planUsageLoad"))->property("text").toString(),
        QStringLiteral("Discard Unsaved Changes, Load New Plan From Vehicle"));
    click(visibleItem(QStringLiteral("planUsageKeep")));
    QTRY_VERIFY(!dialog->property("opened").toBool());
    // Keeping the plan doesn't save it, so the edit is still pending.
    QVERIFY(master()->dirty());
    // The second vehicle is a local variable and unknown to cleanup(), so the test ends its link
    // itself.
    second.disconnect();
}

// ---- Where the map opens ----

void tst_PlanViewEditing::mapOpensAtPlanOrGroundStation()
{
    // Nothing looked at yet: the whole world. With a planned launch point the plan opens there.
    QVERIFY(showFlyView(_app.window));
    offline(firmwarePX4, classMultiRotor);
    // A single waypoint is enough to give the plan a launch position, which the next line makes
    // sure of.
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(100, 0), 1, true);
    QVERIFY(mission()->plannedHomePosition().isValid());
    QQuickItem* const flyMap = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    // The fly view's map is set to (0, 0) at zoom 2, the whole world, as it stands before anyone
    // has looked at a place. The plan view decides from it where to open.
    flyMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(0, 0)));
    flyMap->setProperty("zoomLevel", 2.0);
    QVERIFY(showPlanView(_app.window));
    // A hair below the planning zoom is accepted, as the map keeps its zoom as a floating-point
    // number.
    QTRY_VERIFY(map()->property("zoomLevel").toDouble() >= PlanViewSupport::planningZoomLevel - 0.01);
    QVERIFY(map()->property("center").value<QGeoCoordinate>().distanceTo(mission()->plannedHomePosition()) < 1);
    // A place the operator looked at is kept.
    QVERIFY(showFlyView(_app.window));
    // 5 km from the origin, so a plan view that jumped back to the launch point would be seen by
    // its zoom of 14 being replaced.
    flyMap->setProperty("center", QVariant::fromValue(origin.atDistanceAndAzimuth(5000, 45)));
    flyMap->setProperty("zoomLevel", 14.0);
    QVERIFY(showPlanView(_app.window));
    QTRY_COMPARE(map()->property("zoomLevel").toDouble(), 14.0);
    // Returns the fly map to the same centre and zoom that offline() uses, so later tests don't
    // open at the far place.
    flyMap->setProperty("center", QVariant::fromValue(origin));
    flyMap->setProperty("zoomLevel", 16.0);
}

// ---- The offline vehicle's settings, where the first-run prompt says ----

void tst_PlanViewEditing::offlineVehicleSettings()
{
    // Starts from PX4, so that choosing ArduPilot below is a real change.
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
    settings->offlineEditingVehicleClass()->setRawValue(classMultiRotor);
    // A QML function takes its untyped arguments as QVariant, so the page's name is wrapped in one
    // for the call to find it.
    QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("Plan View")));
    QQuickItem* firmware = nullptr;
    QTRY_VERIFY((firmware = visibleItem(QStringLiteral("offlineFirmwareSetting"))));
    QVERIFY(visibleItem(QStringLiteral("offlineVehicleSetting")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("settings_planview_offline_vehicle")));
    // Choosing ArduPilot there makes the offline plan an ArduPilot one.
    auto* const combo = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [firmware](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        // Found by its class, and limited to the firmware setting's own children, because the
        // other settings on the page may have combo boxes too.
        return item && object->inherits("QQuickComboBox") && item->isVisible() && firmware->isAncestorOf(item);
    }));
    QVERIFY(combo);
    QVERIFY(openDropDown(combo));
    QQuickItem* ardupilot = nullptr;
    QTRY_VERIFY((ardupilot = choice(QStringLiteral("ArduPilot"))));
    click(ardupilot);
    QTRY_COMPARE(settings->offlineEditingFirmwareClass()->rawValue().toInt(), firmwareArduPilot);
    // The setting alone isn't enough: the vehicle the plan is made for must have changed to
    // ArduPilot as well.
    QTRY_VERIFY(master()->controllerVehicle()->apmFirmware());
    settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
}

// ---- Screenshots of the editors ----

void tst_PlanViewEditing::speedSectionSent_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<int>("index"); // in the item list: 0 Mission Start, 1 the waypoint
    QTest::addColumn<double>("speedType"); // param1 of the change-speed item: 1 ground speed, 0 airspeed
    QTest::newRow("multirotor waypoint") << classMultiRotor << 1 << 1.0;
    QTest::newRow("fixed-wing waypoint") << classFixedWing << 1 << 0.0;
    QTest::newRow("multirotor mission start") << classMultiRotor << 0 << 1.0;
}

// The operator ticks "Flight Speed" in an item's speed section and types a speed: the item then
// goes out followed by a change-speed item with that speed, ground speed for a multirotor and
// airspeed for a plane, and the item takes one number more.
void tst_PlanViewEditing::speedSectionSent()
{
    QFETCH(int, vehicleClass);
    QFETCH(int, index);
    QFETCH(double, speedType);
    offline(firmwarePX4, vehicleClass);
    QVERIFY(mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(150, 45), 1, false));
    selectInList(index);
    // The list row and the index in the plan's items are the same number, so the item edited in
    // the panel is the one examined here.
    auto* const item = mission()->visualItems()->objectAt<VisualMissionItem*>(index);
    QVERIFY(item);
    // Read as a property by name, so the same line serves the mission start and the waypoint. An
    // item without a speed section gives null and fails at the next check.
    auto* const section = item->property("speedSection").value<QObject*>();
    QVERIFY(section);
    const int lastBefore = item->lastSequenceNumber();
    QQuickItem* check = nullptr;
    QTRY_VERIFY((check = visibleItem(QStringLiteral("flightSpeedCheck"))));
    QQuickItem* const field = visibleItem(QStringLiteral("flightSpeedField"));
    QVERIFY(field);
    QVERIFY(!field->isEnabled());
    click(check);
    QTRY_VERIFY(section->property("specifyFlightSpeed").toBool());
    QTRY_VERIFY(field->isEnabled());
    // The double click gives the field the focus and Ctrl+A selects all of its text, so the typed
    // 7.5 replaces the old value instead of being added to it. Return then commits it.
    QTest::mouseDClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(field));
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : { '7', '.', '5' }) {
        QTest::keyClick(_app.window, key);
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
    auto* const speed = section->property("flightSpeed").value<Fact*>();
    QVERIFY(speed);
    QTRY_COMPARE(speed->rawValue().toDouble(), 7.5);
    // The speed goes out as a mission item of its own, so the item now covers one sequence number
    // more than before.
    QCOMPARE(item->lastSequenceNumber(), lastBefore + 1);

    // Owns the mission items made by the call below, which are deleted with it when the test ends.
    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    QVERIFY(items.count() >= 2);
    const MissionItem* const change = items.last();
    // Command 178 is MAVLink's change of speed. Parameter 1 is the kind of speed, parameter 2 the
    // speed itself, and -1 in parameter 3 leaves the throttle unchanged.
    QCOMPARE(change->command(), 178);
    QCOMPARE(change->param1(), speedType);
    QCOMPARE(change->param2(), 7.5);
    QCOMPARE(change->param3(), -1.0);
    // The added item carries the last number the item claims, so whatever follows in the plan
    // doesn't collide with it.
    QCOMPARE(change->sequenceNumber(), item->lastSequenceNumber());
}

void tst_PlanViewEditing::editorScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("editor");
    // Two sizes times six editors make twelve rows, named like "1920x1080 waypoint".
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        for (const char* editor : { "waypoint", "survey", "takeoff", "fwlanding", "vtollanding", "save" }) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), editor) << size << QString::fromLatin1(editor);
        }
    }
}

// Brings one editor into a state worth showing, waits for the map and takes the picture. The name
// of the editor decides the vehicle, the steps to get there and the name of the picture.
void tst_PlanViewEditing::editorScreens()
{
    QFETCH(QSize, size);
    QFETCH(QString, editor);
    _app.window->resize(size);
    // A resize takes effect only when the window system has answered. Clicks placed by fractions
    // of the map would miss if they came earlier.
    QTRY_COMPARE(_app.window->size(), size);
    const bool plane = editor == QLatin1String("fwlanding") || editor == QLatin1String("takeoff");
    offline(editor == QLatin1String("waypoint") ? firmwareArduPilot : firmwarePX4,
        editor == QLatin1String("vtollanding") ? classVTOL
            : plane                            ? classFixedWing
                                               : classMultiRotor);
    // Stops in the middle of the wizard, with the launch point set and the button showing, where
    // placeTakeoff() would already have finished it.
    if (editor == QLatin1String("takeoff")) {
        QVERIFY(clickAction(QStringLiteral("takeoffAction")));
        clickMap(0.45, 0.6);
        QTRY_VERIFY(visibleItem(QStringLiteral("takeoffWizardDone")));
    } else {
        QVERIFY(placeTakeoff());
    }
    if (editor == QLatin1String("waypoint")) {
        QVERIFY(clickAction(QStringLiteral("waypointAction")));
        clickMap(0.5, 0.35);
        QTRY_VERIFY(isWaypoint(lastItem()));
        // In mixed mode the waypoint shows its own choice of altitude mode. Mode 3 below then adds
        // the line with the altitude sent, so the picture has the editor at its fullest.
        mission()->setGlobalAltitudeMode(0);
        QTRY_VERIFY(visibleItem(QStringLiteral("altitudeModeButton")));
        qobject_cast<SimpleMissionItem*>(lastItem())->setAltitudeMode(3);
        QTRY_VERIFY(visibleItem(QStringLiteral("amslAltSent")));
    } else if (editor == QLatin1String("survey")) {
        mission()->insertComplexMissionItem(
            mission()->surveyComplexItemName(), origin, mission()->visualItems()->count(), true);
        // Lets the events that are already waiting run once before the new editor is looked for.
        QTest::qWait(0);
        QQuickItem* basic = nullptr;
        QTRY_VERIFY((basic = visibleItem(QStringLiteral("polygonBasic"))));
        click(basic);
        QTRY_VERIFY(visibleItem(QStringLiteral("statsPhotoCount")));
    } else if (editor == QLatin1String("fwlanding") || editor == QLatin1String("vtollanding")) {
        QVERIFY(clickAction(QStringLiteral("landAction")));
        QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
        clickMap(0.6, 0.7);
        // Only a landing whose wizard is still running has a button to press. Otherwise the fields
        // come directly after the click.
        if (lastItem()->wizardMode()) {
            QTRY_VERIFY(visibleItem(QStringLiteral("landingWizardDone")));
            click(visibleItem(QStringLiteral("landingWizardDone")));
        }
        QTRY_VERIFY(visibleItem(QStringLiteral("landingFields")));
    } else if (editor == QLatin1String("save")) {
        QMetaObject::invokeMethod(planView(_app.window), "savePlanAs");
        QTRY_VERIFY(openDialog(_app.window, QStringLiteral("Save Plan")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(map()->property("tilesLoaded").toBool(), 10000);
    QVERIFY(FlyViewTest::shoot(
        _app.window, QStringLiteral("plan_editor_%1_%2x%3").arg(editor).arg(size.width()).arg(size.height())));
    // Nothing in the item panel wider than the panel.
    QQuickItem* const panel = FlyViewTest::findItem(_app.window, QStringLiteral("planRightPanel"));
    QVERIFY(panel);
    // The panel's bounds are taken in scene coordinates, as are those of each field below, so they
    // can be compared however deep the field is nested.
    const QRectF bounds = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    FlyViewTest::findIf(_app.window, [&bounds, panel](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (item && item->isVisible() && panel->isAncestorOf(item) && object->inherits("QQuickTextField")) {
            const QRectF field = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // One pixel over the right edge is put down to rounding. What sticks out further, or
            // is narrower than 40, is written to the log together with both rectangles.
            if (field.right() > bounds.right() + 1 || field.width() < 40) {
                qWarning() << "field out of the panel or squeezed" << field << bounds;
            }
        }
        return false;
    });
}

// This form of the macro creates no application object, as the test boots its own application in
// initTestCase().
QTEST_APPLESS_MAIN(tst_PlanViewEditing)
#include "tst_PlanViewEditing.moc"
