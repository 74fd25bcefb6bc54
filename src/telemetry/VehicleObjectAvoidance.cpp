#include "VehicleObjectAvoidance.h"

VehicleObjectAvoidance::VehicleObjectAvoidance(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}
