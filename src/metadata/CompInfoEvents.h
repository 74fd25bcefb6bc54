#pragma once

// The events metadata of a component: handed on to the vehicle when it arrives.

#include "CompInfo.h"

class CompInfoEvents : public CompInfo
{
    Q_OBJECT

public:
    CompInfoEvents(uint8_t compId, MetadataVehicleInterface* vehicle, QObject* parent = nullptr);

    void setJson(const QString& metadataJsonFileName) override;
};
