/*
 * Answers the vehicle's terrain requests block by block and copies its terrain counters into
 * facts. An accepted request replaces the one before it, and its mask serves as the work list: a
 * bit is cleared once its block has been handed to the vehicle for sending. The first attempt runs
 * at once, later ones on a repeating timer, until no wanted bit is left.
 */
#include "TerrainProtocolHandler.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainFactGroup.h"
#include "mavlink_wire.h"
#include "msgs/terrain_data.h"
#include "msgs/terrain_report.h"
#include "msgs/terrain_request.h"

#include <algorithm>
#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(TerrainProtocolHandlerLog, "kvx.vehicle.terrainprotocolhandler")

TerrainProtocolHandler::TerrainProtocolHandler(
    TelemetryServiceVehicle& vehicle, TerrainFactGroup* terrainFactGroup, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _terrainFactGroup(terrainFactGroup)
    , _heightLookup(&TerrainAtCoordinateQuery::getAltitudesForCoordinates)
{
    _sendTimer.setInterval(sendIntervalMsecs);
    // The constructor only connects the timer; the first attempt to answer a block starts it.
    connect(&_sendTimer, &QTimer::timeout, this, &TerrainProtocolHandler::_sendNextTerrainData);
    const TelemetryServiceVehicle::MessageFilter filter
        = [this](const mavlink_message_t& message) { return mavlinkMessageReceived(message); };
    _vehicle.addMessageFilter(MAVLINK_MSG_ID_TERRAIN_REQUEST, this, filter);
    _vehicle.addMessageFilter(MAVLINK_MSG_ID_TERRAIN_REPORT, this, filter);
}

bool TerrainProtocolHandler::mavlinkMessageReceived(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_TERRAIN_REQUEST:
        _handleTerrainRequest(message);
        return false;
    case MAVLINK_MSG_ID_TERRAIN_REPORT:
        _handleTerrainReport(message);
        return false;
    default:
        return true;
    }
}

void TerrainProtocolHandler::_handleTerrainRequest(const mavlink_message_t& message)
{
    mavlink_terrain_request_t request {};
    mavlink_decode_terrain_request(&message, &request);
    // A corner off the globe has no heights; answering it would retry forever.
    if (std::abs(request.lat) > 900000000 || std::abs(request.lon) > 1800000000) {
        if (_warnings.allow(QStringLiteral("request"))) {
            qCWarning(TerrainProtocolHandlerLog)
                << "TERRAIN_REQUEST outside the globe, ignored:" << request.lat << request.lon;
        }
        // Leaves the stored request alone, so an earlier valid one goes on being answered.
        return;
    }
    _requestActive = true;
    _request = Request { request.mask, request.lat, request.lon, request.grid_spacing };
    _sendNextTerrainData();
}

void TerrainProtocolHandler::_handleTerrainReport(const mavlink_message_t& message)
{
    mavlink_terrain_report_t report {};
    mavlink_decode_terrain_report(&message, &report);
    // Without a group the counters are dropped, yet the message still counts as consumed.
    if (_terrainFactGroup) {
        _terrainFactGroup->blocksPending()->setRawValue(report.pending);
        _terrainFactGroup->blocksLoaded()->setRawValue(report.loaded);
    }
}

void TerrainProtocolHandler::_sendNextTerrainData()
{
    if (!_requestActive) {
        return;
    }
    // Keeps bits 0 to 55, one for each of the 7 x 8 blocks. A stray bit 60 would otherwise give
    // row 7, beyond the last row, and keep the request active for a block outside the grid.
    const uint64_t wanted = _request.mask & ((uint64_t(1) << (blockRows * blockColumns)) - 1);
    if (wanted == 0) {
        _requestActive = false;
        return;
    }
    int block = 0;
    // Some bit is set here, so the search ends, at the lowest one. A block that fails keeps its
    // bit and is therefore tried again before any higher block.
    while ((wanted & (uint64_t(1) << block)) == 0) {
        block++;
    }
    // Blocks are numbered eastwards, then northwards: block 10 is row 1, column 2. With 100 m
    // spacing a block spans 400 m, so its corner lies 800 m east and 400 m north of the requested
    // one.
    const int row = block / blockColumns;
    const int column = block % blockColumns;
    const double blockSize = double(pointsPerSide) * _request.gridSpacing;
    const QGeoCoordinate corner = QGeoCoordinate(_request.lat / 1e7, _request.lon / 1e7)
                                      .atDistanceAndAzimuth(column * blockSize, 90)
                                      .atDistanceAndAzimuth(row * blockSize, 0);
    if (_sendTerrainData(corner, block)) {
        _request.mask &= ~(uint64_t(1) << block);
    }
    // Restarts the interval after every attempt, sent or not, so a request that arrives between
    // two ticks is not followed by an early second block.
    _sendTimer.start();
}

bool TerrainProtocolHandler::_sendTerrainData(const QGeoCoordinate& blockCorner, int block)
{
    QList<QGeoCoordinate> coordinates;
    // Goes row by row from the south-west corner, eastwards within a row: point (i, j) becomes
    // entry i * 4 + j, so i = 1, j = 2 is entry 6. The heights are packed in this same order.
    for (int i = 0; i < pointsPerSide; i++) {
        for (int j = 0; j < pointsPerSide; j++) {
            coordinates.append(blockCorner.atDistanceAndAzimuth(j * double(_request.gridSpacing), 90)
                                   .atDistanceAndAzimuth(i * double(_request.gridSpacing), 0));
        }
    }
    QList<double> heights;
    bool error = false;
    if (!_heightLookup || !_heightLookup(coordinates, heights, error)) {
        return false; // the tile is being fetched; the next tick tries again
    }
    // The count check also protects the loop below: data has room for exactly as many heights as
    // there are coordinates.
    if (error || heights.count() != coordinates.count()) {
        // Once a minute per block, not on every tick while the vehicle waits for it.
        if (_warnings.allow(QStringLiteral("block %1").arg(block))) {
            qCWarning(TerrainProtocolHandlerLog) << "TerrainProtocolHandler::_sendTerrainData"
                                                 << "TerrainAtCoordinateQuery::getAltitudesForCoordinates failed";
        }
        return false;
    }
    int16_t data[pointsPerSide * pointsPerSide] {};
    for (int k = 0; k < heights.count(); k++) {
        // Drops the fraction towards zero: 123.9 becomes 123 and -1.7 becomes -1. The clamp has to
        // come before the cast, since converting an out-of-range double to int16_t is undefined;
        // 40000 goes out as 32767. A NaN or infinite height goes out as 0.
        const double height = std::trunc(heights.at(k));
        data[k] = std::isfinite(height) ? int16_t(std::clamp(
                      height, double(std::numeric_limits<int16_t>::min()), double(std::numeric_limits<int16_t>::max())))
                                        : int16_t(0);
    }
    const Request request = _request;
    // The reply repeats the corner and spacing of the request, not the block's own corner; the
    // block number tells which part of the grid it fills.
    _vehicle.send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_terrain_data(systemId, componentId, channel, &message, request.lat, request.lon,
            request.gridSpacing, uint8_t(block), data);
    });
    return true;
}
