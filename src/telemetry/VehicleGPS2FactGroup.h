#pragma once

// The vehicle's second GPS receiver ("gps2"): the facts and metadata of the first, fed only from
// GPS2_RAW.
//
// Threading: GUI thread only.

#include "VehicleGPSFactGroup.h"

class VehicleGPS2FactGroup : public VehicleGPSFactGroup
{
    Q_OBJECT

public:
    explicit VehicleGPS2FactGroup(QObject* parent = nullptr);

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;
};
