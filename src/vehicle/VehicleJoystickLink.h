#pragma once

// What the vehicle needs of the joystick area, which sits above it: whether any joystick exists
// (the vehicle stores its joystick switch only then) and binding the active joystick to this
// vehicle. The joystick area's per-vehicle service implements it and is registered under the key
// serviceKey; without that service the vehicle has no joystick.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class VehicleJoystickLink
{
public:
    static constexpr const char* serviceKey = "JoystickVehicle";

    // The vehicle's service as this interface, null without one.
    static VehicleJoystickLink* of(QObject* service) { return dynamic_cast<VehicleJoystickLink*>(service); }

    virtual ~VehicleJoystickLink() = default;

    virtual bool joysticksAvailable() const = 0;
    // Binds the joystick manager's active joystick, if any, to this vehicle.
    virtual void bindActiveJoystick() = 0;
};
