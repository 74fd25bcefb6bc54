#pragma once

// What a Joystick needs of the vehicle it is bound to: the manual-control send its polling thread
// calls, the state its passes read (published to the thread as a snapshot by the Joystick), and the
// operations its button actions trigger on the GUI thread. VehicleJoystickAdapter provides it for a
// Vehicle; a test may give its own.
//
// Threading: sendManualControl is safe from any thread; everything else is GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class MavlinkAction;

class JoystickVehicle : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // MANUAL_CONTROL to the vehicle: x pitch, y roll, z thrust, r yaw, each × 1000.
    virtual void sendManualControl(float roll, float pitch, float yaw, float thrust, uint16_t buttons) = 0;

    virtual int vehicleId() const = 0;
    virtual bool joystickEnabled() const = 0;
    virtual void setJoystickEnabled(bool enabled) = 0;
    virtual void saveJoystickSettings() = 0;
    virtual bool armed() const = 0;
    virtual QStringList flightModes() const = 0;
    virtual bool supportsThrottleModeCenterZero() const = 0;
    virtual bool supportsNegativeThrust() const = 0;
    // The settings key of the vehicle's class for the transmitter mode, empty for none.
    virtual QString transmitterModeKey() const = 0;
    virtual int defaultJoystickTxMode() const = 0;

    // Button actions (GUI thread).
    virtual void setArmed(bool arm) = 0;
    virtual void setVtolInFwdFlight(bool set) = 0;
    virtual void setFlightMode(const QString& flightMode) = 0;
    virtual void emergencyStop() = 0;
    // 0 release, 1 grab.
    virtual void sendGripperAction(int gripperAction) = 0;
    virtual void landingGearDeploy() = 0;
    virtual void landingGearRetract() = 0;
    virtual void sendMavlinkAction(const MavlinkAction& action) = 0;
    // The vehicle's gimbal controller's joystick slots.
    virtual void gimbalPitchStart(int direction) = 0;
    virtual void gimbalYawStart(int direction) = 0;
    virtual void gimbalPitchStop() = 0;
    virtual void gimbalYawStop() = 0;
    virtual void centerGimbal() = 0;
    virtual void gimbalYawLock(bool lock) = 0;

signals:
    void joystickEnabledChanged(bool enabled);
    void armedChanged(bool armed);
    void flightModesChanged();
    // Emitted by an implementation's destructor while it is still whole: a joystick bound to it
    // lets go before the polling thread could call into a half-destroyed object.
    void vehicleGoing();
};
