/*
 * Answers every setup query with an empty result, whichever vehicle or component is passed in.
 */
#include "GenericAutoPilotPlugin.h"

#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(GenericAutoPilotPluginLog, "kvx.autopilotplugins.genericautopilotplugin")

GenericAutoPilotPlugin::GenericAutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (!vehicle) {
        qCWarning(GenericAutoPilotPluginLog) << "Internal error";
    }
}

const QVariantList& GenericAutoPilotPlugin::vehicleComponents()
{
    // Returned by reference, so the list must outlive the call; one static list serves all
    // instances.
    static const QVariantList empty;
    return empty;
}

QString GenericAutoPilotPlugin::prerequisiteSetup(VehicleComponent*) const
{
    return QString();
}
