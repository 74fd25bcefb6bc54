// The plan view's transfers and files as the operator reaches them in the booted main window, with a
// scripted vehicle over UDP: an upload the vehicle refuses or never answers is shown as a failure
// (the tool bar never says "Done"), leaves the plan as it was drawn and marked unsent, and the next
// upload sends all of it; a waypoint given another command (through "Select Mission Command") and
// altitude, and one with a photo in its camera section, go to the vehicle as edited; "Clear" in the
// file panel empties the vehicle's mission, geofence and rally points and the plan, and a clear the
// vehicle never answers is said and leaves the plan; a plan saved through the save dialog opens
// again through the file dialog, and "Save" writes the file it came from; a polygon takes its
// outline from a KML or SHP file through its own file dialog, and a file it cannot use leaves it
// unchanged.

#include "AppSettings.h"
#include "CorridorScanComplexItem.h"
#include "GeoFenceController.h"
#include "KVXFencePolygon.h"
#include "KVXMapPolyline.h"
#include "PlanViewTestSupport.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "ShapeFileFixtures.h"
#include "SimpleMissionItem.h"
#include "SurveyComplexItem.h"
#include "VisualMissionItem.h"
#include "msgs/mission_clear_all.h"
#include "msgs/mission_count.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>

#include <cmath>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr uint64_t capabilities = 4 | 8192 | 16384 | 32768; // MISSION_INT, MAVLINK2, MISSION_FENCE, MISSION_RALLY

// What the plan holds, as text: each visual item's command and place, the fence's vertices, the
// rally points.
QString planText(PlanMasterController* master)
{
    QStringList lines;
    QmlObjectListModel* const items = master->missionController()->visualItems();
    for (int i = 1; i < items->count(); i++) {
        auto* const item = items->objectAt<VisualMissionItem*>(i);
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromLatin1(item->metaObject()->className()))
                     .arg(item->coordinate().latitude(), 0, 'f', 6)
                     .arg(item->coordinate().longitude(), 0, 'f', 6);
    }
    QmlObjectListModel* const polygons = master->geoFenceController()->polygons();
    for (int i = 0; i < polygons->count(); i++) {
        for (const QGeoCoordinate& vertex : polygons->objectAt<KVXFencePolygon*>(i)->pathCoordinates()) {
            lines << QStringLiteral("fence %1 %2").arg(vertex.latitude(), 0, 'f', 6).arg(vertex.longitude(), 0, 'f', 6);
        }
    }
    QmlObjectListModel* const points = master->rallyPointController()->points();
    for (int i = 0; i < points->count(); i++) {
        const QGeoCoordinate point = points->objectAt<RallyPoint*>(i)->coordinate();
        lines << QStringLiteral("rally %1 %2").arg(point.latitude(), 0, 'f', 6).arg(point.longitude(), 0, 'f', 6);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class tst_PlanViewTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void uploadFailureKeepsPlan_data();
    void uploadFailureKeepsPlan();
    void editedItemReachesVehicle();
    void clearFromFilePanel_data();
    void clearFromFilePanel();
    void saveAndOpenThroughDialogs();
    void polygonFromFile_data();
    void polygonFromFile();
    void corridorPathFromKml();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    QQuickItem* visibleButton(const QString& text) const;
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    // Opens the file panel from the tool strip and clicks its button of that name.
    bool clickInFilePanel(const QString& buttonName);
    // The application message whose text starts so, or null.
    QObject* messageStartingWith(const QString& start) const;
    // Closes, with OK, the open messages whose text does not start so.
    void acceptMessagesNotStartingWith(const QString& start) const;
    Vehicle* connectVehicle();
    // A takeoff, two waypoints, a fence polygon and a rally point, drawn for the connected vehicle.
    void drawPlan();
    // The upload button of the tool bar, clicked until the transfer starts.
    bool clickUpload();
    void selectInList(int index) { QVERIFY(PlanViewTest::selectInList(_app.window, index)); }
    bool openDropDown(QQuickItem* combo) { return PlanViewTest::openDropDown(_app.window, combo); }
    QQuickItem* choice(const QString& text) const { return dropDownEntry(_app.window, text); }
    // The file dialog of that name, answered with the file as the operator picks it: a click on its
    // entry in the dialog's list, then on Open.
    bool pickInFileDialog(const QString& dialogName, const QString& file);

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_PlanViewTransfers::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

void tst_PlanViewTransfers::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanViewTransfers::init()
{
    QVERIFY(beginPlanTest(_app.window));
}

void tst_PlanViewTransfers::cleanup()
{
    QVERIFY(endPlanTest(_app.window, _connection));
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
}

QQuickItem* tst_PlanViewTransfers::visibleButton(const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickAbstractButton")
            && object->property("text").toString() == text;
    }));
}

bool tst_PlanViewTransfers::clickInFilePanel(const QString& buttonName)
{
    QQuickItem* button = nullptr;
    for (int attempt = 0; attempt < 5 && !button; attempt++) {
        FlyViewTest::settle(_app.window);
        QObject* const file = action(_app.window, QStringLiteral("fileAction"));
        auto* const strip = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [file](QObject* object) {
            return object->property("_action").value<QObject*>() == file && qobject_cast<QQuickItem*>(object);
        }));
        if (!strip || !strip->isVisible()) {
            return false;
        }
        if (!visibleItem(QStringLiteral("planFilePanel"))) {
            click(strip);
        }
        (void)QTest::qWaitFor([&] { return (button = visibleItem(buttonName)); }, 2000);
    }
    if (!button || !button->isEnabled()) {
        return false;
    }
    FlyViewTest::settle(_app.window);
    click(button);
    return true;
}

QObject* tst_PlanViewTransfers::messageStartingWith(const QString& start) const
{
    return FlyViewTest::findIf(_app.window, [&start](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("text").toString().startsWith(start);
    });
}

void tst_PlanViewTransfers::acceptMessagesNotStartingWith(const QString& start) const
{
    FlyViewTest::findIf(_app.window, [&start](QObject* object) {
        if (object->inherits("QQuickDialog") && object->property("opened").toBool()
            && !object->property("text").toString().startsWith(start)) {
            QMetaObject::invokeMethod(object, "accept");
        }
        return false;
    });
}

Vehicle* tst_PlanViewTransfers::connectVehicle()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Plan transfer link"));
    if (!vehicle) {
        return nullptr;
    }
    // What its AUTOPILOT_VERSION would tell: missions, fences and rally points over MAVLink 2.
    vehicle->applyCapabilityBits(capabilities);
    if (!QTest::qWaitFor([this] { return !master()->offline() && !master()->syncInProgress(); }, 5000)) {
        return nullptr;
    }
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
    return vehicle;
}

void tst_PlanViewTransfers::drawPlan()
{
    mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(30, 0), 1, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 45), 2, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(250, 135), 3, true);
    master()->geoFenceController()->addInclusionPolygon(
        origin.atDistanceAndAzimuth(400, 315), origin.atDistanceAndAzimuth(400, 135));
    master()->rallyPointController()->addPoint(origin.atDistanceAndAzimuth(150, 250));
    QCOMPARE(master()->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
}

bool tst_PlanViewTransfers::clickUpload()
{
    TestVehicleMission& vehicleMission = _connection->vehicle.mission();
    const int before = vehicleMission.uploadsCompleted(0);
    // The tool bar lays itself out again as the vehicle's state arrives: the click waits for a drawn
    // frame and is given again when no transfer came of it.
    for (int attempt = 0; attempt < 5; attempt++) {
        QQuickItem* upload = nullptr;
        if (!QTest::qWaitFor([&] { return (upload = visibleItem(QStringLiteral("uploadButton"))); }, 5000)) {
            return false;
        }
        FlyViewTest::settle(_app.window);
        click(upload);
        if (QTest::qWaitFor(
                [&] { return master()->syncInProgress() || vehicleMission.uploadsCompleted(0) > before; }, 2000)) {
            return true;
        }
    }
    return false;
}

bool tst_PlanViewTransfers::pickInFileDialog(const QString& dialogName, const QString& file)
{
    QObject* const dialog = FlyViewTest::find(_app.window, dialogName);
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }, 3000)) {
        return false;
    }
    QObject* impl = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (impl = FlyViewTest::findIf(_app.window, [](QObject* object) {
                    return object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool();
                }));
            },
            3000)) {
        return false;
    }
    impl->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    const QUrl wanted = QUrl::fromLocalFile(file);
    QQuickItem* entry = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                entry = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&wanted](QObject* object) {
                    auto* const item = qobject_cast<QQuickItem*>(object);
                    return item && item->isVisible() && object->inherits("QQuickFileDialogDelegate")
                        && object->property("file").toUrl() == wanted;
                }));
                return entry != nullptr;
            },
            3000)) {
        return false;
    }
    FlyViewTest::settle(_app.window);
    click(entry);
    if (!QTest::qWaitFor([&] { return impl->property("selectedFile").toUrl() == wanted; }, 2000)) {
        return false;
    }
    QQuickItem* const open = visibleButton(QStringLiteral("Open"));
    if (!open) {
        return false;
    }
    click(open);
    return QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, 3000);
}

// ---- Upload failures ----

void tst_PlanViewTransfers::uploadFailureKeepsPlan_data()
{
    QTest::addColumn<int>("planType");
    // 0: the vehicle refuses the part's first item; else it never answers the part's count.
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("message");
    QTest::newRow("mission refused") << 0 << false << "Mission upload failed: ";
    QTest::newRow("mission unanswered") << 0 << true << "Mission upload failed: ";
    QTest::newRow("geofence refused") << 1 << false
                                      << "Plan upload incomplete: the geofence could not be sent to the vehicle.";
    QTest::newRow("rally points refused")
        << 2 << false << "Plan upload incomplete: the rally points could not be sent to the vehicle.";
}

void tst_PlanViewTransfers::uploadFailureKeepsPlan()
{
    QFETCH(int, planType);
    QFETCH(bool, silent);
    QFETCH(QString, message);
    Vehicle* const vehicle = connectVehicle();
    QVERIFY(vehicle);
    TestVehicleMission& vehicleMission = _connection->vehicle.mission();
    // Until the vehicle answers again.
    const auto deaf = std::make_shared<bool>(silent);
    if (silent) {
        vehicle->service<MissionManager>()->setTiming(200, 50);
        _connection->vehicle.dropIncomingIf(
            [deaf](const mavlink_message_t& message) {
                if (!*deaf || message.msgid != MAVLINK_MSG_ID_MISSION_COUNT) {
                    return false;
                }
                mavlink_mission_count_t count;
                mavlink_decode_mission_count(&message, &count);
                return count.mission_type == 0;
            },
            100000);
    } else {
        vehicleMission.refuse(uint8_t(planType), 0, 1); // MAV_MISSION_ERROR
    }
    drawPlan();
    const QString planned = planText(master());
    QVERIFY(master()->dirty());
    if (planType == 0) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^mission upload failed: ")));
    }

    QVERIFY(clickUpload());
    QObject* shown = nullptr;
    // Messages come one at a time: the managers' own transfer errors before it are answered with OK,
    // as the operator would, until the plan's message shows.
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = messageStartingWith(message)) || (acceptMessagesNotStartingWith(message), false), 20000);
    QTRY_VERIFY(!master()->syncInProgress());
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_upload_failed_%1")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
    // Nothing of the plan was lost, and it is shown as not on the vehicle.
    QCOMPARE(planText(master()), planned);
    QVERIFY(master()->dirty());
    QCOMPARE(vehicleMission.uploadsCompleted(uint8_t(planType)), 0);
    QQuickItem* upload = nullptr;
    QTRY_VERIFY((upload = visibleItem(QStringLiteral("uploadButton"))));
    QCOMPARE(upload->property("text").toString(), QStringLiteral("Upload Required"));
    // The tool bar does not call the transfer done.
    QQuickItem* const overlay = visibleItem(QStringLiteral("syncOverlayText"));
    QVERIFY2(!overlay || overlay->property("text").toString() != QLatin1String("Done"),
        qPrintable(overlay ? overlay->property("text").toString() : QString()));
    FlyViewTest::closePopups(_app.window);

    // Once the vehicle takes it, the next upload sends the whole plan.
    *deaf = false;
    vehicleMission.allow(uint8_t(planType), 0);
    QVERIFY(clickUpload());
    QTRY_VERIFY_WITH_TIMEOUT(vehicleMission.uploadsCompleted(uint8_t(planType)) == 1, 20000);
    QTRY_VERIFY(!master()->syncInProgress());
    QVERIFY(!master()->dirty());
    QCOMPARE(vehicleMission.items(0).count(), 3);
    QCOMPARE(vehicleMission.items(1).count(), 4);
    QCOMPARE(vehicleMission.items(2).count(), 1);
    QCOMPARE(planText(master()), planned);
}

// ---- An edited item on the vehicle ----

void tst_PlanViewTransfers::editedItemReachesVehicle()
{
    QVERIFY(connectVehicle());
    mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(30, 0), 1, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(200, 45), 2, true);
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(250, 135), 3, true);
    auto* const waypoint = qobject_cast<SimpleMissionItem*>(mission()->visualItems()->get(3));
    QVERIFY(waypoint);
    const QGeoCoordinate place = waypoint->coordinate();
    selectInList(3);

    // The command, from its category in the command dialog.
    // The dialog goes away with its closing. The editor lays itself out as its sections come: the
    // click waits for a drawn frame and is given again when no dialog came of it.
    QPointer<QObject> dialog;
    for (int attempt = 0; attempt < 5 && !dialog; attempt++) {
        QQuickItem* picker = nullptr;
        QTRY_VERIFY((picker = visibleItem(QStringLiteral("commandPicker"))));
        FlyViewTest::settle(_app.window);
        click(picker);
        (void)QTest::qWaitFor(
            [&] { return (dialog = openDialog(_app.window, QStringLiteral("Select Mission Command"))); }, 2000);
    }
    QVERIFY(dialog);
    QQuickItem* category = nullptr;
    QTRY_VERIFY((category = visibleItem(QStringLiteral("commandCategory"))));
    QCOMPARE(category->property("currentText").toString(), QStringLiteral("Basic"));
    QVERIFY(openDropDown(category));
    QQuickItem* loiterCategory = nullptr;
    QTRY_VERIFY((loiterCategory = choice(QStringLiteral("Loiter"))));
    click(loiterCategory);
    QTRY_COMPARE(category->property("currentText").toString(), QStringLiteral("Loiter"));
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickText")
            && object->property("text").toString() == QLatin1String("Loiter (time)");
    }))));
    FlyViewTest::settle(_app.window);
    click(entry);
    QTRY_COMPARE(waypoint->command(), 19);
    QTRY_VERIFY(!dialog || !dialog->property("opened").toBool());
    // A new command keeps the item where it was.
    QVERIFY(waypoint->coordinate().distanceTo(place) < 0.5);

    // The altitude, typed (a new command starts from the default altitude, so it comes second).
    QQuickItem* altitude = nullptr;
    QTRY_VERIFY((altitude = visibleItem(QStringLiteral("itemAltitude"))));
    QTest::mouseDClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(altitude));
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_app.window, '5');
    QTest::keyClick(_app.window, '5');
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(waypoint->altitude()->rawValue().toDouble(), 55.0);

    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_item_command")));

    // A photo from the camera section of the waypoint before it (a waypoint's section).
    auto* const before = qobject_cast<SimpleMissionItem*>(mission()->visualItems()->get(2));
    selectInList(2);
    // The section is folded while it sets nothing: its header opens it.
    QQuickItem* cameraHeader = nullptr;
    QTRY_VERIFY((cameraHeader = visibleItem(QStringLiteral("cameraSectionHeader"))));
    click(cameraHeader);
    QTRY_VERIFY(cameraHeader->property("checked").toBool());
    QQuickItem* action = nullptr;
    QTRY_VERIFY((action = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [before](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits("QQuickComboBox")
            && object->property("fact").value<QObject*>()
            == before->cameraSection()->property("cameraAction").value<QObject*>();
    }))));
    QVERIFY(openDropDown(action));
    QQuickItem* photo = nullptr;
    QTRY_VERIFY((photo = choice(QStringLiteral("Take photo"))));
    click(photo);
    QTRY_VERIFY(before->cameraSection()->property("settingsSpecified").toBool());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_item_edited")));

    QVERIFY(clickUpload());
    TestVehicleMission& vehicleMission = _connection->vehicle.mission();
    QTRY_VERIFY_WITH_TIMEOUT(vehicleMission.uploadsCompleted(2) == 1, 20000);
    QTRY_VERIFY(!master()->syncInProgress());
    const QList<TestVehicleMission::Item> held = vehicleMission.items(0);
    QCOMPARE(held.count(), 4);
    QCOMPARE(held.at(1).command, uint16_t(16));
    QCOMPARE(held.at(2).command, uint16_t(2000)); // MAV_CMD_IMAGE_START_CAPTURE
    QCOMPARE(held.at(2).params[2], 1.0f); // one photo
    QCOMPARE(held.at(3).command, uint16_t(19));
    QCOMPARE(held.at(3).z, 55.0f);
    QVERIFY(std::abs(held.at(3).x - int32_t(std::lround(place.latitude() * 1e7))) <= 1);
}

// ---- Clear ----

void tst_PlanViewTransfers::clearFromFilePanel_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered") << true;
    QTest::newRow("mission clear unanswered") << false;
}

void tst_PlanViewTransfers::clearFromFilePanel()
{
    QFETCH(bool, answered);
    Vehicle* const vehicle = connectVehicle();
    QVERIFY(vehicle);
    TestVehicleMission& vehicleMission = _connection->vehicle.mission();
    drawPlan();
    QVERIFY(clickUpload());
    QTRY_VERIFY_WITH_TIMEOUT(vehicleMission.uploadsCompleted(2) == 1, 20000);
    QTRY_VERIFY(!master()->syncInProgress());
    if (!answered) {
        vehicle->service<MissionManager>()->setTiming(200, 50);
        _connection->vehicle.dropIncomingIf(
            [](const mavlink_message_t& message) {
                if (message.msgid != MAVLINK_MSG_ID_MISSION_CLEAR_ALL) {
                    return false;
                }
                mavlink_mission_clear_all_t clear;
                mavlink_decode_mission_clear_all(&message, &clear);
                return clear.mission_type == 0;
            },
            100000);
    }

    QVERIFY(clickInFilePanel(QStringLiteral("clearVehicleButton")));
    QPointer<QObject> dialog;
    QTRY_VERIFY((dialog = openDialog(_app.window, QStringLiteral("Clear"))));
    QCOMPARE(dialogText(dialog),
        QStringLiteral("Are you sure you want to remove all mission items and clear the mission from the vehicle?"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_clear_question")));
    // Asked first: nothing is cleared yet.
    QCOMPARE(vehicleMission.items(0).count(), 3);
    QQuickItem* yes = nullptr;
    QTRY_VERIFY((yes = visibleButton(QStringLiteral("Yes"))));
    click(yes);
    QTRY_VERIFY(!dialog || !dialog->property("opened").toBool());
    QTRY_VERIFY(vehicleMission.items(1).isEmpty() && vehicleMission.items(2).isEmpty());
    if (answered) {
        QTRY_VERIFY(vehicleMission.items(0).isEmpty());
        QTRY_COMPARE(mission()->visualItems()->count(), 1);
        QTRY_COMPARE(planText(master()), QString());
        QVERIFY(!master()->dirty());
        return;
    }
    // The mission the vehicle still holds is said to be there, and the plan keeps showing it.
    QTRY_VERIFY_WITH_TIMEOUT(messageStartingWith(QStringLiteral("Mission transfer failed. Error: ")), 20000);
    QTRY_VERIFY(!master()->syncInProgress());
    QCOMPARE(vehicleMission.items(0).count(), 3);
    QCOMPARE(mission()->visualItems()->count(), 4);
}

// ---- Files through the dialogs ----

void tst_PlanViewTransfers::saveAndOpenThroughDialogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(dir.path());
    const QString missions = SettingsManager::instance()->appSettings()->missionSavePath();
    QVERIFY(QDir().mkpath(missions));
    QVERIFY(connectVehicle());
    drawPlan();
    const QString planned = planText(master());

    // Save As: the dialog opens in the missions folder and adds the extension.
    QVERIFY(clickInFilePanel(QStringLiteral("savePlanAsButton")));
    QObject* saveDialog = nullptr;
    QTRY_VERIFY((saveDialog = openDialog(_app.window, QStringLiteral("Save Plan"))));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("planSaveFolder"))->property("text").toString(), missions);
    QQuickItem* const name = visibleItem(QStringLiteral("planSaveName"));
    QVERIFY(name);
    click(name);
    for (const char key : QByteArray("survey field")) {
        QTest::keyClick(_app.window, key);
    }
    QTRY_COMPARE(name->property("text").toString(), QStringLiteral("survey field"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_save_dialog")));
    click(visibleItem(QStringLiteral("planSaveAccept")));
    const QString file = QDir(missions).filePath(QStringLiteral("survey field.plan"));
    QTRY_VERIFY(QFile::exists(file));
    QTRY_VERIFY(!saveDialog->property("opened").toBool());
    QCOMPARE(master()->currentPlanFile(), file);

    // An edit, then Open: the unsaved change is asked about first, then the file dialog takes the file.
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(500, 0), mission()->visualItems()->count(), true);
    QVERIFY(master()->dirty());
    QVERIFY(clickInFilePanel(QStringLiteral("openPlanButton")));
    QObject* overwrite = nullptr;
    QTRY_VERIFY((overwrite = openDialog(_app.window, QStringLiteral("Plan overwrite"))));
    click(visibleButton(QStringLiteral("Yes")));
    QVERIFY(pickInFileDialog(QStringLiteral("planFileDialog"), file));
    QTRY_COMPARE(planText(master()), planned);
    QCOMPARE(master()->currentPlanFile(), file);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_opened_from_dialog")));

    // Save writes the current file at once: the plan opened from it next has the new waypoint.
    mission()->insertSimpleMissionItem(origin.atDistanceAndAzimuth(500, 0), mission()->visualItems()->count(), true);
    const QString edited = planText(master());
    QVERIFY(clickInFilePanel(QStringLiteral("savePlanButton")));
    auto itemsInFile = [&file] {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(saved.readAll())["mission"]["items"].toArray().count()
            : -1;
    };
    QTRY_COMPARE(itemsInFile(), 4);
    // Online the plan is still to be uploaded: the vehicle does not hold what the file does.
    QVERIFY(master()->dirty());
    master()->removeAll();
    QVariant loaded;
    QMetaObject::invokeMethod(
        planView(_app.window), "loadPlanFile", Q_RETURN_ARG(QVariant, loaded), Q_ARG(QVariant, file));
    QVERIFY(loaded.toBool());
    QCOMPARE(planText(master()), edited);
}

// ---- A polygon from a KML or SHP file ----

void tst_PlanViewTransfers::polygonFromFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("KML survey area") << "kml" << QString();
    QTest::newRow("SHP survey area") << "shp" << QString();
    QTest::newRow("KML of two vertices") << "short"
                                         << "Polygon load failed.";
}

void tst_PlanViewTransfers::polygonFromFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A field north-east of the origin, away from the area "Basic" gives.
    const QList<QGeoCoordinate> field { origin.atDistanceAndAzimuth(300, 10), origin.atDistanceAndAzimuth(500, 30),
        origin.atDistanceAndAzimuth(450, 70), origin.atDistanceAndAzimuth(250, 60) };
    QString file;
    if (kind == QLatin1String("shp")) {
        ShapeFileFixtures::Part ring;
        for (const QGeoCoordinate& vertex : field) {
            ring << QPointF(vertex.longitude(), vertex.latitude());
        }
        ring << ring.first();
        file = ShapeFileFixtures::write(
            dir.filePath(QStringLiteral("field")), SHPT_POLYGON, { { ring } }, ShapeFileFixtures::wgs84Prj);
    } else {
        QStringList coordinates;
        const QList<QGeoCoordinate> vertices = kind == QLatin1String("short") ? field.mid(0, 2) : field;
        for (const QGeoCoordinate& vertex : vertices) {
            coordinates
                << QStringLiteral("%1,%2,0").arg(vertex.longitude(), 0, 'f', 7).arg(vertex.latitude(), 0, 'f', 7);
        }
        coordinates << coordinates.first();
        file = dir.filePath(QStringLiteral("field.kml"));
        QFile kml(file);
        QVERIFY(kml.open(QIODevice::WriteOnly));
        kml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><Polygon>"
                                 "<outerBoundaryIs><LinearRing><coordinates>%1</coordinates></LinearRing>"
                                 "</outerBoundaryIs></Polygon></Placemark></Document></kml>\n")
                      .arg(coordinates.join(QLatin1Char(' ')))
                      .toUtf8());
    }

    QVERIFY(connectVehicle());
    mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(30, 0), 1, true);
    auto* const survey = qobject_cast<SurveyComplexItem*>(
        mission()->insertComplexMissionItem(mission()->surveyComplexItemName(), origin, 2, true));
    QVERIFY(survey);
    // The operator starts with the "Basic" area, then replaces it from the file.
    QQuickItem* basic = nullptr;
    QTRY_VERIFY((basic = visibleItem(QStringLiteral("polygonBasic"))));
    FlyViewTest::settle(_app.window);
    click(basic);
    QTRY_COMPARE(survey->surveyAreaPolygon()->count(), 4);
    const QList<QGeoCoordinate> basicArea = survey->surveyAreaPolygon()->pathCoordinates();
    QQuickItem* load = nullptr;
    QTRY_VERIFY((load = visibleItem(QStringLiteral("polygonLoadFile"))));
    QVERIFY(!visibleItem(QStringLiteral("polygonBasic")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_polygon_tools")));
    click(load);
    QVERIFY(pickInFileDialog(QStringLiteral("polygonFileDialog"), file));
    if (!error.isEmpty()) {
        QTRY_VERIFY(messageStartingWith(error));
        QCOMPARE(survey->surveyAreaPolygon()->pathCoordinates(), basicArea);
        return;
    }
    QTRY_COMPARE(survey->surveyAreaPolygon()->count(), field.count());
    const QList<QGeoCoordinate> loaded = survey->surveyAreaPolygon()->pathCoordinates();
    for (const QGeoCoordinate& vertex : field) {
        QVERIFY2(std::any_of(loaded.cbegin(), loaded.cend(),
                     [&vertex](const QGeoCoordinate& other) { return other.distanceTo(vertex) < 0.5; }),
            qPrintable(vertex.toString()));
    }
    // The survey is flown over the new area and goes to the vehicle with it.
    QTRY_VERIFY(survey->visualTransectPoints().count() > 2);
    QVERIFY(master()->dirty());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_polygon_from_%1").arg(kind)));
}

// A corridor scan takes its path from a line in a KML file the operator picks with the editor's
// load control on the map.
void tst_PlanViewTransfers::corridorPathFromKml()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QGeoCoordinate> line { origin.atDistanceAndAzimuth(200, 20), origin.atDistanceAndAzimuth(400, 40),
        origin.atDistanceAndAzimuth(500, 80) };
    QStringList coordinates;
    for (const QGeoCoordinate& vertex : line) {
        coordinates << QStringLiteral("%1,%2,0").arg(vertex.longitude(), 0, 'f', 7).arg(vertex.latitude(), 0, 'f', 7);
    }
    const QString file = dir.filePath(QStringLiteral("road.kml"));
    QFile kml(file);
    QVERIFY(kml.open(QIODevice::WriteOnly));
    kml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><LineString>"
                             "<coordinates>%1</coordinates></LineString></Placemark></Document></kml>\n")
                  .arg(coordinates.join(QLatin1Char(' ')))
                  .toUtf8());
    kml.close();

    mission()->insertTakeoffItem(origin.atDistanceAndAzimuth(30, 0), 1, true);
    auto* const corridor = qobject_cast<CorridorScanComplexItem*>(
        mission()->insertComplexMissionItem(mission()->corridorScanComplexItemName(), origin, 2, true));
    QVERIFY(corridor);
    QQuickItem* load = nullptr;
    QTRY_VERIFY((load = visibleItem(QStringLiteral("polylineLoadFile"))));
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("plan_corridor_tools")));
    click(load);
    QVERIFY(pickInFileDialog(QStringLiteral("polylineFileDialog"), file));
    KVXMapPolyline* const path = corridor->corridorPolyline();
    QTRY_COMPARE(path->count(), line.count());
    for (int i = 0; i < line.count(); i++) {
        QVERIFY2(path->vertexCoordinate(i).distanceTo(line[i]) < 0.5, qPrintable(QString::number(i)));
    }
    // The corridor is flown along the new path.
    QTRY_VERIFY(corridor->visualTransectPoints().count() > 2);
    QVERIFY(master()->dirty());
}

QTEST_APPLESS_MAIN(tst_PlanViewTransfers)
#include "tst_PlanViewTransfers.moc"
