// The plan view as the operator works it, with the mouse and keys on the booted main window, offline
// and against a scripted vehicle over UDP: the save dialog's question before another plan file is
// replaced, the item menu's "Move to vehicle position" for a vehicle without a position, and the
// waypoint click mode ending once the plan no longer takes fly-through items.

#include "AppSettings.h"
#include "FixedWingLandingComplexItem.h"
#include "MissionSettingsItem.h"
#include "PlanViewTestSupport.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr int firmwarePX4 = 12;
constexpr int classFixedWing = 1;
constexpr int classMultiRotor = 2;
constexpr int cmdNavWaypoint = 16;

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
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
    void waypointModeEndsWithLanding();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const;
    // The visible button, delegate or text showing that text.
    QQuickItem* visibleText(const char* type, const QString& text) const;
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    void offline(int vehicleClass);
    bool clickAction(const QString& actionName);
    void clickMap(double fx, double fy);
    TakeoffMissionItem* placeTakeoff();
    // A click on the head of that item's frame in the item list.
    void selectInList(int index);
    // Opens the item menu of the shown editor and gives its entry of that name, or null.
    QQuickItem* itemMenuEntry(const QString& name);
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
    failOnUnexpectedWarnings();
    QVERIFY(showPlanView(_app.window));
    FlyViewTest::closePopups(_app.window);
}

void tst_PlanViewOperator::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    master()->removeAll();
    if (_connection) {
        _connection.reset();
        QVERIFY(FlyViewTest::waitForNoVehicles());
        FlyViewTest::closePopups(_app.window);
    }
    master()->setDirty(false);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_savePath);
}

QQuickItem* tst_PlanViewOperator::visibleItem(const QString& name) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&name](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && object->objectName() == name && item->isVisible();
    }));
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

bool tst_PlanViewOperator::clickAction(const QString& actionName)
{
    // The file panel an empty plan opens would take the click.
    FlyViewTest::closePopups(_app.window);
    QTest::qWaitFor([this] { return !FlyViewTest::find(_app.window, QStringLiteral("planFilePanel")); }, 1000);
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

void tst_PlanViewOperator::clickMap(double fx, double fy)
{
    const QPoint at = map()->mapToScene(QPointF(map()->width() * fx, map()->height() * fy)).toPoint();
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, at);
}

TakeoffMissionItem* tst_PlanViewOperator::placeTakeoff()
{
    if (!clickAction(QStringLiteral("takeoffAction"))) {
        return nullptr;
    }
    auto* const takeoff = mission()->takeoffMissionItem();
    if (!takeoff || !QTest::qWaitFor([this] { return visibleItem(QStringLiteral("takeoffLaunchClick")); }, 2000)) {
        return nullptr;
    }
    clickMap(0.45, 0.6);
    if (takeoff->wizardMode()) {
        QQuickItem* done = nullptr;
        if (!QTest::qWaitFor([&] { return (done = visibleItem(QStringLiteral("takeoffWizardDone"))); }, 2000)) {
            return nullptr;
        }
        click(done);
    }
    return takeoff->wizardMode() ? nullptr : takeoff;
}

void tst_PlanViewOperator::selectInList(int index)
{
    QObject* const wanted = mission()->visualItems()->get(index);
    auto* const frame = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [wanted](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickRectangle")
            && object->property("missionItem").value<QObject*>() == wanted && object->property("itemIndex").isValid();
    }));
    QVERIFY(frame);
    FlyViewTest::settle(_app.window);
    QTest::mouseClick(
        _app.window, Qt::LeftButton, Qt::NoModifier, frame->mapToScene(QPointF(frame->width() * 0.3, 8)).toPoint());
    QTRY_VERIFY(wanted->property("isCurrentItem").toBool());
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

QTEST_APPLESS_MAIN(tst_PlanViewOperator)
#include "tst_PlanViewOperator.moc"
