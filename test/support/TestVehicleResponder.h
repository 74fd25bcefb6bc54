#pragma once

// The base of the test vehicle's responders: each looks at every frame the ground station sends
// to the vehicle and answers the ones of its protocol through the vehicle.

#include "mavlink_types.h"

class TestVehicle;

class TestVehicleResponder
{
public:
    explicit TestVehicleResponder(TestVehicle& vehicle)
        : _vehicle(vehicle)
    {
    }
    virtual ~TestVehicleResponder() = default;

    // Called for every frame not hidden by a drop rule; true when it was this responder's.
    virtual bool handleMessage(const mavlink_message_t& message) = 0;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

protected:
    TestVehicle& _vehicle;
    bool _enabled = true;
};
