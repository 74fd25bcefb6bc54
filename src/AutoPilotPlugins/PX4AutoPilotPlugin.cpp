/*
 * Reports no setup components and no prerequisite; the empty list is static because callers get a
 * reference.
 */
#include "PX4AutoPilotPlugin.h"

PX4AutoPilotPlugin::PX4AutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : AutoPilotPlugin(vehicle, parent)
{
}

const QVariantList& PX4AutoPilotPlugin::vehicleComponents()
{
    static const QVariantList none;
    return none;
}

QString PX4AutoPilotPlugin::prerequisiteSetup(VehicleComponent*) const
{
    return QString();
}
