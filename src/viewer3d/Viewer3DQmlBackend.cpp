/*
 * Chooses between two sources for the scene's reference coordinate and remembers which one is in
 * use. A file's reference replaces the vehicle's, while a vehicle's position is taken only when no
 * source is set. Later movements of the vehicle therefore leave the reference where it is.
 */
#include "Viewer3DQmlBackend.h"

#include "MultiVehicleManager.h"
#include "OsmParser.h"
#include "Vehicle.h"

namespace {

// Latitude or longitude exactly 0 is what a receiver without a fix reports, not a place.
bool usable(const QGeoCoordinate& coordinate)
{
    return coordinate.isValid() && coordinate.latitude() != 0 && coordinate.longitude() != 0;
}

} // namespace

Viewer3DQmlBackend::Viewer3DQmlBackend(QObject* parent)
    : QObject(parent)
{
}

void Viewer3DQmlBackend::init(OsmParser* osmParser)
{
    _osmParser = osmParser;
    MultiVehicleManager* vehicles = MultiVehicleManager::instance();
    _activeVehicleChangedEvent(vehicles->activeVehicle());
    connect(_osmParser, &OsmParser::gpsRefChanged, this, &Viewer3DQmlBackend::_gpsRefChangedEvent);
    connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &Viewer3DQmlBackend::_activeVehicleChangedEvent);
}

void Viewer3DQmlBackend::_gpsRefChangedEvent(const QGeoCoordinate& newGpsRef, bool isRefSet)
{
    if (!isRefSet) {
        // The old coordinate stays readable, but the next usable vehicle position may now replace
        // it.
        _refSource = RefNone;
        return;
    }
    _gpsRef = newGpsRef;
    _refSource = RefFromOsmFile;
    emit gpsRefChanged();
}

void Viewer3DQmlBackend::_activeVehicleChangedEvent(Vehicle* vehicle)
{
    // Drops the former vehicle's updates, so that only the active one can supply a position.
    disconnect(_vehicleConnection);
    _activeVehicle = vehicle;
    if (!vehicle) {
        // A reference from a file outlives the vehicle.
        if (_refSource == RefFromVehicle) {
            _refSource = RefNone;
        }
        return;
    }
    // Tried at once, as a vehicle standing still may send no change.
    _takeVehicleReference(vehicle->coordinate());
    _vehicleConnection = connect(
        vehicle, &Vehicle::coordinateChanged, this, &Viewer3DQmlBackend::_activeVehicleCoordinateChanged);
}

void Viewer3DQmlBackend::_activeVehicleCoordinateChanged(const QGeoCoordinate& newCoordinate)
{
    _takeVehicleReference(newCoordinate);
}

void Viewer3DQmlBackend::_takeVehicleReference(const QGeoCoordinate& coordinate)
{
    if (_refSource != RefNone || !usable(coordinate)) {
        return;
    }
    // Altitude is set to 0, as for a file's reference.
    _gpsRef = QGeoCoordinate(coordinate.latitude(), coordinate.longitude(), 0);
    _refSource = RefFromVehicle;
    emit gpsRefChanged();
}
