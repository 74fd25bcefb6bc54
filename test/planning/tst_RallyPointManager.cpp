// RallyPointManager against the scripted test vehicle over UDP.

#include "PlanTestPeer.h"
#include "RallyPointManager.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

using Fixture = PlanTestFixture<RallyPointManager>;

// Positions are whole numbers of 1e-7 degree, so x = 470000000 is latitude 47.0 and the fixed y is
// longitude 8.0.
TestVehicleMission::Item rallyItem(uint16_t command, int32_t x)
{
    TestVehicleMission::Item item;
    item.command = command;
    item.x = x;
    item.y = 80000000;
    item.z = 40;
    return item;
}

} // namespace

// Each test makes its own Fixture, with its own manager and scripted vehicle, so nothing stored in
// one test is seen by another.
class tst_RallyPointManager : public QObject
{
    Q_OBJECT

private slots:
    // The type must be registered by name before a queued signal can carry a message.
    void initTestCase() { qRegisterMetaType<mavlink_message_t>("mavlink_message_t"); }
    void writeAndReadBack();
    void foreignCommandCutsAndIsReported();
    void supported();
    void failedWriteKeepsNothing();
};

void tst_RallyPointManager::writeAndReadBack()
{
    Fixture f;
    const QList<QGeoCoordinate> points = { QGeoCoordinate(47.1, 8.2, 30), QGeoCoordinate(47.3, 8.4, 50) };
    QSignalSpy complete(f.manager.get(), &RallyPointManager::sendComplete);
    f.manager->sendToVehicle(points);
    QVERIFY(complete.wait(2000));
    // The argument of sendComplete tells of an error, so false means the vehicle took the list.
    QCOMPARE(complete.at(0).at(0).toBool(), false);
    QCOMPARE(f.manager->points(), points);
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(2);
    QCOMPARE(stored.count(), 2);
    QCOMPARE(stored[1].command, uint16_t(5100));
    QCOMPARE(stored[1].frame, uint8_t(3));
    // The second point's latitude, 47.3, times 1e7.
    QCOMPARE(stored[1].x, 473000000);

    // A second manager starts without points, so what it reports can only have come back from the
    // vehicle.
    RallyPointManager reader(*f.peer);
    reader.setTiming(40, 15);
    QSignalSpy loaded(&reader, &RallyPointManager::loadComplete);
    reader.loadFromVehicle();
    QVERIFY(loaded.wait(2000));
    QCOMPARE(reader.points(), points);
}

void tst_RallyPointManager::foreignCommandCutsAndIsReported()
{
    Fixture f;
    // The foreign command 16 stands third. Loading keeps the two points before it and drops the
    // good fourth one too, yet still ends with loadComplete and a single error.
    f.vehicle.mission().items(2)
        = { rallyItem(5100, 470000000), rallyItem(5100, 471000000), rallyItem(16, 0), rallyItem(5100, 472000000) };
    QSignalSpy loaded(f.manager.get(), &RallyPointManager::loadComplete);
    QSignalSpy errors(f.manager.get(), &RallyPointManager::error);
    f.manager->loadFromVehicle();
    QVERIFY(loaded.wait(2000));
    QCOMPARE(f.manager->points().count(), 2);
    QCOMPARE(f.manager->points()[1].latitude(), 47.1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), int(RallyPointManager::UnsupportedCommand));
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Rally Point load: Unsupported command 16"));
}

void tst_RallyPointManager::supported()
{
    Fixture f;
    // Support needs both this capability bit and protocol version 200; the changes below take away
    // one at a time.
    f.peer->capabilities = 32768;
    QVERIFY(f.manager->supported());
    f.peer->protocolVersion = 100;
    QVERIFY(!f.manager->supported());
    f.peer->protocolVersion = 200;
    f.peer->capabilities = 16384;
    QVERIFY(!f.manager->supported());
}

void tst_RallyPointManager::failedWriteKeepsNothing()
{
    Fixture f;
    QSignalSpy complete(f.manager.get(), &RallyPointManager::sendComplete);
    f.manager->sendToVehicle({ QGeoCoordinate(47.1, 8.2, 30) });
    // A first write succeeds so that there is a stored point which the failing one could wrongly
    // leave in place.
    QVERIFY(complete.wait(2000));
    QCOMPARE(f.manager->points().count(), 1);
    f.vehicle.mission().setEnabled(false);
    f.manager->sendToVehicle({ QGeoCoordinate(47.2, 8.2, 30) });
    // The wait is longer than for the good write, as the manager reports failure only once it has
    // given up on the vehicle.
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.last().at(0).toBool(), true);
    // Neither the point written before nor the one that failed remains.
    QVERIFY(f.manager->points().isEmpty());
}

QTEST_GUILESS_MAIN(tst_RallyPointManager)
#include "tst_RallyPointManager.moc"
