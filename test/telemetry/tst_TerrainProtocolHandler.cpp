// The terrain protocol handler: blocks answered from a tile cache the test has seeded (the real
// cache-only lookup), the pacing of the answers, the conversion of heights, and the vehicle's
// terrain report.

#include "Fact.h"
#include "FakeTelemetryServiceVehicle.h"
#include "TerrainProtocolHandler.h"
#include "TerrainTestFixture.h"
#include "TerrainTileCopernicus.h"
#include "msgs/terrain_data.h"
#include "msgs/terrain_report.h"
#include "msgs/terrain_request.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace {

// Degrees become whole 1e-7 degrees. Rounding matters, as a product that falls just below a whole
// number would lose one unit if truncated. Bit n of the mask asks for block n.
mavlink_message_t terrainRequest(const QGeoCoordinate& corner, uint16_t spacing, uint64_t mask)
{
    mavlink_message_t message {};
    mavlink_pack_terrain_request(1, 1, 0, &message, int32_t(std::lround(corner.latitude() * 1e7)),
        int32_t(std::lround(corner.longitude() * 1e7)), spacing, mask);
    return message;
}

mavlink_terrain_data_t decodeData(const mavlink_message_t& message)
{
    mavlink_terrain_data_t data {};
    mavlink_decode_terrain_data(&message, &data);
    return data;
}

// Answers every lookup at once with the given heights, repeated over the points.
TerrainProtocolHandler::HeightLookup fixedHeights(const QList<double>& heights, bool error = false)
{
    // The lists are captured by value because the lookup is called long after the arguments of
    // fixedHeights() are gone. With four heights, each row of a 4 x 4 block gets the same four.
    // The list must not be empty, since the index is taken modulo its length.
    return [heights, error](const QList<QGeoCoordinate>& coordinates, QList<double>& out, bool& outError) {
        out.clear();
        for (int i = 0; i < coordinates.count(); i++) {
            out.append(heights.at(i % heights.count()));
        }
        // The error flag is separate from the return value: true means that the lookup has
        // answered, even if the answer is a failure.
        outError = error;
        return true;
    };
}

} // namespace

// Requests are fed through the fake vehicle, and the answers are read from its list of sent
// messages. Except in the cache test, a test that needs heights sets a lookup that answers at
// once, which leaves pacing and bookkeeping as the only things under test.
class tst_TerrainProtocolHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TerrainTest::initProcess(QStringLiteral("tst_TerrainProtocolHandler")); }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void blocksFromTheSeededCache();
    void secondBlockWaitsForTheTick();
    void heightsTruncatedTowardZero();
    void emptyMaskSendsNothing();
    void newRequestReplacesTheOld();
    void missingValueWarnsOncePerBlock();
    void requestOffTheGlobeIgnored();
    void terrainReportConsumed();
    void noLinkDropsTheBlock();
};

void tst_TerrainProtocolHandler::blocksFromTheSeededCache()
{
    using namespace TerrainTest;
    const int x = firstTileX;
    const int y = freshTileRow();
    // Tile rows count from the south pole and columns from the 180 degree meridian, hence the
    // offsets of 90 and 180.
    const double south = y * tileSize - 90.0;
    const double west = x * tileSize - 180.0;
    // The lookup reads the cache only, so the tile must be stored before the request is fed.
    QVERIFY(seedTile(
        x, y, TerrainTileCopernicus::serializeFromData(carpetReply(south, west, south + tileSize, west + tileSize))));

    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setSendInterval(5);
    // The corner lies slightly inside the tile, so rounding to 1e-7 degrees cannot move it across
    // the edge into a tile that was not seeded.
    const QGeoCoordinate corner(south + 0.00005, west + 0.00005);
    const uint16_t spacing = 30;
    // feed() returns false when the handler has consumed the message. Bits 0 and 9 lie in
    // different rows and columns of the block grid.
    QVERIFY(!vehicle.feed(terrainRequest(corner, spacing, (uint64_t(1) << 0) | (uint64_t(1) << 9))));
    // The tile comes from the cache into memory; the blocks follow.
    QTRY_COMPARE(vehicle.sentOf(MAVLINK_MSG_ID_TERRAIN_DATA).count(), 2);
    // Waits six send intervals to show that no third answer or repeat follows.
    QTest::qWait(30);
    QCOMPARE(vehicle.sentOf(MAVLINK_MSG_ID_TERRAIN_DATA).count(), 2);
    QVERIFY(!handler.requestActive());

    const QList<mavlink_message_t> sent = vehicle.sentOf(MAVLINK_MSG_ID_TERRAIN_DATA);
    const QList<int> blocks { 0, 9 };
    for (int k = 0; k < 2; k++) {
        const mavlink_terrain_data_t data = decodeData(sent.at(k));
        // The answers go out under the ground station's ids, not those of the vehicle that asked.
        QCOMPARE(sent.at(k).sysid, FakeTelemetryServiceVehicle::gcsSystemId);
        QCOMPARE(sent.at(k).compid, FakeTelemetryServiceVehicle::gcsComponentId);
        QCOMPARE(int(data.gridbit), blocks.at(k));
        // Each answer repeats the corner of the request, not the corner of its own block; gridbit
        // tells the vehicle where the block lies.
        QCOMPARE(data.lat, int32_t(std::lround(corner.latitude() * 1e7)));
        QCOMPARE(data.lon, int32_t(std::lround(corner.longitude() * 1e7)));
        QCOMPARE(data.grid_spacing, spacing);
        // Block 9 is one row north and one column east: 4 x spacing each way.
        const int blockRow = blocks.at(k) / 8;
        const int blockColumn = blocks.at(k) % 8;
        // East first, then north: on a sphere the two steps do not commute exactly, so the
        // expected points depend on this order.
        const QGeoCoordinate blockCorner = QGeoCoordinate(corner.latitude(), corner.longitude())
                                               .atDistanceAndAzimuth(blockColumn * 4.0 * spacing, 90)
                                               .atDistanceAndAzimuth(blockRow * 4.0 * spacing, 0);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                const QGeoCoordinate point = blockCorner.atDistanceAndAzimuth(j * double(spacing), 90)
                                                 .atDistanceAndAzimuth(i * double(spacing), 0);
                // The expected height is that of the cell containing the point, without
                // interpolation, so both coordinates are rounded down to a cell.
                const int row = int(std::floor((point.latitude() - south) / cellSize));
                const int column = int(std::floor((point.longitude() - west) / cellSize));
                // The 16 heights run eastward along a row, then on to the next row north: i = 1, j
                // = 2 is element 6.
                QCOMPARE(int(data.data[i * 4 + j]), heightAt(x, y, row, column));
            }
        }
    }
}

void tst_TerrainProtocolHandler::secondBlockWaitsForTheTick()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 100 }));
    // This test leaves the default interval in place, as it is the one that checks it.
    QCOMPARE(TerrainProtocolHandler::sendIntervalMsecs, 83);
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, (uint64_t(1) << 0) | (uint64_t(1) << 9)));
    // Block 0 at once, block 9 on the next tick.
    QCOMPARE(vehicle.sentOf(MAVLINK_MSG_ID_TERRAIN_DATA).count(), 1);
    QCOMPARE(int(decodeData(vehicle.sent.first()).gridbit), 0);
    // The second block needs the timer, so the check has to run the event loop while it waits.
    QTRY_COMPARE(vehicle.sentOf(MAVLINK_MSG_ID_TERRAIN_DATA).count(), 2);
    QCOMPARE(int(decodeData(vehicle.sent.last()).gridbit), 9);
}

void tst_TerrainProtocolHandler::heightsTruncatedTowardZero()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 123.9, -5.5, 0.4, -0.6 }));
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, 1));
    QCOMPARE(vehicle.sent.count(), 1);
    const mavlink_terrain_data_t data = decodeData(vehicle.sent.first());
    // The fraction is dropped, neither rounded nor floored: rounding would give 124 for 123.9, and
    // flooring would give -6 for -5.5 and -1 for -0.6.
    QCOMPARE(data.data[0], int16_t(123));
    QCOMPARE(data.data[1], int16_t(-5));
    QCOMPARE(data.data[2], int16_t(0));
    QCOMPARE(data.data[3], int16_t(0));
}

void tst_TerrainProtocolHandler::emptyMaskSendsNothing()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 1 }));
    handler.setSendInterval(5);
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, 0));
    // Four intervals pass, so an answer sent by a later tick would be noticed too.
    QTest::qWait(20);
    QVERIFY(vehicle.sent.isEmpty());
    QVERIFY(!handler.requestActive());
}

void tst_TerrainProtocolHandler::newRequestReplacesTheOld()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 1 }));
    // With an interval of one hour the timer does not fire during the test, and ticks happen only
    // where the test calls the slot.
    handler.setSendInterval(3600000);
    // Block 0 is sent at once, while blocks 1 and 2 stay wanted until the next request discards
    // them.
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, 0b111));
    vehicle.feed(terrainRequest(QGeoCoordinate(46, 7), 50, uint64_t(1) << 20));
    QCOMPARE(vehicle.sent.count(), 2);
    const mavlink_terrain_data_t data = decodeData(vehicle.sent.last());
    QCOMPARE(int(data.gridbit), 20);
    QCOMPARE(data.grid_spacing, uint16_t(50));
    // The slot is called by name and, on the same thread, runs before invokeMethod() returns. A
    // leftover block 1 or 2 would be sent here and raise the count to 3.
    QVERIFY(QMetaObject::invokeMethod(&handler, "_sendNextTerrainData"));
    QCOMPARE(vehicle.sent.count(), 2);
    QVERIFY(!handler.requestActive());
}

void tst_TerrainProtocolHandler::missingValueWarnsOncePerBlock()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 1 }, true));
    handler.setSendInterval(3600000);
    // One call covers one message. The request and the five ticks below make up to six attempts,
    // and a second warning would fail the test through init().
    QTest::ignoreMessage(QtWarningMsg,
        "TerrainProtocolHandler::_sendTerrainData TerrainAtCoordinateQuery::getAltitudesForCoordinates failed");
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, 1));
    for (int tick = 0; tick < 5; tick++) {
        QVERIFY(QMetaObject::invokeMethod(&handler, "_sendNextTerrainData"));
    }
    // The block stays wanted, and unanswered.
    QVERIFY(vehicle.sent.isEmpty());
    QVERIFY(handler.requestActive());
}

void tst_TerrainProtocolHandler::requestOffTheGlobeIgnored()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 1 }));
    mavlink_message_t message {};
    // A latitude of 950000000 is 95 degrees, beyond the pole.
    mavlink_pack_terrain_request(1, 1, 0, &message, 950000000, 0, 100, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TERRAIN_REQUEST outside the globe")));
    // The request is consumed although it is refused, so it is not passed on to other handlers.
    QVERIFY(!vehicle.feed(message));
    QVERIFY(!vehicle.feed(message)); // the second warning is held back
    QVERIFY(vehicle.sent.isEmpty());
    QVERIFY(!handler.requestActive());
}

void tst_TerrainProtocolHandler::terrainReportConsumed()
{
    FakeTelemetryServiceVehicle vehicle;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    mavlink_message_t report {};
    mavlink_pack_terrain_report(1, 1, 0, &report, 470000000, 80000000, 100, 500.0f, 20.0f, 10, 30);
    // Only the pending and loaded block counts, 10 and 30, are checked in the fact group.
    QVERIFY(!vehicle.feed(report));
    QCOMPARE(vehicle.terrain.blocksPending()->rawValue().toInt(), 10);
    QCOMPARE(vehicle.terrain.blocksLoaded()->rawValue().toInt(), 30);
    mavlink_message_t other {};
    const int16_t heights[16] {};
    mavlink_pack_terrain_data(1, 1, 0, &other, 0, 0, 0, 0, heights);
    // The handler sends TERRAIN_DATA but does not take it in, so it returns true and leaves the
    // message to others.
    QVERIFY(handler.mavlinkMessageReceived(other));
}

void tst_TerrainProtocolHandler::noLinkDropsTheBlock()
{
    FakeTelemetryServiceVehicle vehicle;
    // Set before the request, since the first block is tried as soon as the request arrives.
    vehicle.linked = false;
    TerrainProtocolHandler handler(vehicle, vehicle.terrainFactGroup());
    handler.setHeightLookup(fixedHeights({ 1 }));
    handler.setSendInterval(3600000);
    vehicle.feed(terrainRequest(QGeoCoordinate(47, 8), 100, 1));
    QVERIFY(QMetaObject::invokeMethod(&handler, "_sendNextTerrainData"));
    // Without a link the block is given up and the request ends. After a failed height lookup, by
    // contrast, the block stays wanted and is tried again.
    QVERIFY(!handler.requestActive());
}

QTEST_MAIN(tst_TerrainProtocolHandler)
#include "tst_TerrainProtocolHandler.moc"
