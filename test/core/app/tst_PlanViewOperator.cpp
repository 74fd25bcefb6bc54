// The plan view as the operator works it, with the mouse and keys on the booted main window, offline
// and against a scripted vehicle over UDP: the save dialog's question before another plan file is
// replaced, the item menu's "Move to vehicle position" for a vehicle without a position, the
// waypoint click mode ending once the plan no longer takes fly-through items, the survey's angle
// slider and its fixed-wing-only choice, the structure scan's pitch for the manual camera only, and
// a leg into the terrain drawn red below a launch placed with a click at sea level, and the split
// indicator on the leg into the current waypoint after a drag and a new choice.

#include "AppSettings.h"
#include "CameraCalc.h"
#include "FixedWingLandingComplexItem.h"
#include "FlightPathSegment.h"
#include "KVXMapPolygon.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanCreator.h"
#include "PlanViewTestSupport.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "SimpleMissionItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "TakeoffMissionItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <cmath>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr int firmwarePX4 = 12;
constexpr int classFixedWing = 1;
constexpr int classMultiRotor = 2;
constexpr int classVTOL = 20;
constexpr int cmdNavWaypoint = 16;

// Away from the other tests' ground, whose terrain tiles the process keeps: the ground here is at
// sea level but for a ridge 300 m high along the site's latitude.
const QGeoCoordinate seaLevelSite(47.4477, 8.6056);

bool onSeaLevelSite(const QGeoCoordinate& coordinate)
{
    return std::abs(coordinate.latitude() - seaLevelSite.latitude()) < 0.02
        && std::abs(coordinate.longitude() - seaLevelSite.longitude()) < 0.02;
}

bool isRed(const QColor& color)
{
    return color.red() > 180 && color.green() < 90 && color.blue() < 90;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_PlanViewOperator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveAsksBeforeReplacing();
    void moveToVehicleWithoutPosition();
    void moveToPreviousOnlyForPositions();
    void showAllValuesSwitch();
    void editorWarningsReadable_data();
    void editorWarningsReadable();
    void waypointModeEndsWithLanding();
    void surveyAngleSliderTurnsTransects();
    void alternateTransectsOnlyForPlanes_data();
    void alternateTransectsOnlyForPlanes();
    void structureScanPitchOnlyForManualCamera();
    void seaLevelLaunchLegIntoTerrainIsRed();
    void splitIndicatorFollowsCurrentLeg();
    void rallyLayerClicksNeedRallyPointAction();
    void structureEntryMarkerOverPath();
    void customCameraLaysOutOnce_data();
    void customCameraLaysOutOnce();
    void toolBarRowsClearOfProgressBar_data();
    void toolBarRowsClearOfProgressBar();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    // The visible button, delegate or text showing that text.
    QQuickItem* visibleText(const char* type, const QString& text) const;
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    void offline(int vehicleClass);
    bool clickAction(const QString& actionName) { return PlanViewTest::clickToolStripAction(_app.window, actionName); }
    void clickMap(double fx, double fy)
    {
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(_app.window, fx, fy));
    }
    TakeoffMissionItem* placeTakeoff() { return PlanViewTest::placeTakeoff(_app.window); }
    void selectInList(int index) { QVERIFY(PlanViewTest::selectInList(_app.window, index)); }
    // The plan template of that name at the origin, its pattern's area a 500 m by 240 m box, the
    // pattern chosen so that its editor shows.
    ComplexMissionItem* patternPlan(const QString& creatorName);
    bool openDropDown(QQuickItem* combo) { return PlanViewTest::openDropDown(_app.window, combo); }
    // Opens the item menu of the shown editor and gives its entry of that name, or null.
    QQuickItem* itemMenuEntry(const QString& name);
    // The visible layer tab of that text, or null.
    QQuickItem* layerTab(const QString& text) const;
    // The coordinate's place in the window, as the plan map computes it.
    QPoint toWindow(const QGeoCoordinate& coordinate) const;
    // The visible marker of the plan map drawn at that coordinate, or null.
    QQuickItem* markerAt(const QString& name, const QGeoCoordinate& coordinate) const;
    VisualMissionItem* lastItem() const
    {
        return mission()->visualItems()->objectAt<VisualMissionItem*>(mission()->visualItems()->count() - 1);
    }

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
    QVariant _savePath;
};

void tst_PlanViewOperator::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
    // The tests' own folders come and go; the one the application booted with is put back.
    _savePath = SettingsManager::instance()->appSettings()->savePath()->rawValue();
}

void tst_PlanViewOperator::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanViewOperator::init()
{
    QVERIFY(beginPlanTest(_app.window));
}

void tst_PlanViewOperator::cleanup()
{
    QVERIFY(endPlanTest(_app.window, _connection));
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_savePath);
}

QQuickItem* tst_PlanViewOperator::visibleText(const char* type, const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [type, &text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->isVisible() || !object->inherits(type)) {
            return false;
        }
        if (object->property("text").toString() == text) {
            return true;
        }
        auto* const content = object->property("contentItem").value<QObject*>();
        return content && content->property("text").toString() == text;
    }));
}

void tst_PlanViewOperator::offline(int vehicleClass)
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
    settings->offlineEditingVehicleClass()->setRawValue(vehicleClass);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
}

ComplexMissionItem* tst_PlanViewOperator::patternPlan(const QString& creatorName)
{
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    QmlObjectListModel* const creators = master()->planCreators();
    for (int i = 0; creators && i < creators->count(); i++) {
        auto* const creator = creators->objectAt<PlanCreator*>(i);
        if (creator->name() == creatorName) {
            creator->createPlan(origin);
        }
    }
    ComplexMissionItem* item = nullptr;
    for (int i = 1; i < mission()->visualItems()->count(); i++) {
        auto* const found = mission()->visualItems()->objectAt<ComplexMissionItem*>(i);
        if (qobject_cast<SurveyComplexItem*>(found) || qobject_cast<StructureScanComplexItem*>(found)) {
            item = found;
        }
    }
    if (!item) {
        return nullptr;
    }
    const QGeoCoordinate southWest = origin.atDistanceAndAzimuth(120, 180).atDistanceAndAzimuth(200, 270);
    const QVariantList box { QVariant::fromValue(southWest),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0)),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0).atDistanceAndAzimuth(500, 90)),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(500, 90)) };
    if (auto* const survey = qobject_cast<SurveyComplexItem*>(item)) {
        survey->surveyAreaPolygon()->clear();
        survey->surveyAreaPolygon()->appendVertices(box);
        survey->gridAngle()->setRawValue(0);
    } else if (auto* const scan = qobject_cast<StructureScanComplexItem*>(item)) {
        scan->structurePolygon()->clear();
        scan->structurePolygon()->appendVertices(box);
    }
    item->setWizardMode(false);
    mission()->setCurrentPlanViewSeqNum(item->sequenceNumber(), true);
    return item;
}

QQuickItem* tst_PlanViewOperator::itemMenuEntry(const QString& name)
{
    // The editor lays itself out as its sections come: the click waits for a drawn frame and is
    // given again when no menu came of it.
    QQuickItem* entry = nullptr;
    for (int attempt = 0; attempt < 5 && !entry; attempt++) {
        QQuickItem* button = nullptr;
        if (!QTest::qWaitFor([&] { return (button = visibleItem(QStringLiteral("itemMenuButton"))); }, 2000)) {
            return nullptr;
        }
        FlyViewTest::settle(_app.window);
        click(button);
        (void)QTest::qWaitFor([&] { return (entry = visibleItem(name)); }, 1000);
    }
    return entry;
}

// A click on a listed plan takes its name; "Save" then asks before that file is replaced. Cancel
// leaves the file and the dialog as they were; Yes replaces it.
void tst_PlanViewOperator::saveAsksBeforeReplacing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(dir.path());
    const QString missions = SettingsManager::instance()->appSettings()->missionSavePath();
    QVERIFY(QDir().mkpath(missions));
    const QString other = QDir(missions).filePath(QStringLiteral("other field.plan"));
    const QByteArray otherBytes = R"({"fileType":"Plan","note":"another operator's plan"})";
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(otherBytes);
    }
    offline(classMultiRotor);
    QVERIFY(placeTakeoff());

    QMetaObject::invokeMethod(planView(_app.window), "savePlanAs");
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Save Plan"))));
    QQuickItem* listed = nullptr;
    QTRY_VERIFY((listed = visibleText("QQuickItemDelegate", QStringLiteral("other field.plan"))));
    FlyViewTest::settle(_app.window);
    click(listed);
    QTRY_COMPARE(
        visibleItem(QStringLiteral("planSaveName"))->property("text").toString(), QStringLiteral("other field.plan"));
    QQuickItem* const accept = visibleItem(QStringLiteral("planSaveAccept"));
    QVERIFY(accept);
    const QPoint acceptAt = centreOf(accept);
    click(accept);

    QObject* question = nullptr;
    QTRY_VERIFY((question = openDialog(_app.window, QStringLiteral("Replace file"))));
    QCOMPARE(dialogText(question), QStringLiteral("\"other field.plan\" already exists. Do you want to replace it?"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_save_replace")));
    QCOMPARE(readFile(other), otherBytes);
    QQuickItem* cancel = nullptr;
    QTRY_VERIFY((cancel = visibleItem(QStringLiteral("dialogButton_Cancel"))));
    // The question's own Cancel, over the dialog's.
    click(cancel);
    QTRY_VERIFY(!question->property("opened").toBool());
    QVERIFY(dialog->property("opened").toBool());
    QCOMPARE(readFile(other), otherBytes);
    QVERIFY(master()->currentPlanFile().isEmpty());

    // The Save button keeps its place; the second time the answer is Yes.
    QCOMPARE(centreOf(accept), acceptAt);
    click(accept);
    QTRY_VERIFY((question = openDialog(_app.window, QStringLiteral("Replace file"))));
    QQuickItem* yes = nullptr;
    QTRY_VERIFY((yes = visibleItem(QStringLiteral("dialogButton_Yes"))));
    click(yes);
    QTRY_COMPARE(master()->currentPlanFile(), other);
    QTRY_VERIFY(!dialog->property("opened").toBool());
    QVERIFY(readFile(other) != otherBytes);
    QVERIFY(readFile(other).contains("\"mission\""));
}

// A vehicle that reports no position has none to give: the menu entry is disabled, and the item
// refuses a position that is not one even when it is forced on it.
void tst_PlanViewOperator::moveToVehicleWithoutPosition()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("PlanViewOperatorNoFix"));
    QVERIFY(vehicle);
    QTRY_VERIFY(!master()->offline());
    QVERIFY(!vehicle->coordinate().isValid());
    mission()->settingsItem()->setCoordinate(origin);
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(
        mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 45), -1, true));
    QVERIFY(waypoint);
    const QGeoCoordinate place = waypoint->coordinate();
    QTRY_VERIFY(waypoint->isCurrentItem());
    // The speed section's box reads as its heading does.
    QTRY_VERIFY(visibleText("QQuickAbstractButton", QStringLiteral("Flight Speed")));

    QQuickItem* const entry = itemMenuEntry(QStringLiteral("moveToVehiclePosition"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_move_to_vehicle_disabled")));
    QVERIFY(entry);
    QVERIFY(!entry->isEnabled());
    click(entry);
    FlyViewTest::closePopups(_app.window);
    QCOMPARE(waypoint->coordinate(), place);

    waypoint->setCoordinate(vehicle->coordinate());
    QCOMPARE(waypoint->coordinate(), place);
    QVERIFY(std::isfinite(waypoint->missionItem().param5()) && std::isfinite(waypoint->missionItem().param6()));

    // Once the vehicle has a position, the entry moves the waypoint there.
    _connection->sendPosition(origin.latitude() + 0.002, origin.longitude(), 10);
    QTRY_VERIFY(vehicle->coordinate().isValid());
    QQuickItem* const enabled = itemMenuEntry(QStringLiteral("moveToVehiclePosition"));
    QVERIFY(enabled);
    QTRY_VERIFY(enabled->isEnabled());
    click(enabled);
    QTRY_VERIFY(waypoint->coordinate().distanceTo(vehicle->coordinate()) < 1);
}

// "Move to previous item position" moves an item with a position onto the waypoint before it. An
// item without one (here the cancel of a region of interest) finds the entry disabled, and a click
// on it leaves its parameters as they were.
void tst_PlanViewOperator::moveToPreviousOnlyForPositions()
{
    offline(classMultiRotor);
    mission()->settingsItem()->setCoordinate(origin);
    auto* const first = mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 45), -1, true);
    auto* const cancel = qobject_cast<SimpleMissionItem*>(mission()->insertCancelROIMissionItem(-1, true));
    QVERIFY(first && cancel);
    QVERIFY(!cancel->specifiesCoordinate());
    QTRY_VERIFY(cancel->isCurrentItem());
    QTRY_VERIFY(mission()->previousCoordinate().isValid());
    const QList<double> params
        = { cancel->missionItem().param5(), cancel->missionItem().param6(), cancel->missionItem().param7() };

    QQuickItem* const disabled = itemMenuEntry(QStringLiteral("moveToPreviousPosition"));
    QVERIFY(disabled);
    QVERIFY(!disabled->isEnabled());
    click(disabled);
    FlyViewTest::closePopups(_app.window);
    QCOMPARE(QList<double>(
                 { cancel->missionItem().param5(), cancel->missionItem().param6(), cancel->missionItem().param7() }),
        params);

    auto* const second = mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(400, 90), -1, true);
    QTRY_VERIFY(second->isCurrentItem());
    QQuickItem* const enabled = itemMenuEntry(QStringLiteral("moveToPreviousPosition"));
    QVERIFY(enabled);
    QTRY_VERIFY(enabled->isEnabled());
    click(enabled);
    QTRY_VERIFY(second->coordinate().distanceTo(first->coordinate()) < 0.01);
}

// "Show all values" in the item menu switches a waypoint to its raw fields and back, its tick
// following. An item the friendly editor cannot show (auto-continue off, as a file may hold it)
// stays raw: the entry stays ticked, and "Mission Edit" says why, each time it is tried.
void tst_PlanViewOperator::showAllValuesSwitch()
{
    offline(classMultiRotor);
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(
        mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(150, 45), 1, false));
    QVERIFY(waypoint);
    selectInList(1);
    const auto entryTicked = [this](bool ticked) {
        QQuickItem* const entry = itemMenuEntry(QStringLiteral("showAllValuesEntry"));
        const bool matches = entry && entry->property("checked").toBool() == ticked;
        return matches ? entry : nullptr;
    };
    const auto rawFieldsShown = [this] { return visibleText("QQuickText", QStringLiteral("Lat/X")) != nullptr; };

    QQuickItem* entry = entryTicked(false);
    QVERIFY(entry);
    click(entry);
    QTRY_VERIFY(waypoint->rawEdit());
    QTRY_VERIFY(rawFieldsShown());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_raw_editor")));
    // The command and frame boxes come without an empty name row above them.
    QList<QQuickItem*> rows;
    FlyViewTest::findIf(_app.window, [&rows](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (item && item->isVisible() && object->objectName() == QLatin1String("comboboxFactRow")) {
            rows.append(item);
        }
        return false;
    });
    QCOMPARE(rows.count(), 2);
    for (QQuickItem* row : std::as_const(rows)) {
        for (QQuickItem* child : row->childItems()) {
            QVERIFY2(
                !(child->isVisible() && child->inherits("QQuickText") && child->property("text").toString().isEmpty()),
                "an empty name row above a raw box");
        }
    }
    QVERIFY((entry = entryTicked(true)));
    click(entry);
    QTRY_VERIFY(!waypoint->rawEdit());
    QTRY_VERIFY(!rawFieldsShown());

    waypoint->missionItem().setAutoContinue(false);
    QVERIFY(!waypoint->friendlyEditAllowed());
    for (int attempt = 0; attempt < 2; attempt++) {
        QVERIFY2((entry = entryTicked(true)), "the entry of an item shown raw is not ticked");
        click(entry);
        QObject* message = nullptr;
        QTRY_VERIFY((message = openDialog(_app.window, QStringLiteral("Mission Edit"))));
        QCOMPARE(dialogText(message),
            QStringLiteral("You have made changes to the mission item which cannot be shown in Simple Mode"));
        QMetaObject::invokeMethod(message, "close");
        QTRY_VERIFY(!openDialog(_app.window, QStringLiteral("Mission Edit")));
        QVERIFY(waypoint->rawEdit());
    }
}

void tst_PlanViewOperator::editorWarningsReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The warnings of the current item's editor, drawn in the warning colour on the editor's tint,
// stand on a plate they reach 4.5:1 against, in both themes: the raw editor's caution, the "?" of
// an item not ready to be saved, and a survey's photo interval below the camera's minimum.
void tst_PlanViewOperator::editorWarningsReadable()
{
    QFETCH(bool, dark);
    Fact* const palette = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant paletteBefore = palette->rawValue();
    const auto restorePalette = qScopeGuard([palette, paletteBefore] { palette->setRawValue(paletteBefore); });
    palette->setRawValue(dark);
    offline(classMultiRotor);
    const auto plateFault = [](QQuickItem* label) -> QString {
        if (!label) {
            return QStringLiteral("not shown");
        }
        const QString says = label->property("text").toString();
        auto* const plate = label->property("background").value<QQuickItem*>();
        if (!plate || !plate->isVisible()) {
            return QStringLiteral("\"%1\" has no plate").arg(says);
        }
        const double ratio
            = contrastRatio(label->property("color").value<QColor>(), plate->property("color").value<QColor>());
        return ratio >= 4.5 ? QString() : QStringLiteral("\"%1\": contrast %2").arg(says).arg(ratio);
    };

    // A takeoff still waiting for its launch point is not ready.
    QVERIFY(mission()->insertTakeoffItem(QGeoCoordinate(), 1, true));
    QQuickItem* marker = nullptr;
    QTRY_VERIFY((marker = visibleItem(QStringLiteral("notReadyMarker"))));
    QString fault = plateFault(marker);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // The raw editor.
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(
        mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(150, 45), 2, false));
    QVERIFY(waypoint);
    selectInList(2);
    QQuickItem* const entry = itemMenuEntry(QStringLiteral("showAllValuesEntry"));
    QVERIFY(entry);
    click(entry);
    QTRY_VERIFY(waypoint->rawEdit());
    QQuickItem* description = nullptr;
    QTRY_VERIFY((description = visibleItem(QStringLiteral("commandDescription")))
        && description->property("text").toString().startsWith(QLatin1String("Provides advanced access")));
    fault = plateFault(description);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_raw_warning_%1").arg(dark ? "dark" : "light")));

    // A survey whose camera cannot take photos that often.
    auto* const survey = qobject_cast<SurveyComplexItem*>(patternPlan(QStringLiteral("Survey")));
    QVERIFY(survey);
    Fact* const minInterval = survey->cameraCalc()->minTriggerInterval();
    const QVariant minBefore = minInterval->rawValue();
    const auto restoreMin = qScopeGuard([minInterval, minBefore] { minInterval->setRawValue(minBefore); });
    minInterval->setRawValue(1000);
    QTRY_VERIFY(survey->cameraShots() > 0);
    QQuickItem* warning = nullptr;
    QTRY_VERIFY((warning = visibleItem(QStringLiteral("photoIntervalWarning"))));
    fault = plateFault(warning);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_interval_warning_%1").arg(dark ? "dark" : "light")));
}

// A landing ends the plan's fly-through part. With "Waypoint" checked, the landing chosen in the
// item list disables the action, and the mode ends with it: the next map click adds nothing.
void tst_PlanViewOperator::waypointModeEndsWithLanding()
{
    offline(classFixedWing);
    QVERIFY(placeTakeoff());
    // The landing, from the tool strip, placed with a click and finished.
    QVERIFY(clickAction(QStringLiteral("landAction")));
    auto* const landing = qobject_cast<FixedWingLandingComplexItem*>(lastItem());
    QVERIFY(landing);
    QTRY_VERIFY(visibleItem(QStringLiteral("landingPlacementClick")));
    clickMap(0.6, 0.7);
    QTRY_VERIFY(landing->landingCoordSet());
    QQuickItem* done = nullptr;
    QTRY_VERIFY((done = visibleItem(QStringLiteral("landingWizardDone"))));
    click(done);
    QTRY_VERIFY(!landing->wizardMode());

    // Waypoints go in ahead of the landing while the takeoff is chosen.
    selectInList(1);
    QTRY_VERIFY(mission()->flyThroughCommandsAllowed());
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QObject* const waypointAction = action(_app.window, QStringLiteral("waypointAction"));
    QTRY_VERIFY(waypointAction->property("checked").toBool());
    clickMap(0.55, 0.3);
    QTRY_COMPARE(mission()->visualItems()->count(), 4);
    QCOMPARE(mission()->visualItems()->objectAt<VisualMissionItem*>(2)->property("command").toInt(), cmdNavWaypoint);

    selectInList(3);
    QTRY_VERIFY(!mission()->flyThroughCommandsAllowed());
    QTRY_VERIFY(!waypointAction->property("enabled").toBool());
    QTRY_VERIFY(!waypointAction->property("checked").toBool());
    clickMap(0.3, 0.3);
    FlyViewTest::settle(_app.window);
    QCOMPARE(mission()->visualItems()->count(), 4);
}

// The survey's Angle has a slider beside its field: dragged, it turns the transects, and the field
// shows the new angle.
void tst_PlanViewOperator::surveyAngleSliderTurnsTransects()
{
    offline(classMultiRotor);
    auto* const survey = qobject_cast<SurveyComplexItem*>(patternPlan(MissionController::surveyComplexItemName()));
    QVERIFY(survey);
    QQuickItem* slider = nullptr;
    QTRY_VERIFY((slider = visibleItem(QStringLiteral("surveyAngleSlider"))));
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_survey_angle")));
    auto firstLegBearing = [survey] {
        const QVariantList points = survey->visualTransectPoints();
        return points.count() < 2 ? qQNaN()
                                  : points[0].value<QGeoCoordinate>().azimuthTo(points[1].value<QGeoCoordinate>());
    };
    QTRY_VERIFY(!std::isnan(firstLegBearing()));
    const double before = firstLegBearing();

    const double y = slider->height() / 2;
    const double left = slider->property("leftPadding").toDouble();
    const double available = slider->property("availableWidth").toDouble();
    const QPoint from = slider->mapToScene(QPointF(left + 2, y)).toPoint();
    const QPoint to = slider->mapToScene(QPointF(left + available * 0.25, y)).toPoint();
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; step++) {
        QTest::mouseMove(_app.window, from + (to - from) * step / 8);
    }
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(survey->gridAngle()->rawValue().toDouble() > 45);
    const double angle = survey->gridAngle()->rawValue().toDouble();
    QVERIFY2(angle < 135, qPrintable(QString::number(angle)));
    QCOMPARE(angle, std::round(angle));
    QTRY_VERIFY(std::abs(std::remainder(firstLegBearing() - before, 180.0)) > 30);
    QTRY_COMPARE(visibleItem(QStringLiteral("surveyAngleField"))->property("text").toDouble(), angle);
}

void tst_PlanViewOperator::alternateTransectsOnlyForPlanes_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<bool>("shown");
    QTest::newRow("multirotor") << classMultiRotor << false;
    QTest::newRow("fixed wing") << classFixedWing << true;
    QTest::newRow("VTOL") << classVTOL << true;
}

// "Fly alternate transects" is offered only where it helps: a vehicle that cannot turn on the spot.
void tst_PlanViewOperator::alternateTransectsOnlyForPlanes()
{
    QFETCH(int, vehicleClass);
    QFETCH(bool, shown);
    offline(vehicleClass);
    QVERIFY(patternPlan(MissionController::surveyComplexItemName()));
    QTRY_VERIFY(visibleItem(QStringLiteral("surveyAngleSlider")));
    FlyViewTest::settle(_app.window);
    QCOMPARE(visibleItem(QStringLiteral("surveyFlyAlternate")) != nullptr, shown);
}

// The structure scan's gimbal pitch is the operator's only with the manual camera: a known camera
// chosen in the editor hides the field, and the scan sends a level gimbal.
void tst_PlanViewOperator::structureScanPitchOnlyForManualCamera()
{
    offline(classMultiRotor);
    auto* const scan
        = qobject_cast<StructureScanComplexItem*>(patternPlan(MissionController::structureScanComplexItemName()));
    QVERIFY(scan);
    scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    scan->gimbalPitch()->setRawValue(-30.0);
    QTRY_VERIFY(visibleItem(QStringLiteral("structureScanGimbalPitch")));
    QQuickItem* brand = nullptr;
    QTRY_VERIFY((brand = visibleItem(QStringLiteral("cameraBrand"))));
    FlyViewTest::settle(_app.window);
    QVERIFY(openDropDown(brand));
    QQuickItem* custom = nullptr;
    QTRY_VERIFY((custom = visibleText("QQuickItemDelegate", CameraCalc::canonicalCustomCameraName())));
    click(custom);
    QTRY_VERIFY(!scan->cameraCalc()->isManualCamera());
    QTRY_VERIFY(!visibleItem(QStringLiteral("structureScanGimbalPitch")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_structure_scan_known_camera")));
    QObject parent;
    QList<MissionItem*> items;
    scan->appendMissionItems(items, &parent);
    QVERIFY(items.count() > 1);
    QCOMPARE(items[1]->command(), 196); // MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET
    QCOMPARE(items[1]->param5(), 0.0);
}

// A launch placed with a click has no height of its own. At a launch whose ground is at sea level
// the terrain's answer (0 m) is the planned home altitude the item already holds, so the launch
// must still take it: reckoned from no height at all, the legs above it have no height either and
// a leg through the ridge was never found to hit it.
void tst_PlanViewOperator::seaLevelLaunchLegIntoTerrainIsRed()
{
    offline(classMultiRotor);
    const PlanTileServer::Height elsewhere = _tiles.height;
    _tiles.height = [elsewhere](const QGeoCoordinate& coordinate) {
        if (!onSeaLevelSite(coordinate)) {
            return elsewhere(coordinate);
        }
        return std::abs(coordinate.latitude() - seaLevelSite.latitude()) < 0.0006 ? 300.0 : 0.0;
    };
    const auto restoreGround = qScopeGuard([this, elsewhere] { _tiles.height = elsewhere; });
    map()->setProperty("center", QVariant::fromValue(seaLevelSite));
    map()->setProperty("zoomLevel", 15.0);

    TakeoffMissionItem* const takeoff = placeTakeoff();
    QVERIFY(takeoff);
    QVERIFY(onSeaLevelSite(takeoff->launchCoordinate()));
    QVERIFY(takeoff->launchCoordinate().latitude() < seaLevelSite.latitude() - 0.0015);
    // The waypoint beyond the ridge, clicked on the map.
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QTRY_VERIFY(action(_app.window, QStringLiteral("waypointAction"))->property("checked").toBool());
    clickMap(0.45, 0.2);
    QTRY_COMPARE(mission()->visualItems()->count(), 3);
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(lastItem());
    QVERIFY(waypoint);
    QVERIFY(waypoint->coordinate().latitude() > seaLevelSite.latitude() + 0.0015);

    // The leg from the takeoff to the waypoint crosses the ridge, 250 m above the path.
    FlightPathSegment* leg = nullptr;
    const auto legToWaypoint = [&] {
        QmlObjectListModel* const segments = mission()->simpleFlightPathSegments();
        for (int i = 0; i < segments->count(); i++) {
            auto* const segment = segments->objectAt<FlightPathSegment*>(i);
            if (segment->coordinate2() == waypoint->coordinate() && segment->totalDistance() > 100) {
                leg = segment;
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY(legToWaypoint());
    QTRY_VERIFY_WITH_TIMEOUT(!leg->amslTerrainHeights().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(leg->terrainCollision(), 5000);
    // Reckoned from the launch's ground, as the terrain gave it.
    QCOMPARE(mission()->plannedHomePosition().altitude(), 0.0);
    QVERIFY(std::isfinite(leg->coord1AMSLAlt()) && std::isfinite(leg->coord2AMSLAlt()));

    // And the map draws it red, over its whole length (but for its middle, where the split
    // indicator of the current leg sits).
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_sea_level_leg_into_ridge")));
    QImage image = _app.window->grabWindow();
    QVERIFY(!image.isNull());
    image = image.scaled(_app.window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const auto toWindow = [this](const QGeoCoordinate& coordinate) {
        QPointF point;
        QMetaObject::invokeMethod(
            map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, coordinate));
        return map()->mapToScene(point);
    };
    const QLineF line(toWindow(leg->coordinate1()), toWindow(leg->coordinate2()));
    QVERIFY(line.length() > 100);
    for (const double t : { 0.2, 0.35, 0.65, 0.8 }) {
        const QColor color = image.pixelColor(line.pointAt(t).toPoint());
        QVERIFY2(isRed(color), qPrintable(QStringLiteral("at %1 the leg shows %2").arg(t).arg(color.name())));
    }
}

QPoint tst_PlanViewOperator::toWindow(const QGeoCoordinate& coordinate) const
{
    QPointF point;
    QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, coordinate));
    return map()->mapToScene(point).toPoint();
}

QQuickItem* tst_PlanViewOperator::markerAt(const QString& name, const QGeoCoordinate& coordinate) const
{
    for (QQuickItem* const marker : mapItems(_app.window, name)) {
        if (marker->property("coordinate").value<QGeoCoordinate>().distanceTo(coordinate) < 0.5) {
            return marker;
        }
    }
    return nullptr;
}

// The "+" on the leg into the current waypoint inserts a waypoint in its middle. It stays on that
// leg while the waypoint is dragged, and moves to the new leg when another waypoint is chosen,
// whatever was dragged before.
void tst_PlanViewOperator::splitIndicatorFollowsCurrentLeg()
{
    offline(classMultiRotor);
    QVERIFY(placeTakeoff());
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QObject* const waypointAction = action(_app.window, QStringLiteral("waypointAction"));
    QTRY_VERIFY(waypointAction->property("checked").toBool());
    clickMap(0.25, 0.3);
    QTRY_COMPARE(mission()->visualItems()->count(), 3);
    clickMap(0.45, 0.25);
    QTRY_COMPARE(mission()->visualItems()->count(), 4);
    clickMap(0.65, 0.35);
    QTRY_COMPARE(mission()->visualItems()->count(), 5);
    // Done adding: the next clicks choose and drag.
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QTRY_VERIFY(!waypointAction->property("checked").toBool());
    auto waypoint = [this](int index) { return mission()->visualItems()->objectAt<VisualMissionItem*>(index); };
    VisualMissionItem* const a = waypoint(2);
    VisualMissionItem* const b = waypoint(3);
    VisualMissionItem* const c = waypoint(4);
    QVERIFY(c->isCurrentItem());

    auto middle = [](const QGeoCoordinate& from, const QGeoCoordinate& to) {
        return from.atDistanceAndAzimuth(from.distanceTo(to) / 2, from.azimuthTo(to));
    };
    auto indicatorAt = [this](const QGeoCoordinate& where) {
        QQuickItem* const indicator = visibleItem(QStringLiteral("planSplitIndicator"));
        return indicator && indicator->property("coordinate").value<QGeoCoordinate>().distanceTo(where) < 1;
    };
    QTRY_VERIFY(indicatorAt(middle(b->coordinate(), c->coordinate())));

    // The current waypoint dragged: the "+" follows its leg.
    QQuickItem* const markerC = markerAt(QStringLiteral("planItemMarker"), c->coordinate());
    QVERIFY(markerC);
    const QGeoCoordinate before = c->coordinate();
    const QPoint from = toWindow(before);
    const QPoint to = from + QPoint(40, 60);
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; step++) {
        QTest::mouseMove(_app.window, from + (to - from) * step / 8);
    }
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(c->coordinate().distanceTo(before) > 10);
    QTRY_VERIFY(indicatorAt(middle(b->coordinate(), c->coordinate())));

    // Another waypoint chosen on the map: the "+" goes to the leg into it.
    QQuickItem* const markerB = markerAt(QStringLiteral("planItemMarker"), b->coordinate());
    QVERIFY(markerB);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, toWindow(b->coordinate()));
    QTRY_VERIFY(b->isCurrentItem());
    const QGeoCoordinate split = middle(a->coordinate(), b->coordinate());
    QTRY_VERIFY(indicatorAt(split));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_split_indicator")));

    // And a click on it puts a waypoint there, between the two.
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, toWindow(split));
    QTRY_COMPARE(mission()->visualItems()->count(), 6);
    QCOMPARE(waypoint(2), a);
    QCOMPARE(waypoint(4), b);
    QVERIFY(waypoint(3)->coordinate().distanceTo(split) < 1);
}

QQuickItem* tst_PlanViewOperator::layerTab(const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickTabButton")
            && object->property("text").toString() == text;
    }));
}

// In the rally layer the waypoint action reads "Rally Point", and a map click adds a rally point,
// where it was clicked, only while that action is checked and the vehicle takes rally points; the
// mission gets nothing. Back in the mission layer the action reads "Waypoint" and is off.
void tst_PlanViewOperator::rallyLayerClicksNeedRallyPointAction()
{
    offline(classMultiRotor);
    RallyPointController* const rally = master()->rallyPointController();
    QObject* const waypointAction = action(_app.window, QStringLiteral("waypointAction"));
    QVERIFY(waypointAction);
    QCOMPARE(waypointAction->property("text").toString(), QStringLiteral("Waypoint"));
    const int missionItems = mission()->visualItems()->count();
    QQuickItem* tab = layerTab(QStringLiteral("Rally"));
    QVERIFY(tab && tab->isEnabled());
    click(tab);
    QTRY_COMPARE(waypointAction->property("text").toString(), QStringLiteral("Rally Point"));
    QVERIFY(waypointAction->property("enabled").toBool());
    QVERIFY(!waypointAction->property("checked").toBool());
    auto pointAt = [this, rally](int index, double fx, double fy) {
        auto* const point = rally->points()->objectAt<RallyPoint*>(index);
        return point && (toWindow(point->coordinate()) - mapPoint(_app.window, fx, fy)).manhattanLength() <= 2;
    };

    // Unchecked: the click adds nothing; the point of the checked click after it is the only one.
    clickMap(0.3, 0.4);
    QVERIFY(clickAction(QStringLiteral("waypointAction")));
    QTRY_VERIFY(waypointAction->property("checked").toBool());
    clickMap(0.6, 0.6);
    QTRY_COMPARE(rally->points()->count(), 1);
    QVERIFY(pointAt(0, 0.6, 0.6));

    // A vehicle that takes no rally points: its Rally tab is disabled, a click adds nothing. Once it
    // says that it does, the next click adds the second point.
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Rally layer link"));
    QVERIFY(vehicle);
    // What its AUTOPILOT_VERSION would tell (the tests run no bring-up): MISSION_INT, MAVLINK2,
    // MISSION_FENCE, no MISSION_RALLY.
    vehicle->applyCapabilityBits(4 | 8192 | 16384);
    QTRY_VERIFY(!master()->offline());
    QTRY_VERIFY(!rally->supported());
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    QTRY_VERIFY((tab = layerTab(QStringLiteral("Rally"))));
    QTRY_VERIFY(!tab->isEnabled());
    const int pointsBefore = rally->points()->count();
    if (!waypointAction->property("checked").toBool()) {
        QVERIFY(clickAction(QStringLiteral("waypointAction")));
        QTRY_VERIFY(waypointAction->property("checked").toBool());
    }
    clickMap(0.35, 0.65);
    vehicle->applyCapabilityBits(4 | 8192 | 16384 | 32768); // and MISSION_RALLY
    QTRY_VERIFY(rally->supported());
    QTRY_VERIFY(tab->isEnabled());
    clickMap(0.7, 0.3);
    QTRY_COMPARE(rally->points()->count(), pointsBefore + 1);
    QVERIFY(pointAt(pointsBefore, 0.7, 0.3));
    QCOMPARE(mission()->visualItems()->count(), missionItems);

    QVERIFY((tab = layerTab(QStringLiteral("Mission"))));
    click(tab);
    QTRY_COMPARE(waypointAction->property("text").toString(), QStringLiteral("Waypoint"));
    QVERIFY(!waypointAction->property("checked").toBool());
}

// A structure scan whose orbit runs into the terrain draws it red; the entry marker, where the
// orbit starts and ends, stays on top with its number readable.
void tst_PlanViewOperator::structureEntryMarkerOverPath()
{
    offline(classMultiRotor);
    auto* const scan
        = qobject_cast<StructureScanComplexItem*>(patternPlan(MissionController::structureScanComplexItemName()));
    QVERIFY(scan);
    scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    // The lowest orbits far below the launch, in the ground.
    scan->startFromTop()->setRawValue(false);
    scan->structureHeight()->setRawValue(10.0);
    scan->scanBottomAlt()->setRawValue(-300.0);
    QTRY_VERIFY_WITH_TIMEOUT(scan->terrainCollision(), 10000);
    QQuickItem* marker = nullptr;
    QTRY_VERIFY((marker = mapItems(_app.window, QStringLiteral("structureEntryMarker")).value(0)));
    QTRY_VERIFY_WITH_TIMEOUT(map()->property("tilesLoaded").toBool(), 10000);
    FlyViewTest::settle(_app.window);
    const QImage image = _app.window->grabWindow();
    QVERIFY(!image.isNull());
    QCOMPARE(redPixelsInMarker(image, marker), 0);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_structure_entry_marker")));
}

void tst_PlanViewOperator::customCameraLaysOutOnce_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("pattern");
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        for (const QString& pattern :
            { MissionController::surveyComplexItemName(), MissionController::structureScanComplexItemName() }) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), qPrintable(pattern)) << size << pattern;
        }
    }
}

// The custom camera's optics in the pattern editors: laid out in the panel's width once, with no
// polish loop (which Qt breaks off, leaving the fields where the loop stopped), every field inside
// the panel. Also for an editor that opens on a custom camera remembered from the last pattern.
void tst_PlanViewOperator::customCameraLaysOutOnce()
{
    QFETCH(QSize, size);
    QFETCH(QString, pattern);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    offline(classMultiRotor);
    ComplexMissionItem* item = patternPlan(pattern);
    QVERIFY(item);
    auto* const calc = item->property("cameraCalc").value<CameraCalc*>();
    QVERIFY(calc);
    calc->setCameraBrand(calc->xlatManualCameraName());
    // A survey keeps its camera on the second page of its editor.
    auto showCameraPage = [this, &pattern] {
        QQuickItem* tab = nullptr;
        if (pattern == MissionController::surveyComplexItemName()) {
            QTRY_VERIFY((tab = visibleItem(QStringLiteral("transectTab1"))));
            FlyViewTest::settle(_app.window);
            click(tab);
        }
    };
    showCameraPage();
    QQuickItem* brand = nullptr;
    QTRY_VERIFY((brand = visibleItem(QStringLiteral("cameraBrand"))));
    FlyViewTest::settle(_app.window);
    QVERIFY(openDropDown(brand));
    QQuickItem* custom = nullptr;
    QTRY_VERIFY((custom = visibleText("QQuickItemDelegate", CameraCalc::canonicalCustomCameraName())));
    click(custom);
    QTRY_VERIFY(calc->isCustomCamera());
    QTRY_VERIFY(visibleItem(QStringLiteral("cameraMinTriggerInterval")));
    // The next pattern of the kind opens on the custom camera.
    QVERIFY(patternPlan(pattern));
    showCameraPage();
    QTRY_VERIFY(visibleItem(QStringLiteral("cameraMinTriggerInterval")));
    FlyViewTest::settle(_app.window);
    // The editors' width: the item list less its scroll bar's strip.
    QQuickItem* const list = FlyViewTest::findItem(_app.window, QStringLiteral("missionItemList"));
    QVERIFY(list);
    const double right = list->mapToScene(QPointF(list->width() - list->property("_barWidth").toDouble(), 0)).x();
    QList<QQuickItem*> controls { visibleItem(QStringLiteral("cameraBrand")) };
    for (const char* parentName : { "cameraOrientation", "cameraOptics" }) {
        QQuickItem* const parentItem = visibleItem(QString::fromLatin1(parentName));
        QVERIFY(parentItem);
        controls << parentItem->childItems();
    }
    for (QQuickItem* control : std::as_const(controls)) {
        QVERIFY(control);
        if (!control->isVisible() || control->width() <= 0) {
            continue;
        }
        const QRectF box = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        QVERIFY2(box.right() <= right + 1,
            qPrintable(QStringLiteral("%1 at %2,%3 ends at %4, the editors at %5")
                           .arg(QString::fromLatin1(control->metaObject()->className()))
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.right())
                           .arg(right)));
        if (control->inherits("QQuickTextField")) {
            QVERIFY(box.width() >= 40);
        }
    }
    // The structure scan names its distance "Scan Distance": the choice's label wraps in its cell
    // instead of running under the field beside it.
    if (QQuickItem* const distance = visibleItem(QStringLiteral("gridUseDistance"))) {
        auto* const text = distance->property("contentItem").value<QQuickItem*>();
        QVERIFY(text);
        const QList<QQuickItem*> cells = distance->parentItem()->childItems();
        const qsizetype index = cells.indexOf(distance);
        QVERIFY(index >= 0 && index + 1 < cells.count());
        QQuickItem* const field = cells[index + 1];
        QVERIFY(field->inherits("QQuickTextField"));
        const double textRight
            = text->mapToScene(
                      QPointF(text->property("leftPadding").toDouble() + text->property("contentWidth").toDouble(), 0))
                  .x();
        const double fieldLeft = field->mapToScene(QPointF(0, 0)).x();
        QVERIFY2(textRight <= fieldLeft,
            qPrintable(QStringLiteral("%1 ends at %2, its field starts at %3, %4 lines")
                           .arg(distance->property("text").toString())
                           .arg(textRight)
                           .arg(fieldLeft)
                           .arg(text->property("lineCount").toInt())));
    } else {
        QVERIFY(pattern == MissionController::surveyComplexItemName());
    }
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_custom_camera_%1_%2")
            .arg(size.width())
            .arg(pattern == MissionController::surveyComplexItemName() ? "survey" : "structure")));
    _app.window->resize(1280, 800);
}

void tst_PlanViewOperator::toolBarRowsClearOfProgressBar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// The tool bar holds every row of "Selected Waypoint", "Heading:" too, above the strip at its foot
// where a transfer's progress bar runs.
void tst_PlanViewOperator::toolBarRowsClearOfProgressBar()
{
    QFETCH(QSize, size);
    _app.window->resize(size);
    offline(classMultiRotor);
    QVERIFY(placeTakeoff());
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_toolbar_%1").arg(size.width())));
    // The bar itself shows only while a transfer runs; its place is the tool bar's foot.
    QQuickItem* const bar = FlyViewTest::findItem(_app.window, QStringLiteral("planProgressBar"));
    QVERIFY(bar);
    QQuickItem* const toolBar = bar->parentItem();
    const double barTop = toolBar->mapToScene(QPointF(0, toolBar->height() - bar->height())).y();
    for (const char* const name : { "statAltDiff", "statDistance", "statHeading", "statGradient" }) {
        QQuickItem* const value = visibleItem(QString::fromLatin1(name));
        QVERIFY2(value, name);
        const double bottom = value->mapToScene(QPointF(0, value->height())).y();
        QVERIFY2(bottom <= barTop,
            qPrintable(QStringLiteral("%1 ends at %2, the progress bar starts at %3")
                           .arg(QLatin1String(name))
                           .arg(bottom)
                           .arg(barTop)));
    }
    _app.window->resize(1280, 800);
}

QTEST_APPLESS_MAIN(tst_PlanViewOperator)
#include "tst_PlanViewOperator.moc"
