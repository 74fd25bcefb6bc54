#include "CompInfoEvents.h"

#include "MetadataVehicleInterface.h"

CompInfoEvents::CompInfoEvents(uint8_t compId_, MetadataVehicleInterface* vehicle_, QObject* parent)
    : CompInfo(TypeEvents, compId_, vehicle_, parent)
{
}

void CompInfoEvents::setJson(const QString& metadataJsonFileName)
{
    // Even an empty name: the event handler then knows no definitions will come.
    if (vehicle) {
        vehicle->loadEventsMetadata(compId, metadataJsonFileName);
    }
}
