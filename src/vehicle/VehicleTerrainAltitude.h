#pragma once

// The vehicle's altitude above the terrain below it: on every position change, at most every
// 500 ms and only when the vehicle has moved 2 m or changed its relative altitude by 0.5 m since the
// last question, the terrain height at the position is asked for; the answer sets altitudeAboveTerr
// to the AMSL altitude minus that height (NaN until the first answer, unchanged by a failure). A
// question still open when the next is asked is forgotten, its answer ignored.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent).

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

class TerrainAtCoordinateQuery;
class Vehicle;

class VehicleTerrainAltitude : public QObject
{
    Q_OBJECT

public:
    // Asks the height at the coordinate; the query answers once and deletes itself. The default asks
    // the terrain service; tests answer themselves.
    using QueryFactory = std::function<TerrainAtCoordinateQuery*(const QGeoCoordinate& coordinate)>;

    explicit VehicleTerrainAltitude(Vehicle& vehicle);

    void setQueryFactory(QueryFactory factory) { _queryFactory = std::move(factory); }
    // Off in test processes without a terrain service (as the bring-up's autoStart): vehicles made
    // then ask nothing unless given a factory of their own.
    static void setTerrainServiceEnabled(bool enabled);
    // The default question: one coordinate to the terrain service, null while it is off.
    static TerrainAtCoordinateQuery* terrainServiceQuery(const QGeoCoordinate& coordinate);
    void setMinimumQueryIntervalMs(int intervalMs) { _minimumQueryIntervalMs = intervalMs; }

    static constexpr int minimumQueryIntervalMs = 500;
    static constexpr double minimumMoveMetres = 2.0;
    static constexpr double minimumAltitudeChangeMetres = 0.5;

private slots:
    void _updateAltAboveTerrain();
    void _altitudeAboveTerrainReceived(bool success, const QList<double>& heights);

private:
    Vehicle& _vehicle;
    QueryFactory _queryFactory;
    int _minimumQueryIntervalMs = minimumQueryIntervalMs;
    QElapsedTimer _sinceLastQuery; // invalid before the first question
    QGeoCoordinate _queryCoordinate;
    double _queryAltitude;
    QPointer<TerrainAtCoordinateQuery> _pendingQuery; // the query deletes itself once it answered
};
