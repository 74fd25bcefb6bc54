// Follow-me through the vehicle manager and the firmware plugins to two scripted vehicles over
// UDP: FOLLOW_TARGET to a PX4 vehicle, GLOBAL_POSITION_INT to an ArduPilot one once its home is
// known.

#include "Fact.h"
#include "FollowMe.h"
#include "FollowMeTestSource.h"
#include "VehicleManagerFollowMeSource.h"
#include "VehicleTestFixture.h"
#include "msgs/follow_target.h"
#include "msgs/global_position_int.h"

#include <QtTest/QtTest>

class tst_FollowMeVehicles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportsReachBothFirmwares();

private:
    // Built anew for each test by init and released in a set order by cleanup.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _px4;
    std::unique_ptr<TestVehicle> _ardupilot;
};

void tst_FollowMeVehicles::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoFollowMeVehiclesTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    // Makes the pointer type known by name, as queued signals that carry a vehicle need.
    qRegisterMetaType<Vehicle*>("Vehicle*");
}

void tst_FollowMeVehicles::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _px4 = std::make_unique<TestVehicle>();
    _ardupilot = std::make_unique<TestVehicle>();
    // The two vehicles need different system ids to be told apart; the first keeps its default.
    _ardupilot->setSystemId(2);
}

void tst_FollowMeVehicles::cleanup()
{
    // The links go before the vehicles at their far ends, and the backend, which was created
    // first, goes last.
    _links.reset();
    _px4.reset();
    _ardupilot.reset();
    _backend.reset();
}

void tst_FollowMeVehicles::reportsReachBothFirmwares()
{
    Vehicle* const px4 = VehicleTest::linkVehicle(*_px4, *_links, 12);
    QVERIFY(px4);
    // Set before linking, so that the vehicle shows up as ArduPilot from the start.
    _ardupilot->setArduPilot(2);
    Vehicle* const ardupilot = VehicleTest::linkVehicle(*_ardupilot, *_links, 3);
    QVERIFY(ardupilot);
    // Drops whatever connecting reported, because the list is compared as a whole below.
    _backend->messages.clear();

    GroundPositions positions(100);
    Fact followTarget(0, QStringLiteral("followTarget"), FactMetaData::valueTypeUint32);
    followTarget.setRawValue(uint32_t(FollowMe::Always));
    VehicleManagerFollowMeSource vehicles(*MultiVehicleManager::instance());
    FollowMe followMe(positions.manager, followTarget, vehicles);
    GroundFix fix;
    fix.latitude = -47.123456789;
    fix.direction = 90;
    fix.groundSpeed = 2;
    fix.verticalSpeed = 0.5;
    // Delivered before startUp, so the first report already has a position. At a period of 100 ms
    // the two reports awaited below are due well before this fix is old enough to be held back.
    positions.deliver(fix);
    followMe.startUp();

    // Waiting for two reports, not one, gives the message to the ArduPilot side a chance to
    // repeat, which the check below must rule out.
    QTRY_VERIFY_WITH_TIMEOUT(_px4->receivedCount(MAVLINK_MSG_ID_FOLLOW_TARGET) >= 2, 3000);
    mavlink_follow_target_t target {};
    const mavlink_message_t targetMessage = _px4->receivedOf(MAVLINK_MSG_ID_FOLLOW_TARGET).first().message;
    mavlink_decode_follow_target(&targetMessage, &target);
    QCOMPARE(target.lat, -471234567);
    QCOMPARE(int(target.est_capabilities), 19);
    // Direction 90 puts the whole speed of 2 into east; north is only nearly 0, hence the
    // tolerance.
    QVERIFY(qAbs(target.vel[0]) < 1e-6f);
    QCOMPARE(target.vel[1], 2.0f);
    QCOMPARE(target.vel[2], -0.5f); // down
    QCOMPARE(int(targetMessage.compid), 190);

    // Without a home position ArduPilot is told once, however often the report comes.
    const QString homeUnknown = QStringLiteral("Follow failed: Home position not set.");
    QVERIFY2(_backend->messages == QStringList { homeUnknown }, qPrintable(_backend->messages.join(QLatin1Char('|'))));
    // Without a home neither form of the report may go out, though the PX4 vehicle has had its own
    // by now.
    QCOMPARE(_ardupilot->receivedCount(MAVLINK_MSG_ID_FOLLOW_TARGET), 0);
    QCOMPARE(_ardupilot->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT), 0);

    ardupilot->setHomePosition(QGeoCoordinate(47.0, 8.0, 420.5));
    GroundFix still;
    // A new fix is needed because the first may have gone stale during the waits; this one also
    // has no direction.
    positions.deliver(still);
    QTRY_VERIFY_WITH_TIMEOUT(_ardupilot->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT) >= 1, 3000);
    mavlink_global_position_int_t position {};
    const mavlink_message_t positionMessage = _ardupilot->receivedOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT).last().message;
    mavlink_decode_global_position_int(&positionMessage, &position);
    QCOMPARE(position.lat, 470000000);
    // In millimetres, this is the home's 420.5 m and not the 500 m of the fix.
    QCOMPARE(position.alt, 420500);
    // No direction: the message's "unknown", not north.
    QCOMPARE(int(position.hdg), 65535);
    // Still the single message from before: reports sent with a known home add none.
    QCOMPARE(_backend->messages, QStringList { homeUnknown });
}

QTEST_GUILESS_MAIN(tst_FollowMeVehicles)
#include "tst_FollowMeVehicles.moc"
