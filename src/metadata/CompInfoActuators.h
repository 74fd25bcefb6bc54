#pragma once

// The actuator metadata of a component: handed on to the vehicle when it arrives.

#include "CompInfo.h"

class CompInfoActuators : public CompInfo
{
    Q_OBJECT

public:
    CompInfoActuators(uint8_t compId, MetadataVehicleInterface* vehicle, QObject* parent = nullptr);

    void setJson(const QString& metadataJsonFileName) override;
};
