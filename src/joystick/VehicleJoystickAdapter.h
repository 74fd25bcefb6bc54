#pragma once

// JoystickVehicle for one Vehicle, and the vehicle's side of the joystick (VehicleJoystickLink):
// binding the active joystick, and the vehicle's reaction to a change of the active joystick (its
// stored switch "Vehicle%1"/"JoystickEnabled" is read again). Each live vehicle owns one as a
// vehicle service under VehicleJoystickLink::serviceKey (registerVehicleService, called by the
// boot). Holds the vehicle weakly; once it is gone nothing is sent.
//
// Threading: GUI thread, except sendManualControl (any thread; Vehicle::sendManualControl is).

#include "JoystickVehicle.h"
#include "VehicleJoystickLink.h"

#include <QtCore/QPointer>

#include "JoystickManager.h"

class GimbalController;
class JoystickManager;
class MultiVehicleManager;
class Vehicle;

class VehicleJoystickAdapter : public JoystickVehicle, public VehicleJoystickLink
{
    Q_OBJECT

public:
    VehicleJoystickAdapter(Vehicle& vehicle, JoystickManager& joysticks, QObject* parent = nullptr);
    ~VehicleJoystickAdapter() override;

    // Makes every live vehicle of the manager own an adapter from now on.
    static void registerVehicleService(MultiVehicleManager& vehicles, JoystickManager& joysticks);
    // The adapter of a vehicle, null for none (the offline-editing vehicle, no service registered).
    static JoystickVehicle* forVehicle(Vehicle* vehicle);

    void sendManualControl(float roll, float pitch, float yaw, float thrust, uint16_t buttons) override;
    int vehicleId() const override;
    bool joystickEnabled() const override;
    void setJoystickEnabled(bool enabled) override;
    void saveJoystickSettings() override;
    bool armed() const override;
    QStringList flightModes() const override;
    bool supportsThrottleModeCenterZero() const override;
    bool supportsNegativeThrust() const override;
    QString transmitterModeKey() const override;
    int defaultJoystickTxMode() const override;

    void setArmed(bool arm) override;
    void setVtolInFwdFlight(bool set) override;
    void setFlightMode(const QString& flightMode) override;
    void emergencyStop() override;
    void sendGripperAction(int gripperAction) override;
    void landingGearDeploy() override;
    void landingGearRetract() override;
    void sendMavlinkAction(const MavlinkAction& action) override;
    void gimbalPitchStart(int direction) override;
    void gimbalYawStart(int direction) override;
    void gimbalPitchStop() override;
    void gimbalYawStop() override;
    void centerGimbal() override;
    void gimbalYawLock(bool lock) override;

    bool joysticksAvailable() const override;
    void bindActiveJoystick() override;
    CameraJoystick* cameraActions() override { return _cameraActions; }

private:
    void _activeJoystickChanged();
    void _relayCameraActions();
    // The vehicle's gimbal controller, which carries out the gimbal actions; null once the vehicle is gone.
    GimbalController* _gimbalController() const;

    Vehicle* const _vehicleForSend; // outlives the adapter (its parent); read from the polling thread
    QPointer<Vehicle> _vehicle;
    QPointer<JoystickManager> _joysticks; // the process's; null once it is gone at shutdown
    CameraJoystick* const _cameraActions; // child
    QList<QMetaObject::Connection> _cameraConnections;
};
