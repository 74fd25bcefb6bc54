#pragma once

// The ground station's side of the MAVLink terrain protocol: TERRAIN_REQUEST is answered with one
// TERRAIN_DATA per wanted 4 x 4 grid block, one block per 83 ms tick, with heights from the terrain
// tile cache only (a block whose tile is not at hand yet is retried on the next tick while the
// cache fetches it); TERRAIN_REPORT's counters go to the vehicle's "terrain" group. Both messages
// are consumed: no other consumer of the vehicle sees them.
//
// Threading: GUI thread only.

#include "RateLimitedWarning.h"
#include "TelemetryServiceVehicle.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

class TerrainFactGroup;

class TerrainProtocolHandler : public QObject
{
    Q_OBJECT

public:
    // As TerrainAtCoordinateQuery::getAltitudesForCoordinates: true when every tile was at hand.
    using HeightLookup
        = std::function<bool(const QList<QGeoCoordinate>& coordinates, QList<double>& heights, bool& error)>;

    TerrainProtocolHandler(
        TelemetryServiceVehicle& vehicle, TerrainFactGroup* terrainFactGroup, QObject* parent = nullptr);

    // The vehicle's dispatch offers every message; false: consumed (TERRAIN_REQUEST, TERRAIN_REPORT).
    bool mavlinkMessageReceived(const mavlink_message_t& message);

    // Tests: their own height source, and a shorter pacing than 83 ms.
    void setHeightLookup(HeightLookup lookup) { _heightLookup = std::move(lookup); }
    void setSendInterval(int msecs) { _sendTimer.setInterval(msecs); }
    void setWarningInterval(int msecs) { _warnings.setInterval(msecs); }

    bool requestActive() const { return _requestActive; }

    static constexpr int sendIntervalMsecs = 83;
    static constexpr int blockRows = 7;
    static constexpr int blockColumns = 8;
    static constexpr int pointsPerSide = 4;

private slots:
    void _sendNextTerrainData();

private:
    struct Request {
        uint64_t mask = 0;
        int32_t lat = 0;
        int32_t lon = 0;
        uint16_t gridSpacing = 0;
    };

    void _handleTerrainRequest(const mavlink_message_t& message);
    void _handleTerrainReport(const mavlink_message_t& message);
    // False when the block could not be answered yet (its bit stays set).
    bool _sendTerrainData(const QGeoCoordinate& blockCorner, int block);

    TelemetryServiceVehicle& _vehicle;
    TerrainFactGroup* _terrainFactGroup = nullptr; // the vehicle's
    QTimer _sendTimer;
    bool _requestActive = false;
    Request _request;
    HeightLookup _heightLookup;
    RateLimitedWarning _warnings;
};
