// The plan master: plan files (header, refusals that leave the shown plan and the file alone, the
// older mission files by suffix, the remembered ".plan" path), the templates by vehicle class, the
// reaction to a vehicle coming and going, and the transfer chains against a test vehicle over UDP.
#include "CameraCalc.h"
#include "GeoFenceController.h"
#include "GeoFenceManager.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "KVXMAVLink.h"
#include "KVXMapPolygon.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "RallyPointManager.h"
#include "SimpleMissionItem.h"
#include "SurveyComplexItem.h"
#include "VisualMissionItem.h"
#include "msgs/mission_clear_all.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <string>

using namespace PlanMasterTest;

namespace {

// The helpers and most tests measure their positions from this point. emptyParts and the waypoint
// file below repeat the same coordinates as text. It carries no altitude, which
// placedLaunchSavesItsAltitude depends on.
const QGeoCoordinate here(47.3977, 8.5456);

// One corner lies at here, the other two at the given distance to the east and south-east. With a
// side of 800 the third edge is about 612 m. The parent owns the polygon, and its three vertices
// enter the item count that uploadAndDownloadCompareEqual expects.
KVXFencePolygon* triangle(QObject* parent, bool inclusion, double side)
{
    auto* const polygon = new KVXFencePolygon(inclusion, parent);
    polygon->appendVertices(
        QList<QGeoCoordinate> { here, here.atDistanceAndAzimuth(side, 90), here.atDistanceAndAzimuth(side, 135) });
    return polygon;
}

// A plan of every item kind, two polygons, a circle, a return point and three rally points.
void fillPlan(PlanMasterController& master)
{
    // Other tests count what is built here: two polygons, one circle, three rally points, and
    // eight fence items once uploaded. Adding or dropping an item means changing those numbers
    // too. The master is left dirty, and tests that need a clean plan save it first.
    MissionController* const mission = master.missionController();
    mission->insertTakeoffItem(here.atDistanceAndAzimuth(10, 0), -1);
    mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(200, 0), -1);
    mission->insertROIMissionItem(here.atDistanceAndAzimuth(300, 45), -1);
    mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(400, 90), -1);
    mission->insertCancelROIMissionItem(-1);
    mission->insertLandItem(here.atDistanceAndAzimuth(50, 180), -1);

    GeoFenceController* const fence = master.geoFenceController();
    // The fence objects take the fence controller as QObject parent, so they go when it does and
    // the tests free nothing themselves.
    fence->polygons()->append(triangle(fence, true, 800));
    fence->polygons()->append(triangle(fence, false, 100));
    fence->circles()->append(new KVXFenceCircle(here, 900, true, fence));
    fence->setBreachReturnPoint(here.atDistanceAndAzimuth(30, 270));
    fence->breachReturnAltitude()->setRawValue(40.0);

    RallyPointController* const rally = master.rallyPointController();
    // The points lie 100, 150 and 200 m from here in one direction, so no two coincide and a
    // swapped order would show in a comparison.
    for (int i = 0; i < 3; i++) {
        rally->addPoint(here.atDistanceAndAzimuth(100 + 50 * i, 200));
    }
}

// QVERIFY in a plain function records the failure but returns only from this helper; the calling
// test runs on. The file is closed when the QFile goes out of scope, so its bytes are on hand for
// a load right after the call.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, just like one with nothing in it. A test that
// compares two reads needs some other proof that the file was there, as failedSaveKeepsPlanDirty
// has with its check that oldBytes is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both arguments are bare lists of JSON members, without outer braces or a trailing comma; the
// braces and the comma between the lists are added here.
QByteArray plan(const QByteArray& header, const QByteArray& parts)
{
    return "{" + header + "," + parts + "}";
}

const QByteArray goodHeader = R"("fileType":"Plan","version":1,"groundStation":"Korvane")";
// Several tests build their faulty files by replacing pieces of this text. QByteArray::replace
// does nothing when the piece is not found, so a change of spacing or member order here must be
// repeated in those replace calls, or they hand out the unchanged good plan.
const QByteArray emptyParts = R"("mission":{"version":2,"firmwareType":12,"vehicleType":2,"cruiseSpeed":15,
"hoverSpeed":5,"plannedHomePosition":[47.3977,8.5456,0],"items":[]},
"geoFence":{"version":2,"polygons":[],"circles":[]},"rallyPoints":{"version":2,"points":[]})";

// The plan as saved, but for the mission's altitude mode, which every mission read starts by
// resetting (the mission controller's own affair).
QByteArray shownPlan(PlanMasterController& master)
{
    // The JSON objects are values, so removing the key changes only the local mission; it has to
    // be put back into root before root is written out.
    QJsonObject root = master.saveToJson().object();
    QJsonObject mission = root.value("mission").toObject();
    mission.remove("globalPlanAltitudeMode");
    root["mission"] = mission;
    return QJsonDocument(root).toJson();
}

// Equal JSON, numbers to within the wire's rounding of positions (1e-7 degrees).
bool nearlyEqual(const QJsonValue& a, const QJsonValue& b)
{
    // The tolerance is 1e-6 for numbers up to 1 and grows with the size of a beyond that: for a
    // latitude of 47.3977 it is about 4.7e-5, for an altitude of 400 it is 4e-4.
    if (a.isDouble() && b.isDouble()) {
        return qAbs(a.toDouble() - b.toDouble()) < 1e-6 * std::max(1.0, qAbs(a.toDouble()));
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        // Arrays compare by position, so the order of vertices and rally points counts. The length
        // check comes first because the loop indexes both arrays with the length of one.
        if (x.count() != y.count()) {
            return false;
        }
        for (int i = 0; i < x.count(); i++) {
            if (!nearlyEqual(x[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        // QJsonObject::keys() is sorted, so the order in which members were written does not
        // matter, but a key present on one side only makes the objects unequal.
        if (x.keys() != y.keys()) {
            return false;
        }
        for (const QString& key : x.keys()) {
            if (!nearlyEqual(x[key], y[key])) {
                return false;
            }
        }
        return true;
    }
    // Strings, booleans and nulls have to match exactly, and two values of different types land
    // here and compare unequal.
    return a == b;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, calls init and cleanup around each
// data row, and takes the rows of a test from the slot of the same name ending in _data. Editing
// tests get their master from planViewMaster(); the Fly view tests construct a
// PlanMasterController directly and start it themselves.
class tst_PlanMasterController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveWritesHeader();
    void saveKeepsGivenExtension();
    void saveFailureClearsCurrentFile();
    void failedSaveKeepsPlanDirty_data();
    void failedSaveKeepsPlanDirty();
    void placedLaunchSavesItsAltitude();
    void saveChecksReadiness_data();
    void saveChecksReadiness();
    void saveRefusalTexts_data();
    void saveRefusalTexts();
    void uploadPreCheckTexts_data();
    void uploadPreCheckTexts();
    void loadRefusals_data();
    void loadRefusals();
    void waypointFileRemembersPlanPath();
    void roundTripIdenticalBytes();
    void cameraTriggerIntervalRoundTrip_data();
    void cameraTriggerIntervalRoundTrip();
    void olderFenceAndRallyAreNamed();
    void planCreators_data();
    void planCreators();
    void flyViewStartOfflineClearsPlan();
    void vehicleConnectsCleanPlan();
    void vehicleConnectsDirtyPlanPrompts();
    void onlineLoadMarksDirty();
    void onlineLoadTakesPlanFirmware_data();
    void onlineLoadTakesPlanFirmware();
    void highLatencyRefuses();
    void flyViewLoadOnlyWarns();
    void uploadWithoutFenceOrRally();
    void uploadAndDownloadCompareEqual();
    void failedPartMarksDirtyAndIsNamed();
    void fenceAndRallyFailuresToldOnce();
    void sendPlanFile();
    void sendPlanRefusedFileDeletesSender();
    void sendPlanVehicleGoneDeletesSender();
    void removeAllFromVehicleOnlySupported();
    void unansweredClearsAreOneMessage();

private:
    // Collects the messages meant for the user. It is new for each row, so the tests can compare
    // message counts with absolute numbers such as 1.
    std::unique_ptr<VehicleTestBackend> _backend;
    // The folder is deleted with its contents on reset, so files of the same name in different
    // rows do not meet.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_PlanMasterController::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoPlanMasterControllerTest"));
}

void tst_PlanMasterController::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    PlanItemTest::installTerrainRecorder();
    // Firmware 12 is PX4 and class 2 a multirotor, the same values emptyParts carries. They are
    // set again before each row because planCreators and onlineLoadTakesPlanFirmware change them,
    // and a row must not inherit the vehicle of the one before.
    setOfflineVehicle(12, 2);
}

void tst_PlanMasterController::cleanup()
{
    // Masters and vehicles are locals of the test functions and are destroyed when those return,
    // so by now nothing is using the folder or the backend.
    _dir.reset();
    _backend.reset();
}

void tst_PlanMasterController::saveWritesHeader()
{
    auto master = planViewMaster();
    fillPlan(*master);
    QVERIFY(master->dirty());
    QSignalSpy fileChanged(master.get(), &PlanMasterController::currentPlanFileChanged);
    // The name has no extension, so ".plan" is added, and the extended path is the one that must
    // be remembered; otherwise a later save to the current file would go to "a".
    master->saveToFile(_dir->filePath("a"));
    const QString saved = _dir->filePath("a.plan");
    QCOMPARE(master->currentPlanFile(), saved);
    QCOMPARE(fileChanged.count(), 1);
    // Offline, reaching the file is enough to make the plan clean. With a vehicle connected it is
    // not, see onlineLoadMarksDirty.
    QVERIFY(!master->dirty());

    const QJsonObject root = QJsonDocument::fromJson(readFile(saved)).object();
    QCOMPARE(root.value("fileType").toString(), QString("Plan"));
    QCOMPARE(root.value("version").toInt(), 1);
    QCOMPARE(root.value("groundStation").toString(), QString("Korvane"));
    QVERIFY(root.value("mission").isObject());
    QCOMPARE(root.value("geoFence").toObject().value("version").toInt(), 2);
    QCOMPARE(root.value("rallyPoints").toObject().value("points").toArray().count(), 3);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_PlanMasterController::saveKeepsGivenExtension()
{
    auto master = planViewMaster();
    // Any extension the user gave is kept, even one that is not "plan": "b.backup.json" must not
    // turn into "b.backup.json.plan". Saving to the current file afterwards has to stay on that
    // same path.
    master->saveToFile(_dir->filePath("b.backup.json"));
    QVERIFY(QFile::exists(_dir->filePath("b.backup.json")));
    QVERIFY(!QFile::exists(_dir->filePath("b.backup.json.plan")));
    master->saveToCurrent();
    QCOMPARE(master->currentPlanFile(), _dir->filePath("b.backup.json"));
}

void tst_PlanMasterController::saveFailureClearsCurrentFile()
{
    auto master = planViewMaster();
    // A first good save gives the master a path to forget; without it the empty path checked below
    // would prove nothing.
    master->saveToFile(_dir->filePath("a"));
    const QString missing = _dir->filePath("no such dir/c.plan");
    master->saveToFile(missing);
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY(_backend->messages.first().startsWith(QStringLiteral("Plan save error %1 : ").arg(missing)));
    QVERIFY(master->currentPlanFile().isEmpty());
    // Nothing remembered: saving to the current file does nothing.
    master->saveToCurrent();
    // Still the one message from the failed save: saving with no remembered path neither writes
    // nor complains.
    QCOMPARE(_backend->messages.count(), 1);
}

void tst_PlanMasterController::failedSaveKeepsPlanDirty_data()
{
    QTest::addColumn<QString>("target"); // the file saved to after "old.plan", in the test's folder

    // In this row the target is the file the plan came from. Only its folder becomes read-only,
    // and a plain overwrite of a writable file needs no rights on the folder, so the expected
    // failure means that saving has to create something beside the old file.
    QTest::newRow("read-only folder, same file") << "read-only/old.plan";
    QTest::newRow("folder missing") << "no such folder/new.plan";
    QTest::newRow("folder is a file") << "old.plan/new.plan";
    QTest::newRow("file is a folder") << "taken.plan";
}

// A plan that did not reach its file is not saved: it stays dirty, so a vehicle connecting, Open and
// Download still ask before replacing it, and the file it was opened from is left as it was.
void tst_PlanMasterController::failedSaveKeepsPlanDirty()
{
    QFETCH(QString, target);

    const QDir dir(_dir->path());
    // "taken.plan" is created as a folder, so that a file of that name cannot be written. The
    // missing folder of the second row is left uncreated.
    QVERIFY(dir.mkpath(QStringLiteral("read-only")) && dir.mkpath(QStringLiteral("taken.plan")));
    const bool readOnlyRow = target.startsWith(QLatin1String("read-only/"));
    // The read-only row starts from the target itself. The others start from "old.plan", which the
    // third row also uses as if it were a folder.
    const QString oldFile = readOnlyRow ? dir.filePath(target) : dir.filePath(QStringLiteral("old.plan"));
    auto master = planViewMaster();
    fillPlan(*master);
    master->saveToFile(oldFile);
    QVERIFY(!master->dirty());
    const QByteArray oldBytes = readFile(oldFile);
    QVERIFY(!oldBytes.isEmpty());
    if (readOnlyRow) {
        // The execute right stays so that the folder can still be entered; without it the old file
        // could not be read back for the comparison further down.
        QVERIFY(QFile::setPermissions(
            dir.filePath(QStringLiteral("read-only")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Folder permissions do not hold back a superuser. If the probe file can be created, the
        // failure this row needs cannot be produced, so the row is skipped, with the write right
        // given back first so that the temporary folder can be deleted.
        QFile probe(dir.filePath(QStringLiteral("read-only/probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(dir.filePath(QStringLiteral("read-only")),
                QFileDevice::WriteOwner | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QSKIP("This user writes into read-only folders");
        }
    }

    // This edit makes the plan dirty again and also makes it differ from oldBytes, so a save that
    // did reach the old file would show in the comparison.
    master->rallyPointController()->addPoint(here.atDistanceAndAzimuth(500, 10));
    QVERIFY(master->dirty());
    master->saveToFile(dir.filePath(target));
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY2(_backend->messages.first().startsWith(QStringLiteral("Plan save error")),
        qPrintable(_backend->messages.first()));
    QVERIFY(master->dirty());
    QCOMPARE(readFile(oldFile), oldBytes);
    if (readOnlyRow) {
        // Removing a file needs write permission on its folder, so the right is restored for the
        // cleanup of the temporary directory.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("read-only")),
            QFileDevice::WriteOwner | QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    // The next vehicle finds unsaved changes and asks what to do with them.
    QSignalSpy prompt(master.get(), &PlanMasterController::promptForPlanUsageOnVehicleChange);
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    // The prompt comes only for a dirty plan, as vehicleConnectsCleanPlan shows, so it confirms
    // from outside that the failed save did not mark the plan as saved. The connection arrives
    // through the event loop, hence the wait.
    QTRY_COMPARE(prompt.count(), 1);
}

// A launch placed on the map has no altitude of its own: the file holds the planned home altitude,
// never null.
void tst_PlanMasterController::placedLaunchSavesItsAltitude()
{
    auto master = planViewMaster();
    MissionSettingsItem* const settings = master->missionController()->settingsItem();
    // The coordinate has only latitude and longitude. QGeoCoordinate reports its altitude as NaN,
    // a value JSON has no number for.
    settings->setCoordinate(here);
    const QJsonArray home
        = master->saveToJson().object().value("mission").toObject().value("plannedHomePosition").toArray();
    QCOMPARE(home.count(), 3);
    QVERIFY2(home.at(2).isDouble(), qPrintable(QString::fromUtf8(QJsonDocument(home).toJson())));
    QCOMPARE(home.at(2).toDouble(), settings->plannedHomePositionAltitude()->rawValue().toDouble());
}

void tst_PlanMasterController::saveChecksReadiness_data()
{
    // The word selects the branch in the test that spoils the plan; a word it does not know would
    // leave the plan ready, as "none" does.
    QTest::addColumn<QString>("fault"); // "none", "wizard", "terrain"
    QTest::addColumn<QString>("message"); // for "Upload"; %1 for the operation

    QTest::newRow("ready") << "none"
                           << "";
    QTest::newRow("pattern not drawn yet") << "wizard"
                                           << "Plan has incomplete items. Complete all items and %1 again.";
    QTest::newRow("altitude waiting on terrain")
        << "terrain"
        << "Plan is waiting on terrain data from server for correct altitude values.";
}

void tst_PlanMasterController::saveChecksReadiness()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);

    auto master = planViewMaster();
    MissionController* const mission = master->missionController();
    mission->settingsItem()->setCoordinate(here);
    auto* const waypoint
        = qobject_cast<SimpleMissionItem*>(mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(200, 0), -1));
    mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(400, 90), -1);
    // The plan is ready before the fault goes in, so the refusal further down can only come from
    // that fault.
    QCOMPARE(master->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    const QString path = _dir->filePath("current.plan");
    // Written while the plan is still good, so there is a current file that the refused save must
    // leave untouched.
    master->saveToFile(path);
    const QByteArray saved = readFile(path);
    QVERIFY(waypoint);
    // The edit separates the plan from its file. In the ready row the bytes must therefore change,
    // and in the refused rows unchanged bytes prove that nothing was written.
    waypoint->altitude()->setRawValue(77.0);
    if (fault == QLatin1String("wizard")) {
        mission->insertComplexMissionItem(mission->structureScanComplexItemName(), here, -1)->setWizardMode(true);
    } else if (fault == QLatin1String("terrain")) {
        // Parameter 7 of a waypoint is its altitude; NaN leaves it without a value, the state of
        // an item whose terrain height has not come in.
        waypoint->missionItem().setParam7(qQNaN());
    }

    // Only the text for incomplete items has a place for the operation. For the other two rows
    // arg() finds no %1, returns the text unchanged and prints a Qt warning, which does not fail
    // the test.
    QCOMPARE(master->notReadyForSaveMessage(QStringLiteral("Upload")), message.arg(QStringLiteral("Upload")));
    QCOMPARE(master->notReadyForSaveTitle(QStringLiteral("Upload")),
        message.isEmpty() ? QString() : QStringLiteral("Unable to Upload"));
    // Save goes through the same check as Save As and Upload: an unready plan leaves the file alone.
    QCOMPARE(master->saveToCurrent(), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(readFile(path) != saved);
        QVERIFY(_backend->messages.isEmpty());
    } else {
        QCOMPARE(readFile(path), saved);
        // The user is told the same text as from notReadyForSaveMessage, but with "Save" as the
        // operation, and just once.
        QCOMPARE(_backend->messages, QStringList { message.arg(QStringLiteral("Save")) });
        QVERIFY(master->dirty());
    }
}

void tst_PlanMasterController::saveRefusalTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("ready") << int(VisualMissionItem::ReadyForSave) << "Save"
                           << ""
                           << "";
    QTest::newRow("incomplete save") << int(VisualMissionItem::NotReadyForSaveData) << "Save"
                                     << "Unable to Save"
                                     << "Plan has incomplete items. Complete all items and Save again.";
    QTest::newRow("incomplete upload") << int(VisualMissionItem::NotReadyForSaveData) << "Upload"
                                       << "Unable to Upload"
                                       << "Plan has incomplete items. Complete all items and Upload again.";
    QTest::newRow("terrain") << int(VisualMissionItem::NotReadyForSaveTerrain) << "Upload"
                             << "Unable to Upload"
                             << "Plan is waiting on terrain data from server for correct altitude values.";
}

// These overloads take the state as an argument and need no plan, so each state can be checked
// directly. saveChecksReadiness covers the other half, how a plan arrives at its state.
void tst_PlanMasterController::saveRefusalTexts()
{
    QFETCH(int, state);
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(PlanMasterController::notReadyForSaveTitle(state, operation), title);
    QCOMPARE(PlanMasterController::notReadyForSaveMessage(state, operation), text);
}

void tst_PlanMasterController::uploadPreCheckTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << int(MissionController::SendToVehiclePreCheckStateOk) << ""
                        << "";
    QTest::newRow("active mission") << int(MissionController::SendToVehiclePreCheckStateActiveMission)
                                    << "Send To Vehicle"
                                    << "Current mission must be paused prior to uploading a new Plan";
    QTest::newRow("other firmware or vehicle")
        << int(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch) << "Plan Upload"
        << "This Plan was created for a different firmware or vehicle type than the firmware/vehicle type of "
           "vehicle you are uploading to. This can lead to errors or incorrect behavior. It is recommended "
           "to recreate the Plan for the correct firmware/vehicle type.\n\nClick 'Ok' to upload the Plan anyway.";
}

// The Ok state must give an empty title and text. The two refusing states differ in kind: an
// active mission has to be paused first, while the mismatch text offers to upload the plan anyway.
void tst_PlanMasterController::uploadPreCheckTexts()
{
    QFETCH(int, state);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(PlanMasterController::uploadPreCheckTitle(state), title);
    QCOMPARE(PlanMasterController::uploadPreCheckText(state), text);
}

void tst_PlanMasterController::loadRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Left empty, only the prefix with the file name is checked and the rest of the message may be
    // anything.
    QTest::addColumn<QString>("error"); // after "Error loading Plan file (<file>). "

    QTest::newRow("newer version") << "f.plan"
                                   << plan(R"("fileType":"Plan","version":2,"groundStation":"Korvane")", emptyParts)
                                   << "File version 2 is newer than current supported version 1";
    // A version that is no int reads as 0.
    QTest::newRow("version beyond int") << "f.plan"
                                        << plan(R"("fileType":"Plan","version":99999999999,"groundStation":"K")",
                                               emptyParts)
                                        << "File version 0 is no longer supported";
    QTest::newRow("no groundStation") << "f.plan" << plan(R"("fileType":"Plan","version":1)", emptyParts)
                                      << "The following required keys are missing: groundStation";
    QTest::newRow("wrong file type") << "f.plan"
                                     << plan(R"("fileType":"Mission","version":1,"groundStation":"K")", emptyParts)
                                     << "Incorrect file type key expected:Plan actual:Mission";
    // The suffix of an older mission file is matched by case: "f.MISSION" is read as plan JSON and
    // fails on its file type. The bytes contain "fileType", so the test writes them as they are.
    QTest::newRow("upper-case MISSION reads as plan JSON")
        << "f.MISSION" << QByteArray(R"({"fileType":"Mission","version":2,"groundStation":"K","items":[]})")
        << "Incorrect file type key expected:Plan actual:Mission";
    // The empty mission has faults of its own, yet the message names geoFence: the types of the
    // top-level members are checked before the content of any part is read.
    QTest::newRow("geoFence not an object")
        << "f.plan" << plan(goodHeader, R"("mission":{},"geoFence":[],"rallyPoints":{})")
        << "Incorrect value type - key:type:expected geoFence:Array:Object";
    // The mission and the fence are good here, so the missing version can only be that of the
    // rally points.
    QTest::newRow("rally points without version")
        << "f.plan" << QByteArray(emptyParts).replace(R"("rallyPoints":{"version":2,)", R"("rallyPoints":{)")
        << "The following required keys are missing: version";
    QTest::newRow("fence polygon a number")
        << "f.plan" << QByteArray(emptyParts).replace(R"("polygons":[])", R"("polygons":[7])")
        << "GeoFence polygon not stored as object";
    // The plan's altitude mode goes to every item inserted after the load: only the plan's own modes.
    for (const char* mode : { "99", "5", "-1", "2.5", "1e300" }) {
        // The values cover whole numbers outside the accepted modes, a negative one, a fraction
        // and a number far beyond int. The expected text passes through a double, so "1e300"
        // appears in the message as "1e+300" and "2.5" as "2.5".
        QTest::addRow("globalPlanAltitudeMode %s", mode)
            << "f.plan"
            << QByteArray(emptyParts)
                   .replace(R"("items":[])", QByteArray(R"("globalPlanAltitudeMode":)") + mode + R"(,"items":[])")
            << QStringLiteral("Mission: Invalid globalPlanAltitudeMode: %1").arg(QString::number(std::stod(mode)));
    }
    // Read as an integer unchecked, a frame of 3.5 was 0: the waypoint's height above sea level.
    QTest::newRow("waypoint frame not whole")
        << "f.plan"
        << QByteArray(emptyParts).replace(R"("items":[])", R"("items":[{"type":"SimpleItem","frame":3.5,"command":16,
"autoContinue":true,"params":[0,0,0,0,47.398,8.546,50]}])")
        << "Mission: Invalid frame: 3.5";
    // The file's fence is valid but empty. Were it applied before the mission is refused, the two
    // polygons and the circle of the shown plan would be gone and the comparison in the test would
    // fail.
    QTest::newRow("mission refused after good fence")
        << "f.plan" << QByteArray(emptyParts).replace(R"("items":[])", R"("items":[{"type":"NoSuchType"}])") << "";
}

void tst_PlanMasterController::loadRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    // The prefix-less rows are whole plans with a header of their own; the rest get the good one.
    if (!bytes.contains("\"fileType\"")) {
        bytes = plan(goodHeader, bytes);
    }
    auto master = planViewMaster();
    // The shown plan has something in every part, so a refused load that replaced even one of them
    // would be noticed.
    fillPlan(*master);
    master->saveToFile(_dir->filePath("shown.plan"));
    // Taken before the load and compared after it. shownPlan leaves out the altitude mode because
    // a refused load may already have reset it.
    const QByteArray shown = shownPlan(*master);
    const QString path = _dir->filePath(name);
    writeFile(path, bytes);

    QVERIFY(!master->loadFromFile(path));
    QCOMPARE(_backend->messages.count(), 1);
    const QString prefix = QStringLiteral("Error loading Plan file (%1). ").arg(path);
    QVERIFY2(_backend->messages.first().startsWith(prefix), qPrintable(_backend->messages.first()));
    if (!error.isEmpty()) {
        QCOMPARE(_backend->messages.first().mid(prefix.length()), error);
    }
    // Neither the plan shown nor the file it came from changed.
    QCOMPARE(shownPlan(*master), shown);
    QCOMPARE(master->currentPlanFile(), _dir->filePath("shown.plan"));
    QCOMPARE(readFile(path), bytes);
}

void tst_PlanMasterController::waypointFileRemembersPlanPath()
{
    // The folder and the file name hold letters from several scripts, so a path that went through
    // a narrow encoding on its way to the master would not come back equal.
    const QString dir = _dir->filePath(QStringLiteral("Flüge Ærø 飞行"));
    QVERIFY(QDir().mkpath(dir));
    const QString waypoints = dir + QStringLiteral("/Δx.waypoints");
    // Tab-separated rows: the first, marked as current, is the home position, the second a
    // waypoint 30 m up. Together they give the two visual items expected below.
    writeFile(waypoints,
        "KVX WPL 110\n0\t1\t0\t16\t0\t0\t0\t0\t47.3977\t8.5456\t400\t1\n"
        "1\t0\t3\t16\t0\t0\t0\t0\t47.3987\t8.5466\t30\t1\n");
    auto master = planViewMaster();
    QSignalSpy fileChanged(master.get(), &PlanMasterController::currentPlanFileChanged);
    QVERIFY(master->loadFromFile(waypoints));
    // The suffix is exchanged, not appended. The later save to the current file therefore writes
    // JSON to a plan beside the waypoint file and not into it.
    QCOMPARE(master->currentPlanFile(), dir + QStringLiteral("/Δx.plan"));
    QCOMPARE(fileChanged.count(), 1);
    QCOMPARE(master->missionController()->visualItems()->count(), 2);
    master->saveToCurrent();
    const QJsonObject root = QJsonDocument::fromJson(readFile(dir + QStringLiteral("/Δx.plan"))).object();
    QCOMPARE(root.value("fileType").toString(), QString("Plan"));
    QVERIFY(_backend->messages.isEmpty());
}

void tst_PlanMasterController::roundTripIdenticalBytes()
{
    auto master = planViewMaster();
    fillPlan(*master);
    const QString first = _dir->filePath("first.plan");
    master->saveToFile(first);

    auto other = planViewMaster();
    QVERIFY(other->loadFromFile(first));
    // Loading offline leaves the plan clean because it matches its file; the same load with a
    // vehicle connected leaves it dirty.
    QVERIFY(!other->dirty());
    // The counts show that the parts really arrived. Equal bytes alone would not say which part
    // was lost if the last comparison failed.
    QCOMPARE(other->geoFenceController()->polygons()->count(), 2);
    QCOMPARE(other->geoFenceController()->circles()->count(), 1);
    QCOMPARE(other->rallyPointController()->points()->count(), 3);
    const QString second = _dir->filePath("second.plan");
    other->saveToFile(second);
    // Exact bytes can be asked for because nothing crosses the wire. A plan read back from a
    // vehicle has rounded positions and is compared with nearlyEqual.
    QCOMPARE(readFile(second), readFile(first));
}

// The manual and custom cameras keep 0 ("no minimum") under a fact whose typed limit is 0.1 s; a
// plan holding either, or any interval an older file or a camera list gave, loads back as saved.
void tst_PlanMasterController::cameraTriggerIntervalRoundTrip_data()
{
    // For the manual camera the file is loaded just as it was saved, so the interval of that row
    // is only the expected value and must be the 0 the camera itself gives.
    QTest::addColumn<bool>("manual");
    QTest::addColumn<double>("interval"); // written into the saved file for a custom camera

    QTest::newRow("manual camera") << true << 0.0;
    QTest::newRow("custom camera, no minimum") << false << 0.0;
    QTest::newRow("custom camera, below the typed limit") << false << 0.05;
    QTest::newRow("custom camera, 2.5 s") << false << 2.5;
}

void tst_PlanMasterController::cameraTriggerIntervalRoundTrip()
{
    QFETCH(bool, manual);
    QFETCH(double, interval);

    auto master = planViewMaster();
    MissionController* const mission = master->missionController();
    mission->settingsItem()->setCoordinate(here);
    auto* const survey = qobject_cast<SurveyComplexItem*>(
        mission->insertComplexMissionItem(MissionController::surveyComplexItemName(), here, -1));
    QVERIFY(survey);
    // The corners lie 100 m north, east, south and west of here, a square standing on its corner
    // with sides of about 141 m.
    survey->surveyAreaPolygon()->appendVertices(QList<QGeoCoordinate> { here.atDistanceAndAzimuth(100, 0),
        here.atDistanceAndAzimuth(100, 90), here.atDistanceAndAzimuth(100, 180), here.atDistanceAndAzimuth(100, 270) });
    // An item in wizard mode counts as incomplete and would block the save, as the wizard row of
    // saveChecksReadiness shows.
    survey->setWizardMode(false);
    CameraCalc* const calc = survey->cameraCalc();
    // The brand name is what makes the camera manual or custom. Both leave the minimum interval at
    // 0, so the custom rows need the value written into the file.
    calc->setCameraBrand(manual ? CameraCalc::canonicalManualCameraName() : calc->xlatCustomCameraName());
    QCOMPARE(calc->isManualCamera(), manual);
    QCOMPARE(calc->minTriggerInterval()->rawValue().toDouble(), 0.0);
    // The survey may need the event loop to run before it is ready, so the state is polled. A save
    // before that would be refused.
    QTRY_COMPARE(master->readyForSaveState(), int(VisualMissionItem::ReadyForSave));
    const QString path = _dir->filePath("camera.plan");
    master->saveToFile(path);
    QVERIFY(QFile::exists(path));

    QJsonDocument document = QJsonDocument::fromJson(readFile(path));
    if (!manual) {
        // The interval as a camera list or an older version wrote it.
        QJsonObject plan = document.object();
        // Each JSON level taken out here is a copy. After the innermost change the levels go back
        // in from the inside out: camera section, transect section, item, item list, mission,
        // plan, document. Leaving out one step would lose the edit.
        QJsonObject missionJson = plan.value("mission").toObject();
        QJsonArray items = missionJson.value("items").toArray();
        bool found = false;
        for (int i = 0; i < items.count(); i++) {
            QJsonObject item = items.at(i).toObject();
            if (item.value("complexItemType").toString() != QLatin1String("survey")) {
                continue;
            }
            QJsonObject inner = item.value("TransectStyleComplexItem").toObject();
            QJsonObject section = inner.value("CameraCalc").toObject();
            // insert() would add a missing key without complaint, so the name is checked first;
            // otherwise a renamed key would leave the test writing a value that nobody reads.
            QVERIFY(section.contains("MinTriggerInterval"));
            // Written straight into the file, the value does not pass the limit for typed input,
            // so 0.05 can stand here although typing stops at 0.1.
            section.insert("MinTriggerInterval", interval);
            inner.insert("CameraCalc", section);
            item.insert("TransectStyleComplexItem", inner);
            items.replace(i, item);
            found = true;
        }
        // Without a survey in the list the loop would change nothing and the rows would test the
        // unedited file.
        QVERIFY(found);
        missionJson.insert("items", items);
        plan.insert("mission", missionJson);
        document.setObject(plan);
        writeFile(path, document.toJson());
    }

    auto other = planViewMaster();
    QVERIFY(other->loadFromFile(path));
    SurveyComplexItem* loaded = nullptr;
    QmlObjectListModel* const items = other->missionController()->visualItems();
    // Items of other types give a null pointer, so the loop runs on until the survey turns up or
    // the list ends.
    for (int i = 0; i < items->count() && !loaded; i++) {
        loaded = items->objectAt<SurveyComplexItem*>(i);
    }
    QVERIFY(loaded);
    QCOMPARE(loaded->cameraCalc()->isManualCamera(), manual);
    // The value must be the exact one from the file: a loader that applied the typed limit would
    // turn 0 or 0.05 into 0.1.
    QCOMPARE(loaded->cameraCalc()->minTriggerInterval()->rawValue().toDouble(), interval);

    // Saved again, the interval goes out as it came in.
    const QString again = _dir->filePath("again.plan");
    other->saveToFile(again);
    QVERIFY(QFile::exists(again));
    auto third = planViewMaster();
    QVERIFY(third->loadFromFile(again));
}

void tst_PlanMasterController::olderFenceAndRallyAreNamed()
{
    const QString path = _dir->filePath("old.plan");
    // Both parts are given in version 1, with a single polygon as a plain list of points and
    // without the version 2 members. The two replaced pieces must match emptyParts letter for
    // letter.
    writeFile(path,
        plan(goodHeader,
            QByteArray(emptyParts)
                .replace(R"("geoFence":{"version":2,"polygons":[],"circles":[]})",
                    R"("geoFence":{"version":1,"polygon":[[1,2],[1,3],[2,3]]})")
                .replace(R"("rallyPoints":{"version":2,"points":[]})",
                    R"("rallyPoints":{"version":1,"points":[[1,2,3]]})")));
    auto master = planViewMaster();
    // Unlike a fault in loadRefusals, an older fence or rally section does not refuse the file.
    // The load succeeds and one message tells of both sections together.
    QVERIFY(master->loadFromFile(path));
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY(_backend->messages.first().contains(QStringLiteral("geofence")));
    QVERIFY(_backend->messages.first().contains(QStringLiteral("rally points")));
}

void tst_PlanMasterController::planCreators_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<int>("count");

    QTest::newRow("fixed wing") << 1 << 3;
    QTest::newRow("multirotor") << 2 << 4;
}

void tst_PlanMasterController::planCreators()
{
    QFETCH(int, vehicleClass);
    QFETCH(int, count);

    // Replaces the multirotor set in init, since the master picks its templates by the offline
    // vehicle class.
    setOfflineVehicle(12, vehicleClass);
    auto master = planViewMaster();
    QVERIFY(master->planCreators());
    QCOMPARE(master->planCreators()->count(), count);
    // The class changes under the plan: the structure scan template goes and comes back.
    setOfflineVehicle(12, vehicleClass == 1 ? 2 : 1);
    // The same master has to follow the change. The fixed wing row goes from 3 templates to 4, the
    // multirotor row from 4 to 3.
    QCOMPARE(master->planCreators()->count(), vehicleClass == 1 ? 4 : 3);
    QCOMPARE(master->planCreators()->get(0)->property("name").toString(), QString("Empty Plan"));
}

void tst_PlanMasterController::flyViewStartOfflineClearsPlan()
{
    // Constructed and started directly, this master is a Fly view one: it has no plan templates,
    // and starting without a vehicle reports the current file as changed once, although none was
    // set.
    PlanMasterController master;
    QSignalSpy fileChanged(&master, &PlanMasterController::currentPlanFileChanged);
    master.start();
    QVERIFY(master.offline());
    QCOMPARE(fileChanged.count(), 1);
    QVERIFY(!master.planCreators());
}

void tst_PlanMasterController::vehicleConnectsCleanPlan()
{
    auto master = planViewMaster();
    fillPlan(*master);
    // The save is what makes the plan clean, and with it replaceable without a question.
    master->saveToFile(_dir->filePath("clean"));
    QVERIFY(!master->dirty());
    QSignalSpy prompt(master.get(), &PlanMasterController::promptForPlanUsageOnVehicleChange);
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    QTRY_VERIFY(!master->offline());
    QCOMPARE(master->managerVehicle(), online.vehicle);
    // No question was asked, and the zero counts that follow show that the filled plan was
    // replaced and not merged.
    QCOMPARE(prompt.count(), 0);
    // The vehicle's (empty) fence and rally points are shown.
    QCOMPARE(master->geoFenceController()->polygons()->count(), 0);
    QCOMPARE(master->rallyPointController()->points()->count(), 0);
    // The plan is edited for the connected vehicle from now on.
    QCOMPARE(SettingsManager::instance()->appSettings()->offlineEditingFirmwareClass()->rawValue().toInt(), 12);
}

void tst_PlanMasterController::vehicleConnectsDirtyPlanPrompts()
{
    auto master = planViewMaster();
    fillPlan(*master);
    // Here the altitude mode stays in the comparison. A mission read would reset it, so the
    // unchanged text also shows that nothing was read from the vehicle over the dirty plan. Making
    // the JSON does not clear the dirty flag.
    const QByteArray shown = master->saveToJson().toJson();
    QSignalSpy prompt(master.get(), &PlanMasterController::promptForPlanUsageOnVehicleChange);
    {
        // The inner scope ends the connection: the vehicle goes away when online is destroyed at
        // the closing brace, while the master lives on to notice it.
        OnlineVehicle online;
        QVERIFY(online.vehicle);
        QTRY_VERIFY(!master->offline());
        QCOMPARE(prompt.count(), 1);
        QCOMPARE(master->saveToJson().toJson(), shown);
    }
    // Going away with the plan still dirty: asked again.
    QTRY_VERIFY(master->offline());
    // The spy counts over both events: one prompt for the arrival, one for the departure.
    QCOMPARE(prompt.count(), 2);
}

void tst_PlanMasterController::onlineLoadMarksDirty()
{
    auto source = planViewMaster();
    fillPlan(*source);
    const QString path = _dir->filePath("p.plan");
    source->saveToFile(path);
    // The file is written offline, and its master is gone before the vehicle appears, so it cannot
    // react to the connection or add messages of its own.
    source.reset();

    OnlineVehicle online;
    QVERIFY(online.vehicle);
    auto master = planViewMaster();
    QVERIFY(!master->offline());
    QVERIFY(master->loadFromFile(path));
    // With a vehicle connected, dirty also means that the vehicle does not have this plan. A fresh
    // load therefore starts dirty, and a save to the file cannot clear it.
    QVERIFY(master->dirty());
    // Saving does not bring the vehicle up to date.
    master->saveToCurrent();
    QVERIFY(master->dirty());
}

void tst_PlanMasterController::onlineLoadTakesPlanFirmware_data()
{
    QTest::addColumn<int>("firmwareClass");
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<int>("preCheck");

    // Firmware 3 is ArduPilot and class 1 a plane. The next row has the firmware of the connected
    // vehicle and differs only in class, so either difference alone must give the mismatch.
    QTest::newRow("ArduPilot plane plan, PX4 multirotor connected")
        << 3 << 1 << int(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
    QTest::newRow("PX4 plane plan, PX4 multirotor connected")
        << 12 << 1 << int(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
    QTest::newRow("a plan of the connected kind") << 12 << 2 << int(MissionController::SendToVehiclePreCheckStateOk);
}

void tst_PlanMasterController::onlineLoadTakesPlanFirmware()
{
    QFETCH(int, firmwareClass);
    QFETCH(int, vehicleClass);
    QFETCH(int, preCheck);

    // The offline vehicle at the time of saving determines the firmware and vehicle type written
    // to the file, so it is set before the source plan is made.
    setOfflineVehicle(firmwareClass, vehicleClass);
    auto source = planViewMaster();
    fillPlan(*source);
    const QString path = _dir->filePath("other.plan");
    source->saveToFile(path);
    source.reset();

    OnlineVehicle online(12, 2);
    QVERIFY(online.vehicle);
    auto master = planViewMaster();
    QVERIFY(!master->offline());
    // Before the load the plan is edited for the connected vehicle. Without this check the change
    // of firmware that follows could not be put down to the file.
    QCOMPARE(master->controllerVehicle()->firmwareType(), 12);
    QVERIFY(master->loadFromFile(path));
    QCOMPARE(master->controllerVehicle()->firmwareType(), firmwareClass);
    QCOMPARE(int(master->controllerVehicle()->vehicleClass()), vehicleClass);
    QCOMPARE(int(master->missionController()->sendToVehiclePreCheck()), preCheck);
    // The settings stay those of the connected vehicle.
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    QCOMPARE(settings->offlineEditingFirmwareClass()->rawValue().toInt(), 12);
    QCOMPARE(settings->offlineEditingVehicleClass()->rawValue().toInt(), 2);

    // A later save records what the plan was made for.
    const QString copy = _dir->filePath("copy.plan");
    master->saveToFile(copy);
    const QJsonObject mission = QJsonDocument::fromJson(readFile(copy)).object().value("mission").toObject();
    QCOMPARE(mission.value("firmwareType").toInt(), firmwareClass);
    // The file holds a MAV_TYPE and not a vehicle class, and many types share one class, so the
    // number is mapped before it is compared.
    QCOMPARE(int(KVXMAVLink::vehicleClassForMavType(mission.value("vehicleType").toInt())), vehicleClass);
}

void tst_PlanMasterController::highLatencyRefuses()
{
    // The last argument makes the link a high latency one. All capabilities are on, so the
    // refusals cannot come from a missing feature.
    OnlineVehicle online(12, 2, capabilitiesAll, true);
    QVERIFY(online.vehicle);
    auto master = planViewMaster();
    QVERIFY(!master->offline());
    QVERIFY(!master->sendToVehicle());
    master->loadFromVehicle();
    // Both refusals must be told, in the order of the calls and with their own wording. For the
    // download the message is the only sign of refusal, as the call hands back no result here.
    QCOMPARE(_backend->messages,
        QStringList(
            { "Upload not supported on high latency links.", "Download not supported on high latency links." }));
}

void tst_PlanMasterController::flyViewLoadOnlyWarns()
{
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    PlanMasterController master;
    master.start();
    QVERIFY(!master.offline());
    // This has to come before the call. It also works as a check: Qt Test fails the test if the
    // warning, with exactly this text, does not appear.
    QTest::ignoreMessage(QtWarningMsg, "PlanMasterController::loadFromVehicle called from Fly view");
    master.loadFromVehicle();
    // No transfer may have started: the Fly view master only writes the warning.
    QVERIFY(!master.syncInProgress());
}

void tst_PlanMasterController::uploadWithoutFenceOrRally()
{
    // The vehicle reports neither fence nor rally support, though the plan has both. The upload
    // must still succeed with the mission alone and without a message.
    OnlineVehicle online(12, 2, capabilityMissionInt | capabilityMavlink2);
    QVERIFY(online.vehicle);
    auto master = planViewMaster();
    fillPlan(*master);
    QVERIFY(!master->geoFenceController()->supported());
    QVERIFY(master->sendToVehicle());
    // The number is the MAVLink mission type: 0 for the mission, 1 for the geofence, 2 for the
    // rally points.
    QTRY_COMPARE(online.testVehicle.mission().uploadsCompleted(0), 1);
    // The chain has to be over before the zeros are checked; looking earlier could miss a fence or
    // rally upload still to come.
    QTRY_VERIFY(!master->syncInProgress());
    QCOMPARE(online.testVehicle.mission().uploadsCompleted(1), 0);
    QCOMPARE(online.testVehicle.mission().uploadsCompleted(2), 0);
    QVERIFY(!master->missionController()->dirty());
    QVERIFY(_backend->messages.isEmpty());
}

void tst_PlanMasterController::uploadAndDownloadCompareEqual()
{
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    auto master = planViewMaster();
    fillPlan(*master);
    QVERIFY(master->sendToVehicle());
    // The rally points are the last part of the chain, so their completion means that the earlier
    // parts have had their turn. The vehicle counts an upload before the master has handled the
    // answer, hence the second wait.
    QTRY_COMPARE_WITH_TIMEOUT(online.testVehicle.mission().uploadsCompleted(2), 1, 5000);
    QTRY_VERIFY(!master->syncInProgress());
    // Three vertices for each of the two polygons, one item for the circle and one for the return
    // point, eight in all.
    QCOMPARE(online.testVehicle.mission().items(1).count(), 3 + 3 + 1 + 1);
    QCOMPARE(online.testVehicle.mission().items(2).count(), 3);
    QVERIFY(!master->dirty());
    QVERIFY2(_backend->messages.isEmpty(), qPrintable(_backend->messages.join('\n')));

    QJsonObject sentFence;
    QJsonObject sentRally;
    master->geoFenceController()->save(sentFence);
    master->rallyPointController()->save(sentRally);

    auto reader = planViewMaster();
    // The spy is set up before the download starts. The rally points are read last, so their
    // signal also marks the end of the mission and the fence.
    QSignalSpy rallyLoaded(reader->rallyPointController(), &RallyPointController::loadComplete);
    reader->loadFromVehicle();
    QVERIFY(rallyLoaded.wait(5000));
    QJsonObject readFence;
    QJsonObject readRally;
    reader->geoFenceController()->save(readFence);
    reader->rallyPointController()->save(readRally);
    QList<MissionItem*> sentItems;
    QList<MissionItem*> readItems;
    // The converted items get this object as parent and are freed with it at the end of the test;
    // the two lists only point to them.
    QObject itemParent;
    MissionController::_convertToMissionItems(master->missionController()->visualItems(), sentItems, &itemParent);
    MissionController::_convertToMissionItems(reader->missionController()->visualItems(), readItems, &itemParent);
    QCOMPARE(readItems.count(), sentItems.count());
    // Home comes from the vehicle's position, not from the plan.
    QCOMPARE(PlanItemTest::describe(readItems).mid(1), PlanItemTest::describe(sentItems).mid(1));
    // Positions travel as whole numbers of 1e-7 degrees and come back slightly rounded, so exact
    // equality cannot be asked for.
    QVERIFY2(nearlyEqual(readFence, sentFence), QJsonDocument(readFence).toJson().constData());
    QVERIFY2(nearlyEqual(readRally, sentRally), QJsonDocument(readRally).toJson().constData());
    QCOMPARE(reader->geoFenceController()->polygons()->count(), 2);
    QVERIFY(!reader->dirty());
}

void tst_PlanMasterController::failedPartMarksDirtyAndIsNamed()
{
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    online.testVehicle.mission().refuse(1, 0, 1); // MAV_MISSION_ERROR on the first fence item
    auto master = planViewMaster();
    fillPlan(*master);
    QVERIFY(master->sendToVehicle());
    // The chain goes on to the rally points.
    QTRY_COMPARE_WITH_TIMEOUT(online.testVehicle.mission().uploadsCompleted(2), 1, 5000);
    QTRY_VERIFY(!master->syncInProgress());
    // Only the refused part stays dirty, and through it the whole plan, so the user still sees
    // that something has not reached the vehicle.
    QVERIFY(master->geoFenceController()->dirty());
    QVERIFY(!master->rallyPointController()->dirty());
    QVERIFY(master->dirty());
    // One message names the part and the vehicle's reason; the part tells nothing of its own.
    const QStringList told = _backend->messages.filter(QStringLiteral("could not be sent"));
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().startsWith(
                 QStringLiteral("Plan upload incomplete: the geofence could not be sent to the vehicle.\nGeoFence: ")),
        qPrintable(told.first()));
    // The fence's own failure message must not appear as well, or the user would be told twice
    // about one failure.
    QVERIFY(std::none_of(_backend->messages.cbegin(), _backend->messages.cend(), [](const QString& message) {
        return message.startsWith(QStringLiteral("GeoFence transfer failed. Error: "));
    }));
}

// A vehicle that acknowledges the fence and the rally points before asking for their items: one
// message names both parts and why, and none reads as if the vehicle had accepted them.
void tst_PlanMasterController::fenceAndRallyFailuresToldOnce()
{
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    // Result 0 means accepted, so the vehicle says yes before it has asked for a single item.
    // Taken at face value, that would count a fence the vehicle never received as sent.
    online.testVehicle.mission().refuse(1, 0, 0); // MAV_MISSION_ACCEPTED before any item
    online.testVehicle.mission().refuse(2, 0, 0);
    auto master = planViewMaster();
    fillPlan(*master);
    // Messages from connecting and from filling the plan are left out; only those of the upload
    // are counted.
    const qsizetype before = _backend->messages.count();
    QVERIFY(master->sendToVehicle());
    // Neither fence nor rally points ever complete, so there is no upload count to wait for; the
    // end of the chain is the only sign.
    QTRY_VERIFY_WITH_TIMEOUT(!master->syncInProgress(), 10000);
    const QStringList told = _backend->messages.mid(before);
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral(
                 "Plan upload incomplete: the geofence, the rally points could not be sent to the vehicle.\n")),
        qPrintable(told.first()));
    QVERIFY(told.first().contains(QStringLiteral("\nGeoFence: The vehicle accepted the upload before asking")));
    QVERIFY(told.first().contains(QStringLiteral("\nRally Points: The vehicle accepted the upload before asking")));
    // The plain text for result 0 would sound like success inside a failure message.
    QVERIFY(!told.first().contains(QStringLiteral("Mission accepted")));
    QVERIFY(master->geoFenceController()->dirty());
    QVERIFY(master->rallyPointController()->dirty());
}

void tst_PlanMasterController::sendPlanFile()
{
    auto source = planViewMaster();
    fillPlan(*source);
    const QString path = _dir->filePath("send.plan");
    source->saveToFile(path);
    source.reset();

    OnlineVehicle online;
    QVERIFY(online.vehicle);
    // The sender deletes itself when its work is done. The QPointer turns null at that moment,
    // which is how the test sees the end without touching a dead object.
    QPointer<PlanMasterController> sender = PlanMasterController::sendPlanToVehicle(online.vehicle, path);
    QVERIFY(sender);
    QTRY_COMPARE_WITH_TIMEOUT(online.testVehicle.mission().uploadsCompleted(2), 1, 5000);
    QTRY_VERIFY(!sender);
    QCOMPARE(online.testVehicle.mission().uploadsCompleted(1), 1);
    QVERIFY(online.testVehicle.mission().items(0).count() > 1);

    // The same through the vehicle.
    online.vehicle->sendPlan(path);
    // The test vehicle goes on counting, so the second upload brings the number to 2.
    QTRY_COMPARE_WITH_TIMEOUT(online.testVehicle.mission().uploadsCompleted(2), 2, 5000);
}

void tst_PlanMasterController::sendPlanRefusedFileDeletesSender()
{
    const QString path = _dir->filePath("bad.plan");
    // The JSON breaks off after the first member, so the file fails while being parsed.
    writeFile(path, "{\"fileType\":\"Plan\",");
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    QPointer<PlanMasterController> sender = PlanMasterController::sendPlanToVehicle(online.vehicle, path);
    // The sender has to go away after a failed load too, or it would stay behind with no transfer
    // to end it. The wait lets a deletion that needs the event loop take place.
    QTRY_VERIFY(!sender);
    QCOMPARE(online.testVehicle.mission().uploadsCompleted(0), 0);
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY(_backend->messages.first().startsWith(QStringLiteral("Error loading Plan file")));
}

// A vehicle that goes away during the upload ends it: the sender no longer waits for a chain that
// cannot finish.
void tst_PlanMasterController::sendPlanVehicleGoneDeletesSender()
{
    auto source = planViewMaster();
    fillPlan(*source);
    const QString path = _dir->filePath("send.plan");
    source->saveToFile(path);
    source.reset();

    OnlineVehicle online;
    QVERIFY(online.vehicle);
    QPointer<PlanMasterController> sender = PlanMasterController::sendPlanToVehicle(online.vehicle, path);
    QVERIFY(sender);
    // The event loop has not run since the call, so the upload cannot have finished. The check
    // makes sure that the vehicle is taken away in the middle of a transfer.
    QVERIFY(sender->syncInProgress());
    // Dropping the links makes the vehicle go away while online and its test vehicle still exist.
    online.links.clear();
    QTRY_VERIFY(!sender);
}

void tst_PlanMasterController::removeAllFromVehicleOnlySupported()
{
    // Mission and rally points are supported, the geofence is not.
    OnlineVehicle online(12, 2, capabilityMissionInt | capabilityMavlink2 | capabilityRally);
    QVERIFY(online.vehicle);
    // A fence item already on the vehicle shows whether the unsupported part is left alone; it
    // must still be there at the end.
    online.testVehicle.mission().items(1).append(TestVehicleMission::Item());
    auto master = planViewMaster();
    fillPlan(*master);
    const int clearsBefore = online.testVehicle.receivedOf(45).count(); // MISSION_CLEAR_ALL
    master->removeAllFromVehicle();
    // The plan is clean as soon as the call returns, before the vehicle has answered either clear.
    QVERIFY(!master->dirty());
    // Two more clears than before: one for the mission, one for the rally points, none for the
    // geofence.
    QTRY_COMPARE(online.testVehicle.receivedOf(45).count(), clearsBefore + 2);
    QTRY_VERIFY(!master->syncInProgress());
    QCOMPARE(online.testVehicle.mission().items(1).count(), 1);
}

// A vehicle that never answers the geofence and rally point clears: once both have given up, one
// message names the two parts that failed; the mission, which was cleared, is not in it.
void tst_PlanMasterController::unansweredClearsAreOneMessage()
{
    OnlineVehicle online;
    QVERIFY(online.vehicle);
    online.vehicle->service<MissionManager>()->setTiming(200, 50);
    // Unequal, so the two failures do not arrive together by chance.
    online.vehicle->service<GeoFenceManager>()->setTiming(150, 50);
    online.vehicle->service<RallyPointManager>()->setTiming(250, 50);
    online.testVehicle.dropIncomingIf(
        [](const mavlink_message_t& message) {
            // Other traffic goes through, so the connection stays up. Only clears for the geofence
            // and the rally points are dropped; the mission's clear, type 0, reaches the vehicle
            // and is answered.
            if (message.msgid != MAVLINK_MSG_ID_MISSION_CLEAR_ALL) {
                return false;
            }
            mavlink_mission_clear_all_t clear;
            mavlink_decode_mission_clear_all(&message, &clear);
            return clear.mission_type != 0;
        },
        1000);
    auto master = planViewMaster();
    fillPlan(*master);
    // Both spies must exist before the clears are sent, so that neither completion is missed. Each
    // part has to report exactly once.
    QSignalSpy fenceCleared(online.vehicle->service<GeoFenceManager>(), &GeoFenceManager::removeAllComplete);
    QSignalSpy rallyCleared(online.vehicle->service<RallyPointManager>(), &RallyPointManager::removeAllComplete);
    master->removeAllFromVehicle();
    QTRY_VERIFY_WITH_TIMEOUT(fenceCleared.count() == 1 && rallyCleared.count() == 1, 30000);
    QTRY_VERIFY(!master->syncInProgress());
    // Here true reports an error, the expected end of a clear that got no answer.
    QCOMPARE(fenceCleared.first().first().toBool(), true);
    QCOMPARE(rallyCleared.first().first().toBool(), true);
    // The part that fails first must not be told alone: its text is held until the other has ended
    // as well, and both go out together, one line each with the geofence first.
    QCOMPARE(_backend->messages.count(), 1);
    const QStringList lines = _backend->messages.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.count(), 2);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("GeoFence transfer failed. Error: ")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("Rally Point transfer failed. Error: ")), qPrintable(lines.at(1)));
    QVERIFY(online.testVehicle.mission().items(0).isEmpty());
}

// Gives the tests an event loop for timers and sockets without needing a display. The moc include
// after it is required because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_PlanMasterController)
#include "tst_PlanMasterController.moc"
