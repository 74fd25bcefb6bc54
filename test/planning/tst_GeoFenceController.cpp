// The geofence controller: its "geoFence" object (version 2 read, older versions left out with a
// notice), the breach return altitude folded into saves and uploads, the default shapes of the add
// operations, dirty tracking, and the firmware's own circular fence from the parameters of a test
// vehicle over UDP.
#include "GeoFenceController.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanMasterTest;

namespace {

const QGeoCoordinate here(47.3977, 8.5456);

// Builds a square of `side` metres with `here` as its north-west corner, going clockwise: east,
// then south, then back west. The polygon is owned by `parent`.
KVXFencePolygon* square(QObject* parent, bool inclusion, double side)
{
    auto* const polygon = new KVXFencePolygon(inclusion, parent);
    polygon->appendVertices(QList<QGeoCoordinate> { here, here.atDistanceAndAzimuth(side, 90),
        here.atDistanceAndAzimuth(side, 90).atDistanceAndAzimuth(side, 180), here.atDistanceAndAzimuth(side, 180) });
    return polygon;
}

// Each value is stored as a double on component 1, including the integers of the data table.
Fact* parameter(const QString& name, const QVariant& value)
{
    auto* const fact = new Fact(1, name, FactMetaData::valueTypeDouble);
    fact->setRawValue(value);
    return fact;
}

} // namespace

class tst_GeoFenceController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void load_data();
    void load();
    void saveFoldsAltitude();
    void roundTrip();
    void addInclusionCircle_data();
    void addInclusionCircle();
    void addInclusionPolygon();
    void deleteOutOfRange();
    void editsMarkDirty();
    void returnPointAloneHoldsNoItems();
    void paramCircularFence_data();
    void paramCircularFence();
    void uploadFoldsAltitude_data();
    void uploadFoldsAltitude();

private:
    // Members are destroyed in reverse order, which would take the backend first; cleanup()
    // therefore resets both by hand.
    std::unique_ptr<PlanMasterController> _master;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_GeoFenceController::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoGeoFenceControllerTest"));
}

void tst_GeoFenceController::init()
{
    // The backend has to stand before the master is created and is taken down after it.
    _backend = std::make_unique<VehicleTestBackend>();
    PlanItemTest::installTerrainRecorder();
    // 12 is the autopilot number that the PX4 rows of paramCircularFence_data() use as well.
    setOfflineVehicle(12, 2);
    _master = planViewMaster();
}

void tst_GeoFenceController::cleanup()
{
    // The master goes first, while the backend it was created on still exists.
    _master.reset();
    _backend.reset();
}

void tst_GeoFenceController::load_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("polygons");

    // An object without a version counts as an empty fence: the load succeeds, with neither error
    // nor notice.
    QTest::newRow("no version") << QByteArray("{}") << true << QString() << false << 0;
    // An old version is no error: the load returns true, its polygon is left out and only the
    // notice tells the user.
    QTest::newRow("version 1 dropped, with a notice")
        << QByteArray(R"({"version":1,"polygon":[[1,2],[1,3],[2,3]]})") << true << QString() << true << 0;
    // A newer version is refused outright, with an error and no notice.
    QTest::newRow("version 3") << QByteArray(R"({"version":3,"polygons":[],"circles":[]})") << false
                               << QString("GeoFence supports version 2") << false << 0;
    QTest::newRow("polygon a number") << QByteArray(R"({"version":2,"polygons":[1],"circles":[]})") << false
                                      << QString("GeoFence polygon not stored as object") << false << 0;
    QTest::newRow("circle a number") << QByteArray(R"({"version":2,"polygons":[],"circles":[true]})") << false
                                     << QString("GeoFence circle not stored as object") << false << 0;
    // Both arrays are required in version 2, even when one would be empty.
    QTest::newRow("circles missing") << QByteArray(R"({"version":2,"polygons":[]})") << false
                                     << QString("The following required keys are missing: circles") << false << 0;
    QTest::newRow("return point without altitude")
        << QByteArray(R"({"version":2,"polygons":[],"circles":[],"breachReturn":[1,2]})") << false
        << QString("Coordinate array must contain 3 values") << false << 0;
    // The polygon carries a version of its own, 1, which is independent of the fence's version 2.
    QTest::newRow("one polygon")
        << QByteArray(
               R"({"version":2,"circles":[],"polygons":[{"version":1,"inclusion":false,"polygon":[[1,2],[1,3],[2,3]]}]})")
        << true << QString() << false << 1;
}

void tst_GeoFenceController::load()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, notice);
    QFETCH(int, polygons);

    GeoFenceController* const fence = _master->geoFenceController();
    QString errorString;
    QCOMPARE(fence->load(QJsonDocument::fromJson(json).object(), errorString), ok);
    // Compared for successful rows too, where the string must have stayed empty.
    QCOMPARE(errorString, error);
    QCOMPARE(!fence->loadNotice().isEmpty(), notice);
    // A refused file leaves no polygons behind, just as an empty one does.
    QCOMPARE(fence->polygons()->count(), polygons);
    // Loaded content equals what is stored, so it does not count as an edit.
    if (ok) {
        QVERIFY(!fence->dirty());
    }
}

void tst_GeoFenceController::saveFoldsAltitude()
{
    GeoFenceController* const fence = _master->geoFenceController();
    // The point brings an altitude of 10 and the Fact says 42.5, so the saved array shows which of
    // the two wins.
    fence->setBreachReturnPoint(QGeoCoordinate(47.1, 8.2, 10));
    fence->breachReturnAltitude()->setRawValue(42.5);
    QJsonObject json;
    fence->save(json);
    QCOMPARE(json.value("version").toInt(), 2);
    QCOMPARE(json.value("breachReturn").toArray(), QJsonArray({ 47.1, 8.2, 42.5 }));
    // Saving also writes the Fact's altitude back into the point, so 10 has become 42.5 in the
    // controller itself.
    QCOMPARE(fence->breachReturnPoint().altitude(), 42.5);
}

void tst_GeoFenceController::roundTrip()
{
    GeoFenceController* const fence = _master->geoFenceController();
    fence->polygons()->append(square(fence, true, 100));
    // The second polygon is an exclusion, so the check at index 1 covers both the order of the
    // shapes and their inclusion flag.
    fence->polygons()->append(square(fence, false, 30));
    fence->circles()->append(new KVXFenceCircle(here, 150, true, fence));
    fence->setBreachReturnPoint(here.atDistanceAndAzimuth(20, 45));
    fence->breachReturnAltitude()->setRawValue(35.0);
    QJsonObject first;
    fence->save(first);

    // A second master starts without any of these shapes, so everything it saves must have come
    // through the JSON.
    PlanMasterController other;
    QString errorString;
    QVERIFY2(other.geoFenceController()->load(first, errorString), qPrintable(errorString));
    QCOMPARE(other.geoFenceController()->polygons()->count(), 2);
    QVERIFY(!other.geoFenceController()->polygons()->objectAt<KVXFencePolygon*>(1)->inclusion());
    QJsonObject second;
    other.geoFenceController()->save(second);
    // QJsonObject keeps its keys sorted, so the texts differ only if a value or the order within
    // an array differs. Coordinates must survive loading and saving digit for digit.
    QCOMPARE(QJsonDocument(second).toJson(), QJsonDocument(first).toJson());
}

void tst_GeoFenceController::addInclusionCircle_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("radius");

    // Both radii are 0.75 of half the shorter side: 4000 / 2 * 0.75 = 1500 and 1000 / 2 * 0.75 =
    // 375.
    QTest::newRow("10 km by 4 km: at most 1500 m") << 10000.0 << 4000.0 << 1500.0;
    QTest::newRow("2 km by 1 km") << 2000.0 << 1000.0 << 375.0;
}

void tst_GeoFenceController::addInclusionCircle()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, radius);

    GeoFenceController* const fence = _master->geoFenceController();
    const QGeoCoordinate topLeft = here;
    // The corner takes its latitude from a walk south and its longitude from a walk east, which
    // gives a rectangle aligned with the map.
    const QGeoCoordinate bottomRight(
        topLeft.atDistanceAndAzimuth(height, 180).latitude(), topLeft.atDistanceAndAzimuth(width, 90).longitude());
    fence->addInclusionCircle(topLeft, bottomRight);
    QCOMPARE(fence->circles()->count(), 1);
    auto* const circle = fence->circles()->objectAt<KVXFenceCircle*>(0);
    QVERIFY(qAbs(circle->radius()->rawValue().toDouble() - radius) < 1.0);
    QVERIFY(circle->inclusion());
    QVERIFY(circle->interactive());
    // The centre lies half a diagonal from the corner, for 10 km by 4 km hypot(5000, 2000), about
    // 5385 m. The 5 m allow for the curvature, as the northern and southern edges differ slightly
    // in length.
    QVERIFY(qAbs(circle->center().distanceTo(topLeft) - std::hypot(width / 2, height / 2)) < 5.0);
    QVERIFY(fence->dirty());
    QVERIFY(fence->containsItems());
}

void tst_GeoFenceController::addInclusionPolygon()
{
    GeoFenceController* const fence = _master->geoFenceController();
    fence->circles()->append(new KVXFenceCircle(here, 10, true, fence));
    // An interactive circle is put in first to show that adding a polygon takes the interaction
    // away from shapes of the other kind too.
    fence->circles()->objectAt<KVXFenceCircle*>(0)->setInteractive(true);
    const QGeoCoordinate bottomRight(
        here.atDistanceAndAzimuth(1000, 180).latitude(), here.atDistanceAndAzimuth(2000, 90).longitude());
    fence->addInclusionPolygon(here, bottomRight);
    auto* const polygon = fence->polygons()->objectAt<KVXFencePolygon*>(0);
    QCOMPARE(polygon->count(), 4);
    QVERIFY(polygon->interactive());
    QVERIFY(!fence->circles()->objectAt<KVXFenceCircle*>(0)->interactive());
    // 0.75 of the half extents around the centre: 1500 m by 750 m, top-left first, clockwise.
    const QGeoCoordinate first = polygon->vertexCoordinate(0);
    // Two metres of tolerance cover the difference between degrees and distances on a sphere.
    QVERIFY(qAbs(first.distanceTo(polygon->vertexCoordinate(1)) - 1500) < 2);
    QVERIFY(qAbs(polygon->vertexCoordinate(1).distanceTo(polygon->vertexCoordinate(2)) - 750) < 2);
    // Vertex 0 lies north of vertex 3 and west of vertex 1, which fixes both the starting corner
    // and the direction.
    QVERIFY(first.latitude() > polygon->vertexCoordinate(3).latitude());
    QVERIFY(first.longitude() < polygon->vertexCoordinate(1).longitude());
}

void tst_GeoFenceController::deleteOutOfRange()
{
    GeoFenceController* const fence = _master->geoFenceController();
    fence->polygons()->append(square(fence, true, 100));
    // With one polygon and no circles, -1, 1 and circle 0 are the nearest indexes outside the
    // lists; each call must leave them unchanged.
    fence->deletePolygon(-1);
    fence->deletePolygon(1);
    fence->deleteCircle(0);
    QCOMPARE(fence->polygons()->count(), 1);
    fence->deletePolygon(0);
    QCOMPARE(fence->polygons()->count(), 0);
}

void tst_GeoFenceController::editsMarkDirty()
{
    GeoFenceController* const fence = _master->geoFenceController();
    fence->polygons()->append(square(fence, true, 100));
    QVERIFY(fence->dirty());
    fence->setDirty(false);
    QVERIFY(!fence->dirty());
    // Clearing reaches down to the shapes, so a later edit is again a change from clean to dirty.
    QVERIFY(!fence->polygons()->objectAt<KVXFencePolygon*>(0)->dirty());
    // The spy is made after the clearing, so it counts only what the vertex edit sets off.
    QSignalSpy dirtyChanged(_master.get(), &PlanMasterController::dirtyChanged);
    // One moved vertex has to travel up from polygon to fence to master, with the master
    // announcing it.
    fence->polygons()->objectAt<KVXFencePolygon*>(0)->adjustVertex(0, here.atDistanceAndAzimuth(5, 0));
    QVERIFY(fence->dirty());
    QVERIFY(_master->dirty());
    QVERIFY(!dirtyChanged.isEmpty());
    // Clean again, the next edit is seen again.
    _master->setDirty(false);
    fence->breachReturnAltitude()->setRawValue(77.0);
    QVERIFY(fence->dirty());
}

void tst_GeoFenceController::returnPointAloneHoldsNoItems()
{
    GeoFenceController* const fence = _master->geoFenceController();
    fence->setBreachReturnPoint(here);
    // Only shapes count as items; the return point still makes the fence dirty and is still wiped
    // by removeAll().
    QVERIFY(!fence->containsItems());
    QVERIFY(fence->dirty());
    fence->removeAll();
    QVERIFY(!fence->breachReturnPoint().isValid());
}

void tst_GeoFenceController::paramCircularFence_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<double>("radius");

    // The radius comes first because the test later changes names.first() and expects the fence to
    // follow it.
    const QStringList apm = { "FENCE_RADIUS", "FENCE_ENABLE", "FENCE_TYPE" };
    // 7 is 4 + 2 + 1 and 5 is 4 + 1, so the two rows differ only in the bit of value 2, the one
    // for the circle.
    QTest::newRow("ArduPilot circle fence (type 7)") << 3 << apm << QVariantList({ 300, 1, 7 }) << 300.0;
    QTest::newRow("ArduPilot without the circle bit (type 5)") << 3 << apm << QVariantList({ 300, 1, 5 }) << 0.0;
    QTest::newRow("ArduPilot fence disabled") << 3 << apm << QVariantList({ 300, 0, 7 }) << 0.0;
    // A missing parameter switches the fence off, with a radius of 0 and no assumed default.
    QTest::newRow("ArduPilot without FENCE_TYPE") << 3 << QStringList({ "FENCE_RADIUS", "FENCE_ENABLE" })
                                                  << QVariantList({ 300, 1 }) << 0.0;
    QTest::newRow("PX4 GF_MAX_HOR_DIST") << 12 << QStringList({ "GF_MAX_HOR_DIST" }) << QVariantList({ 250 })
                                         << 250.0;
    QTest::newRow("PX4 without it") << 12 << QStringList() << QVariantList() << 0.0;
}

void tst_GeoFenceController::paramCircularFence()
{
    QFETCH(int, autopilot);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, values);
    QFETCH(double, radius);

    OnlineVehicle online(uint8_t(autopilot), 2);
    QVERIFY(online.vehicle);
    // The master moves from the offline vehicle to the connected one asynchronously, and the
    // controller reads the parameters of the vehicle it currently has.
    QTRY_VERIFY(!_master->offline());
    GeoFenceController* const fence = _master->geoFenceController();
    // Until the parameters are reported ready the radius reads 0.
    QCOMPARE(fence->paramCircularFence(), 0.0);

    ParameterManager* const parameters = online.vehicle->parameterManager();
    for (int i = 0; i < names.count(); i++) {
        parameters->addParameter(online.vehicle->defaultComponentId(), parameter(names[i], values[i]));
    }
    // Placed after the parameters are added, so the signal counted is the one caused by setting
    // them ready. It is expected in rows with radius 0 too.
    QSignalSpy changed(fence, &GeoFenceController::paramCircularFenceChanged);
    parameters->setParametersReady(true);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(fence->paramCircularFence(), radius);
    // Rows without a circular fence have no radius whose change could be followed.
    if (radius > 0) {
        // The watched parameter's change is seen.
        changed.clear();
        // Component -1 finds the parameter that was added under the vehicle's default component
        // id.
        parameters->getParameter(-1, names.first())->setRawValue(500);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(fence->paramCircularFence(), 500.0);
    }
}

void tst_GeoFenceController::uploadFoldsAltitude_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("sent");

    // Read from the settings, so the expected value follows the configured default and is not a
    // second copy of it.
    const double defaultAltitude
        = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    QTest::newRow("the altitude set") << 55.0 << 55.0;
    // With NaN in the Fact neither source holds a usable altitude, and the upload falls back to
    // the mission default.
    QTest::newRow("not a number: the default") << qQNaN() << defaultAltitude;
}

void tst_GeoFenceController::uploadFoldsAltitude()
{
    QFETCH(double, altitude);
    QFETCH(double, sent);

    OnlineVehicle online;
    QVERIFY(online.vehicle);
    QTRY_VERIFY(!_master->offline());
    GeoFenceController* const fence = _master->geoFenceController();
    fence->circles()->append(new KVXFenceCircle(here, 120, true, fence));
    // A point taken from the map carries no altitude of its own.
    fence->setBreachReturnPoint(here.atDistanceAndAzimuth(30, 0));
    fence->breachReturnAltitude()->setRawValue(altitude);
    QSignalSpy sent1(fence, &GeoFenceController::syncInProgressChanged);
    fence->sendToVehicle();
    // The argument 1 picks the fence list of the test vehicle, apart from its other mission lists;
    // its counter rises once the whole upload is through.
    QTRY_COMPARE(online.testVehicle.mission().uploadsCompleted(1), 1);
    const QList<TestVehicleMission::Item> items = online.testVehicle.mission().items(1);
    // One circle and one return point make two items, shapes first, so the point is items[1].
    QCOMPARE(items.count(), 2);
    QCOMPARE(int(items[1].command), 5000);
    // The z value carries the altitude folded in for the upload: 55 as set, or the default in
    // place of NaN.
    QCOMPARE(double(items[1].z), sent);
    // Once the vehicle holds the fence, nothing is left to send and the fence counts as clean.
    QVERIFY(!fence->dirty());
}

// No window is needed: a core application already provides the event loop that the timers and UDP
// sockets run on.
QTEST_GUILESS_MAIN(tst_GeoFenceController)
#include "tst_GeoFenceController.moc"
