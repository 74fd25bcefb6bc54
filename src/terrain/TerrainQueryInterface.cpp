/*
 * Gives the height back ends their defaults: a request method that a subclass does not override
 * logs a warning and emits nothing. _requestFailed() picks the failure signal from _queryMode, so
 * a subclass has to set the mode before it can report a failure.
 */
#include "TerrainQueryInterface.h"

#include "KVXLoggingCategory.h"

#include <limits>

KVX_LOGGING_CATEGORY(TerrainQueryInterfaceLog, "kvx.terrain.terrainqueryinterface")

TerrainQueryInterface::TerrainQueryInterface(QObject* parent)
    : QObject(parent)
{
    // A list argument needs a registered metatype to travel through a queued connection.
    qRegisterMetaType<QList<double>>("QList<double>");
    qRegisterMetaType<QList<QList<double>>>("QList<QList<double>>");
}

TerrainQueryInterface::~TerrainQueryInterface() = default;

void TerrainQueryInterface::requestCoordinateHeights(const QList<QGeoCoordinate>&)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

void TerrainQueryInterface::requestPathHeights(const QGeoCoordinate&, const QGeoCoordinate&)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

void TerrainQueryInterface::requestCarpetHeights(const QGeoCoordinate&, const QGeoCoordinate&, bool)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

void TerrainQueryInterface::_requestFailed()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    switch (_queryMode) {
    case QueryModeCoordinates:
        emit coordinateHeightsReceived(false, {});
        break;
    case QueryModePath:
        emit pathHeightsReceived(false, nan, nan, {});
        break;
    case QueryModeCarpet:
        emit carpetHeightsReceived(false, nan, nan, {});
        break;
    // Without a mode no signal fits, so the failure reaches only the log.
    case QueryModeNone:
        qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Query Mode Not Supported";
        break;
    }
}
