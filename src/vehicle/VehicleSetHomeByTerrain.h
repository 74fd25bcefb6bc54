#pragma once

// Setting the vehicle's home at a coordinate the operator chose: the terrain height there is asked
// first, and MAV_CMD_DO_SET_HOME goes out with it once the answer came and lies between -500 m and
// 10000 m (a height outside is not believed and only logged). A failed answer tells the operator
// "Set Home failed, terrain data not available for selected coordinate" and sends nothing. A newer
// coordinate drops the question still open for an older one: its answer goes nowhere.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent).

#include "VehicleTerrainAltitude.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class TerrainAtCoordinateQuery;
class Vehicle;

class VehicleSetHomeByTerrain : public QObject
{
    Q_OBJECT

public:
    static constexpr double minimumHomeHeightMetres = -500;
    static constexpr double maximumHomeHeightMetres = 10000;

    explicit VehicleSetHomeByTerrain(Vehicle& vehicle);

    // The same kind of question as the altitude above terrain; tests answer themselves.
    void setQueryFactory(VehicleTerrainAltitude::QueryFactory factory) { _queryFactory = std::move(factory); }

    void doSetHome(const QGeoCoordinate& coordinate);

private slots:
    void _doSetHomeTerrainReceived(bool success, const QList<double>& heights);

private:
    Vehicle& _vehicle;
    VehicleTerrainAltitude::QueryFactory _queryFactory;
    QGeoCoordinate _homeCoordinate; // invalid while no question is open
    QPointer<TerrainAtCoordinateQuery> _pendingQuery; // the query deletes itself once it answered
};
