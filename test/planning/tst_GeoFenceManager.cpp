// GeoFenceManager against the scripted test vehicle over UDP: the fence as mission items both
// ways, the malformed lists, support and what a failed write leaves.

#include "GeoFenceManager.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "PlanTestPeer.h"
#include "QmlObjectListModel.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

using Fixture = PlanTestFixture<GeoFenceManager>;

// The polygon is handed its parent at creation, so a test's local owner object holds it while the
// list models refer to it.
KVXFencePolygon* polygon(bool inclusion, const QList<QGeoCoordinate>& path, QObject* parent)
{
    auto* const result = new KVXFencePolygon(inclusion, parent);
    result->appendVertices(path);
    return result;
}

// Builds one raw item as the vehicle would store it. The malformed lists turn on commands and
// vertex counts, so the position can stay at its default and repeat.
TestVehicleMission::Item fenceItem(uint16_t command, float param1, double latitude = 47, double longitude = 8)
{
    TestVehicleMission::Item item;
    item.command = command;
    item.frame = 0;
    item.params[0] = param1;
    // Positions travel as whole units of 1e-7 degree. Rounding matters because a product such as
    // 47.003 * 1e7 can land just under the whole number, and a cast alone would then lose a unit.
    // Even 180 degrees, 1.8e9, fits in 32 bits.
    item.x = int32_t(std::lround(latitude * 1e7));
    item.y = int32_t(std::lround(longitude * 1e7));
    return item;
}

} // namespace

// Each test builds its own fixture with a vehicle, a peer and a manager, so neither stored items
// nor a held fence pass from one test to the next. Completion comes by signal, hence the spies
// created before the call they watch.
class tst_GeoFenceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<mavlink_message_t>("mavlink_message_t"); }
    void writeAndReadBack();
    void malformedLists_data();
    void malformedLists();
    void supported_data();
    void supported();
    void failedWriteKeepsNothing();
};

void tst_GeoFenceManager::writeAndReadBack()
{
    Fixture f;
    QObject owner;
    QmlObjectListModel polygons;
    QmlObjectListModel circles;
    // The square and the triangle differ in both vertex count and inclusion, so a reader that
    // joined or swapped them would fail the checks below.
    polygons.append(polygon(true,
        { QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.0, 8.01), QGeoCoordinate(47.01, 8.01),
            QGeoCoordinate(47.01, 8.0) },
        &owner));
    polygons.append(polygon(false,
        { QGeoCoordinate(47.002, 8.002), QGeoCoordinate(47.002, 8.004), QGeoCoordinate(47.004, 8.003) }, &owner));
    circles.append(new KVXFenceCircle(QGeoCoordinate(47.005, 8.005), 150, true, &owner));
    const QGeoCoordinate returnPoint(47.003, 8.006, 35);

    QSignalSpy complete(f.manager.get(), &GeoFenceManager::sendComplete);
    f.manager->sendToVehicle(returnPoint, polygons, circles);
    QVERIFY(complete.wait(2000));
    // The argument of sendComplete is true for a failure: the test of a failed write expects true
    // here.
    QCOMPARE(complete.at(0).at(0).toBool(), false);

    // List 1 is MAVLink's fence mission type, kept apart from the flight mission.
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(1);
    // 4 square vertices + 3 triangle vertices + 1 circle + 1 return point = 9 items.
    QCOMPARE(stored.count(), 9);
    // A vertex is an item of its own, 5001 for inclusion and 5002 for exclusion. Param1 repeats
    // the polygon's vertex count, which is how a reader finds where one polygon ends.
    for (int i = 0; i < 4; i++) {
        QCOMPARE(stored[i].command, uint16_t(5001));
        QCOMPARE(stored[i].params[0], 4.0f);
    }
    for (int i = 4; i < 7; i++) {
        QCOMPARE(stored[i].command, uint16_t(5002));
        QCOMPARE(stored[i].params[0], 3.0f);
    }
    QCOMPARE(stored[7].command, uint16_t(5003));
    QCOMPARE(stored[7].params[0], 150.0f);
    QCOMPARE(stored[8].command, uint16_t(5000));
    // The return point goes out in the frame relative to home, so its 35 m is a height over home.
    QCOMPARE(stored[8].frame, uint8_t(3));
    QCOMPARE(f.manager->breachReturnPoint(), returnPoint);
    QCOMPARE(f.manager->polygons().count(), 2);

    // Read back by a manager of its own.
    GeoFenceManager reader(*f.peer);
    reader.setTiming(40, 15);
    QSignalSpy loaded(&reader, &GeoFenceManager::loadComplete);
    QSignalSpy errors(&reader, &GeoFenceManager::error);
    reader.loadFromVehicle();
    QVERIFY(loaded.wait(2000));
    // loadComplete also follows a load with an error, as the malformed lists show, so its arrival
    // alone does not prove success.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(reader.polygons().count(), 2);
    QCOMPARE(reader.polygons()[0]->count(), 4);
    QVERIFY(reader.polygons()[0]->inclusion());
    QCOMPARE(reader.polygons()[1]->count(), 3);
    QVERIFY(!reader.polygons()[1]->inclusion());
    // The third vertex also shows that the order is kept. QCOMPARE is tolerant for doubles, so the
    // trip through 1e-7 degree integers does not upset it.
    QCOMPARE(reader.polygons()[1]->vertexCoordinate(2).latitude(), 47.004);
    QCOMPARE(reader.circles().count(), 1);
    QCOMPARE(reader.circles()[0]->radius()->rawValue().toDouble(), 150.0);
    QVERIFY(reader.circles()[0]->inclusion());
    QCOMPARE(reader.breachReturnPoint().altitude(), 35.0);
    QCOMPARE(reader.breachReturnPoint().latitude(), 47.003);
}

// Each row gives the stored items, the one error expected with its code and text, and how many
// polygons survive.
void tst_GeoFenceManager::malformedLists_data()
{
    QTest::addColumn<QList<TestVehicleMission::Item>>("items");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("polygons");
    // The first vertex announces four, but the circle comes after two.
    QTest::newRow("circle inside a polygon")
        << QList<TestVehicleMission::Item> { fenceItem(5001, 4), fenceItem(5001, 4), fenceItem(5003, 100) } << 3
        << "GeoFence load: Incomplete polygon loaded" << 0;
    QTest::newRow("polygon type changes")
        << QList<TestVehicleMission::Item> { fenceItem(5001, 3), fenceItem(5002, 3) } << 5
        << "GeoFence load: Polygon type changed before last load complete - actual:expected 5002:5001" << 0;
    QTest::newRow("vertex count changes")
        << QList<TestVehicleMission::Item> { fenceItem(5001, 3), fenceItem(5001, 4) } << 5
        << "GeoFence load: Vertex count change mid-polygon - actual:expected 4:3" << 0;
    QTest::newRow("unsupported command") << QList<TestVehicleMission::Item> { fenceItem(16, 0) } << 4
                                         << "GeoFence load: Unsupported command 16" << 0;
    // The three 5002 items complete a triangle, which is kept. The next polygon announces four
    // vertices and the list ends after two.
    QTest::newRow("trailing incomplete polygon") << QList<TestVehicleMission::Item> { fenceItem(5002, 3),
        fenceItem(5002, 3), fenceItem(5002, 3), fenceItem(5001, 4), fenceItem(5001, 4) }
                                                 << 3 << "GeoFence load: Incomplete polygon loaded" << 1;
    // NaN equals no number, so this polygon can never reach its announced count and has to end as
    // incomplete.
    QTest::newRow("NaN vertex count") << QList<TestVehicleMission::Item> { fenceItem(5001, std::nanf("")) } << 3
                                      << "GeoFence load: Incomplete polygon loaded" << 0;
}

void tst_GeoFenceManager::malformedLists()
{
    QFETCH(QList<TestVehicleMission::Item>, items);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, polygons);
    Fixture f;
    // The list is put straight into the vehicle, since the manager's own write would not produce
    // such items.
    f.vehicle.mission().items(1) = items;
    QSignalSpy loaded(f.manager.get(), &GeoFenceManager::loadComplete);
    QSignalSpy errors(f.manager.get(), &GeoFenceManager::error);
    f.manager->loadFromVehicle();
    QVERIFY(loaded.wait(2000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), code);
    QCOMPARE(errors.at(0).at(1).toString(), text);
    QCOMPARE(f.manager->polygons().count(), polygons);
    QCOMPARE(f.manager->circles().count(), 0);
}

// The capability values are single bits, 1 << 14 for the fence and 1 << 15 for rally points.
// Support needs both the fence bit and protocol 200, as MAVLink 1 has no mission types.
void tst_GeoFenceManager::supported_data()
{
    QTest::addColumn<quint64>("capabilities");
    QTest::addColumn<unsigned>("protocol");
    QTest::addColumn<bool>("supported");
    QTest::newRow("fence bit, MAVLink 2") << quint64(16384) << 200u << true;
    QTest::newRow("fence bit, MAVLink 1") << quint64(16384) << 100u << false;
    QTest::newRow("rally bit only") << quint64(32768) << 200u << false;
}

void tst_GeoFenceManager::supported()
{
    QFETCH(quint64, capabilities);
    QFETCH(unsigned, protocol);
    QFETCH(bool, supported);
    Fixture f;
    // Set after the manager exists, so its answer must follow the peer's present state.
    f.peer->capabilities = capabilities;
    f.peer->protocolVersion = protocol;
    QCOMPARE(f.manager->supported(), supported);
}

void tst_GeoFenceManager::failedWriteKeepsNothing()
{
    Fixture f;
    QObject owner;
    QmlObjectListModel polygons;
    QmlObjectListModel circles;
    circles.append(new KVXFenceCircle(QGeoCoordinate(47.005, 8.005), 150, true, &owner));
    QSignalSpy complete(f.manager.get(), &GeoFenceManager::sendComplete);
    f.manager->sendToVehicle(QGeoCoordinate(47, 8, 10), polygons, circles);
    QVERIFY(complete.wait(2000));
    // Without a fence held at this point, the empty state checked at the end would prove nothing.
    QVERIFY(f.manager->breachReturnPoint().isValid());

    f.vehicle.mission().setEnabled(false);
    QSignalSpy progress(f.manager.get(), &GeoFenceManager::inProgressChanged);
    f.manager->sendToVehicle(QGeoCoordinate(46, 7, 10), polygons, circles);
    // The write is under way as soon as the call returns, with no event loop in between, so the
    // next call surely meets a busy manager.
    QCOMPARE(progress.count(), 1);
    // Refused while the write runs: the held return point does not change.
    f.manager->sendToVehicle(QGeoCoordinate(45, 6, 10), polygons, circles);
    QCOMPARE(f.manager->breachReturnPoint(), QGeoCoordinate(47, 8, 10));
    QVERIFY(complete.wait(3000));
    // The spy still holds the first write's completion, so the last entry is the one to read.
    QCOMPARE(complete.last().at(0).toBool(), true);
    // The fence held from the first write is dropped too: after a failure neither the old nor the
    // new fence is kept.
    QVERIFY(!f.manager->breachReturnPoint().isValid());
    QVERIFY(f.manager->polygons().isEmpty());
    QVERIFY(f.manager->circles().isEmpty());
}

QTEST_GUILESS_MAIN(tst_GeoFenceManager)
#include "tst_GeoFenceManager.moc"
