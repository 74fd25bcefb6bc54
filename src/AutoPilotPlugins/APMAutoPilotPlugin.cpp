/*
 * Answers the setup queries with an empty component list and no prerequisites.
 */
#include "APMAutoPilotPlugin.h"

APMAutoPilotPlugin::APMAutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : AutoPilotPlugin(vehicle, parent)
{
}

const QVariantList& APMAutoPilotPlugin::vehicleComponents()
{
    // Static because a reference is returned; a plain local would dangle.
    static const QVariantList none;
    return none;
}

QString APMAutoPilotPlugin::prerequisiteSetup(VehicleComponent*) const
{
    return QString();
}
