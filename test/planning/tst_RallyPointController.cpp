// The rally point controller: its "rallyPoints" object (version 2 read, version 1 left out with a
// notice, no version refused), the altitude of added points, the current point after a removal,
// and edits of a point marking the plan changed.
#include "GeoFenceController.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "RallyPoint.h"
#include "RallyPointController.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanMasterTest;

namespace {

// It has no altitude; a test that needs one builds its own coordinate from this latitude and
// longitude.
const QGeoCoordinate here(47.3977, 8.5456);

} // namespace

// The rally controller is not built alone but taken from a plan master, because several tests
// check that an edit of a point reaches the master's dirty flag. init() gives each row a fresh
// master for an offline vehicle, and _make() replaces it where a test needs another firmware or
// vehicle class.
class tst_RallyPointController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void load_data();
    void load();
    void saveRoundTrip();
    void addPointAltitude_data();
    void addPointAltitude();
    void removePointMovesCurrent_data();
    void removePointMovesCurrent();
    void pointEditsMarkPlanDirty();
    void removePointMarksPlanDirty();
    void editorFieldsLatitudeFirst();
    void supportedFollowsCapabilities();
    void supportedOffline();

private:
    // Replaces _master, so a controller or point pointer taken from the old one is dead
    // afterwards. Tests call it first and fetch the rally controller after it.
    void _make(int firmwareClass, int vehicleClass);

    std::unique_ptr<PlanMasterController> _master;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_RallyPointController::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoRallyPointControllerTest"));
}

void tst_RallyPointController::init()
{
    // The backend is there before the master is made and, in cleanup(), until after the master is
    // gone.
    _backend = std::make_unique<VehicleTestBackend>();
    PlanItemTest::installTerrainRecorder();
    _make(12, 2);
}

void tst_RallyPointController::cleanup()
{
    // The order is written out because the members would otherwise be destroyed in reverse of
    // their declaration, the backend before the master.
    _master.reset();
    _backend.reset();
}

void tst_RallyPointController::_make(int firmwareClass, int vehicleClass)
{
    // The old master goes before the offline vehicle changes, and the new one is made after it, so
    // it starts out with the new classes.
    _master.reset();
    setOfflineVehicle(firmwareClass, vehicleClass);
    _master = planViewMaster();
}

void tst_RallyPointController::load_data()
{
    QTest::addColumn<QByteArray>("json");
    // The return value of load(). The error column is compared as a whole text and has to be empty
    // where the load succeeds; notice says just whether loadNotice() has any text.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("points");

    // Version 1 is no error: the load succeeds, but the one point in the file is left out and the
    // notice tells the operator.
    QTest::newRow("version 1 dropped, with a notice")
        << QByteArray(R"({"version":1,"points":[[1,2,3]]})") << true << QString() << true << 0;
    QTest::newRow("no version") << QByteArray(R"({"points":[]})") << false
                                << QString("The following required keys are missing: version") << false << 0;
    QTest::newRow("version 3") << QByteArray(R"({"version":3,"points":[]})") << false
                               << QString("Rally Points supports version 2") << false << 0;
    // The first point is good and the second is not, and the expected count is 0: a file that
    // fails part way leaves no points behind.
    QTest::newRow("point without altitude") << QByteArray(R"({"version":2,"points":[[1,2,3],[1,2]]})") << false
                                            << QString("Rally: Coordinate array must contain 3 values") << false << 0;
    // The message counts points from 1, so the bad entry at index 1 is called point 2.
    QTest::newRow("latitude past the pole") << QByteArray(R"({"version":2,"points":[[1,2,3],[94.4,8.5,30]]})") << false
                                            << QString("Rally: point 2 is not a valid coordinate") << false << 0;
    // A null longitude passes the count of three values and is refused later, as a coordinate that
    // is not valid.
    QTest::newRow("longitude unknown") << QByteArray(R"({"version":2,"points":[[47.1,null,30]]})") << false
                                       << QString("Rally: point 1 is not a valid coordinate") << false << 0;
    // The last part of the message reads key, type found, type expected.
    QTest::newRow("points not an array") << QByteArray(R"({"version":2,"points":{}})") << false
                                         << QString("Incorrect value type - key:type:expected points:Object:Array")
                                         << false << 0;
    QTest::newRow("two points") << QByteArray(R"({"version":2,"points":[[1,2,3],[1.5,2.5,40]]})") << true << QString()
                                << false << 2;
}

void tst_RallyPointController::load()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, notice);
    QFETCH(int, points);

    RallyPointController* const rally = _master->rallyPointController();
    QString errorString;
    // The controller is new for each row, so the points counted below come from this load alone.
    QCOMPARE(rally->load(QJsonDocument::fromJson(json).object(), errorString), ok);
    QCOMPARE(errorString, error);
    QCOMPARE(!rally->loadNotice().isEmpty(), notice);
    QCOMPARE(rally->points()->count(), points);
    // The one row that loads points has two of them, which is why index 1 can be read here without
    // a check.
    if (points > 0) {
        // Loading uses the same list that edits change, but it must not leave the plan marked as
        // changed.
        QVERIFY(!rally->dirty());
        QCOMPARE(rally->currentRallyPoint(), rally->points()->get(0));
        // A point is stored as latitude, longitude, altitude: [1.5, 2.5, 40].
        QCOMPARE(rally->points()->objectAt<RallyPoint*>(1)->coordinate(), QGeoCoordinate(1.5, 2.5, 40));
    }
}

void tst_RallyPointController::saveRoundTrip()
{
    RallyPointController* const rally = _master->rallyPointController();
    rally->addPoint(here);
    // The first point gets its own altitude, 25, before the second is added, because an added
    // point takes over the altitude of the one before it. Hence the 25 expected for the second
    // point below.
    rally->points()->objectAt<RallyPoint*>(0)->setCoordinate(QGeoCoordinate(47.1, 8.1, 25));
    rally->addPoint(here.atDistanceAndAzimuth(100, 90));
    QJsonObject json;
    rally->save(json);
    QCOMPARE(json.value("version").toInt(), 2);
    const QJsonArray points = json.value("points").toArray();
    QCOMPARE(points.count(), 2);
    QCOMPARE(points[0].toArray(), QJsonArray({ 47.1, 8.1, 25 }));
    QCOMPARE(points[1].toArray().at(2).toDouble(), 25.0);

    // A second master that shares no points with the first. Saving from it again and comparing the
    // whole objects shows any value the load lost or altered.
    PlanMasterController other;
    QString errorString;
    QVERIFY(other.rallyPointController()->load(json, errorString));
    QJsonObject again;
    other.rallyPointController()->save(again);
    QCOMPARE(again, json);
}

void tst_RallyPointController::addPointAltitude_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<double>("first");

    QTest::newRow("multirotor: the metadata's default") << 2 << 0.0;
    // The expected value is read from the settings, so the row follows the configured altitude.
    // QtTest calls this slot before init(), so _master cannot be used here.
    QTest::newRow("fixed wing: the default mission altitude")
        << 1 << SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
}

void tst_RallyPointController::addPointAltitude()
{
    QFETCH(int, vehicleClass);
    QFETCH(double, first);

    // init() has already made a multirotor master; this replaces it with one of the row's vehicle
    // class before the controller is fetched.
    _make(12, vehicleClass);
    RallyPointController* const rally = _master->rallyPointController();
    // The altitude that comes with the clicked position, 999 here and 888 below, must be ignored.
    rally->addPoint(QGeoCoordinate(here.latitude(), here.longitude(), 999));
    QCOMPARE(rally->points()->objectAt<RallyPoint*>(0)->coordinate().altitude(), first);
    QVERIFY(rally->dirty());
    QCOMPARE(rally->currentRallyPoint(), rally->points()->get(0));
    // With 33 on the first point, the next one must start at 33, not at the default that the first
    // got.
    rally->points()->objectAt<RallyPoint*>(0)->setCoordinate(QGeoCoordinate(here.latitude(), here.longitude(), 33));
    rally->addPoint(QGeoCoordinate(here.latitude(), here.longitude(), 888));
    QCOMPARE(rally->points()->objectAt<RallyPoint*>(1)->coordinate().altitude(), 33.0);
    // The point just added becomes the current one, so the editor moves on to it.
    QCOMPARE(rally->currentRallyPoint(), rally->points()->get(1));
}

void tst_RallyPointController::removePointMovesCurrent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("current"); // index before the removal; -1 none

    // The point after the removed one becomes current. The indexes count before the removal, so
    // the former second is at index 0 by the time it is checked.
    QTest::newRow("first of three: the former second") << 3 << 0 << 1;
    QTest::newRow("middle of three: the former third") << 3 << 1 << 2;
    // Nothing follows the last point, so the one before it, index 1, becomes current.
    QTest::newRow("last of three: the new last") << 3 << 2 << 1;
    QTest::newRow("the only point: none") << 1 << 0 << -1;
}

void tst_RallyPointController::removePointMovesCurrent()
{
    QFETCH(int, count);
    QFETCH(int, removed);
    QFETCH(int, current);

    RallyPointController* const rally = _master->rallyPointController();
    for (int i = 0; i < count; i++) {
        // The points lie 0, 50 and 100 m to the north. Adding them leaves the last one current, so
        // the rows also show that the current point moves when a different one is removed.
        rally->addPoint(here.atDistanceAndAzimuth(50 * i, 0));
    }
    // The pointers are kept because indexes shift: after index 0 is removed, the former index 1 is
    // found at 0. Afterwards they are just compared, so the entry of the removed point is not
    // followed.
    QList<QObject*> points;
    for (int i = 0; i < count; i++) {
        points << rally->points()->get(i);
    }
    rally->removePoint(points[removed]);
    QCOMPARE(rally->points()->count(), count - 1);
    QCOMPARE(rally->currentRallyPoint(), current < 0 ? nullptr : points[current]);
}

void tst_RallyPointController::pointEditsMarkPlanDirty()
{
    RallyPointController* const rally = _master->rallyPointController();
    rally->addPoint(here);
    // Adding the point has already marked the plan; clearing that leaves the move below as the one
    // thing that can mark it again.
    _master->setDirty(false);
    QVERIFY(!_master->dirty());
    // Dragging the point on the map.
    auto* const point = rally->points()->objectAt<RallyPoint*>(0);
    point->setCoordinate(here.atDistanceAndAzimuth(10, 0));
    QVERIFY(rally->dirty());
    QVERIFY(_master->dirty());
    // Editing its altitude field, after a save made it clean.
    _master->setDirty(false);
    // Entry 2 is the altitude, by the order editorFieldsLatitudeFirst() checks. It is written
    // through the property the editor reads, so the test takes the operator's way in.
    point->property("textFieldFacts").toList().at(2).value<Fact*>()->setRawValue(60.0);
    QVERIFY(_master->dirty());
    // The field and the point's coordinate must stay one value: 60 typed in the field is the
    // altitude that coordinate() gives.
    QCOMPARE(point->coordinate().altitude(), 60.0);
}

// The rally point editor shows its fields in textFieldFacts order: latitude, longitude, altitude.
void tst_RallyPointController::editorFieldsLatitudeFirst()
{
    RallyPointController* const rally = _master->rallyPointController();
    rally->addPoint(here);
    auto* const point = rally->points()->objectAt<RallyPoint*>(0);
    QStringList names;
    QList<double> values;
    for (const QVariant& field : point->property("textFieldFacts").toList()) {
        names << field.value<Fact*>()->name();
        values << field.value<Fact*>()->rawValue().toDouble();
    }
    QCOMPARE(names,
        QStringList({ QStringLiteral("Latitude"), QStringLiteral("Longitude"), QStringLiteral("RelativeAltitude") }));
    // Names alone could hide swapped values; latitude 47.3977 and longitude 8.5456 are too far
    // apart to be mistaken for each other.
    QCOMPARE(values.value(0), here.latitude());
    QCOMPARE(values.value(1), here.longitude());
}

void tst_RallyPointController::removePointMarksPlanDirty()
{
    RallyPointController* const rally = _master->rallyPointController();
    rally->addPoint(here);
    rally->addPoint(here.atDistanceAndAzimuth(50, 0));
    _master->setDirty(false);
    // Made after the plan was set clean, so the spy counts changes caused by the removal and not
    // the earlier ones.
    QSignalSpy dirty(_master.get(), &PlanMasterController::dirtyChanged);
    rally->removePoint(rally->points()->get(0));
    QVERIFY(rally->dirty());
    QVERIFY(_master->dirty());
    QVERIFY(!dirty.isEmpty());
    // An object that is not one of the points changes nothing.
    _master->setDirty(false);
    // It lives on the stack, so removePoint() must neither drop a point for it nor delete it.
    QObject stranger;
    rally->removePoint(&stranger);
    QVERIFY(!_master->dirty());
    QCOMPARE(rally->points()->count(), 1);
}

void tst_RallyPointController::supportedOffline()
{
    // Rally points and the geofence are planned before any vehicle is there, for either firmware.
    for (const int firmwareClass : { 12, 3 }) {
        _make(firmwareClass, 2);
        QVERIFY(_master->offline());
        QVERIFY2(_master->rallyPointController()->supported(), qPrintable(QString::number(firmwareClass)));
        QVERIFY2(_master->geoFenceController()->supported(), qPrintable(QString::number(firmwareClass)));
    }
}

void tst_RallyPointController::supportedFollowsCapabilities()
{
    // The vehicle starts with the fence capability but without the one for rally points, so the
    // two controllers must answer differently.
    OnlineVehicle online(12, 2, capabilityMissionInt | capabilityMavlink2 | capabilityFence);
    QVERIFY(online.vehicle);
    // The master learns of the vehicle through the event loop, so this polls until it has left
    // offline.
    QTRY_VERIFY(!_master->offline());
    RallyPointController* const rally = _master->rallyPointController();
    QVERIFY(!rally->supported());
    QVERIFY(_master->geoFenceController()->supported());
    QSignalSpy supported(rally, &PlanElementController::supportedChanged);
    // The capabilities change on a vehicle already connected. The controller has to say so by
    // signal, or a view that has read supported() would keep the old answer.
    online.vehicle->applyCapabilityBits(capabilitiesAll);
    QVERIFY(!supported.isEmpty());
    QVERIFY(rally->supported());
}

QTEST_GUILESS_MAIN(tst_RallyPointController)
#include "tst_RallyPointController.moc"
