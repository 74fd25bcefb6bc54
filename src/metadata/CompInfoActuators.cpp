/*
 * Passes a component's actuator metadata file on to its vehicle, if there is one.
 */
#include "CompInfoActuators.h"

#include "MetadataVehicleInterface.h"

CompInfoActuators::CompInfoActuators(uint8_t compId_, MetadataVehicleInterface* vehicle_, QObject* parent)
    : CompInfo(TypeActuators, compId_, vehicle_, parent)
{
}

void CompInfoActuators::setJson(const QString& metadataJsonFileName)
{
    // Unlike for events, an empty name is not passed on.
    if (vehicle && !metadataJsonFileName.isEmpty()) {
        vehicle->loadActuatorsMetadata(compId, metadataJsonFileName);
    }
}
