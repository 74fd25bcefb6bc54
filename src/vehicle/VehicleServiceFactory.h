#pragma once

// How an area above the vehicle (plans, telemetry groups, log download, ...) attaches a service of
// its own to every vehicle without the vehicle knowing it: the area registers a factory with the
// multi-vehicle manager at boot (MultiVehicleManager::registerVehicleService), each Vehicle calls
// every factory once as it is made and owns what it returns; code above the vehicle finds it again
// with Vehicle::service<T>() or Vehicle::service(key).
//
// The factory runs at the end of the vehicle's construction, when its own parts (links, command
// queue, parameters, dispatch) exist; it hands the service the narrow interface the service's area
// declares, built over the vehicle, and returns the service (the vehicle becomes its parent), or
// null where this vehicle has none (for example the offline-editing vehicle).

#include <QtCore/QByteArray>

#include <functional>

class QObject;
class QString;
class Vehicle;

using VehicleServiceFactory = std::function<QObject*(Vehicle& vehicle)>;

// The actuator configuration attaches itself later, when the component information delivers the
// vehicle's actuator metadata (Vehicle::loadActuatorsMetadata): the hook is given the vehicle, the
// object it returned before (null the first time) and the metadata file; it loads the file, makes
// the object on the first call and returns it. The vehicle owns what it returns. The actuator area
// installs the hook at boot (MultiVehicleManager::setActuatorsHook).
using VehicleActuatorsHook
    = std::function<QObject*(Vehicle& vehicle, QObject* actuators, const QString& metadataFile)>;
