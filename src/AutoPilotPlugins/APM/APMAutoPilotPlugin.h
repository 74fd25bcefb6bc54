#pragma once

// The setup plug-in of an ArduPilot vehicle: which setup components its setup view offers, by
// vehicle type and firmware version, and which component must be set up before another. The list
// is built on the first call after the parameters are ready and then kept.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class APMAirframeComponent;
class APMCameraComponent;
class APMFlightModesComponent;
class APMHeliComponent;
class APMLightsComponent;
class APMMotorComponent;
class APMPowerComponent;
class APMRadioComponent;
class APMRemoteSupportComponent;
class APMSafetyComponent;
class APMSensorsComponent;
class APMSubFrameComponent;
class APMTuningComponent;
class ESP8266Component;

class APMAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    APMAutoPilotPlugin(Vehicle* vehicle, QObject* parent);

    const QVariantList& vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent* component) const override;

private:
    void _buildComponents();
    void _append(VehicleComponent* component);

    QVariantList _components;
    // Null when the kind was not made; all are children of the plug-in.
    APMAirframeComponent* _airframeComponent = nullptr;
    APMCameraComponent* _cameraComponent = nullptr;
    APMLightsComponent* _lightsComponent = nullptr;
    APMSubFrameComponent* _subFrameComponent = nullptr;
    APMFlightModesComponent* _flightModesComponent = nullptr;
    APMPowerComponent* _powerComponent = nullptr;
    APMMotorComponent* _motorComponent = nullptr;
    APMRadioComponent* _radioComponent = nullptr;
    APMSafetyComponent* _safetyComponent = nullptr;
    APMSensorsComponent* _sensorsComponent = nullptr;
    APMTuningComponent* _tuningComponent = nullptr;
    ESP8266Component* _esp8266Component = nullptr;
    APMHeliComponent* _heliComponent = nullptr;
    APMRemoteSupportComponent* _remoteSupportComponent = nullptr;
};
