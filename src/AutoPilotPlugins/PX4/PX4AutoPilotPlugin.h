#pragma once

// The setup plug-in of a PX4 vehicle: airframe, sensors, radio, flight modes, power, actuators or
// motors, safety, PID tuning, flight behaviour and the WiFi bridge and Syslink radio where the
// vehicle has them, in that order; which component waits for which; and the warning that
// hardware-in-the-loop simulation is on. The list is built once, normally from onParametersReady,
// and never changes afterwards: what the vehicle had at that moment decides what it offers.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class ActuatorComponent;
class AirframeComponent;
class ESP8266Component;
class FlightModesComponent;
class MotorComponent;
class PX4AirframeLoader;
class PX4FlightBehavior;
class PX4RadioComponent;
class PX4TuningComponent;
class PowerComponent;
class SafetyComponent;
class SensorsComponent;
class SyslinkComponent;

class PX4AutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    // The WiFi bridge's own component id.
    static constexpr int wifiBridgeComponentId = 240;

    PX4AutoPilotPlugin(Vehicle* vehicle, QObject* parent);
    ~PX4AutoPilotPlugin() override;

    const QVariantList& vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent* component) const override;
    void onParametersReady() override;

private:
    template <typename T> T* _append(T* component);
    void _buildParameterComponents();
    bool _parameterExists(int componentId, const QString& name) const;
    QString _airframeAnswer() const;
    bool _rcInputFromTransmitter() const;

    PX4AirframeLoader* _airframeLoader = nullptr; // owned
    AirframeComponent* _airframeComponent = nullptr;
    PX4RadioComponent* _radioComponent = nullptr;
    ESP8266Component* _esp8266Component = nullptr;
    FlightModesComponent* _flightModesComponent = nullptr;
    SensorsComponent* _sensorsComponent = nullptr;
    SafetyComponent* _safetyComponent = nullptr;
    PowerComponent* _powerComponent = nullptr;
    MotorComponent* _motorComponent = nullptr;
    ActuatorComponent* _actuatorComponent = nullptr;
    PX4TuningComponent* _tuningComponent = nullptr;
    PX4FlightBehavior* _flightBehavior = nullptr;
    SyslinkComponent* _syslinkComponent = nullptr;
    QVariantList _components;
};
