#pragma once

// The PX4 sensors setup component: complete once the gyroscope, the accelerometer and (when present)
// the magnetometer have calibration ids and, on fixed-wing-like vehicles (fixed wing, VTOL, airship),
// the airspeed sensor is calibrated where one is fitted. Which parameters say whether an airspeed
// sensor is fitted changed after PX4 1.14; the choice is made once, at construction.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class SensorsComponent : public VehicleComponent
{
    Q_OBJECT

    // Follow the trigger parameters, as setupComplete does.
    Q_PROPERTY(bool airspeedCalSupported READ airspeedCalSupported NOTIFY setupCompleteChanged)
    Q_PROPERTY(bool airspeedCalRequired READ airspeedCalRequired NOTIFY setupCompleteChanged)

public:
    SensorsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

    bool airspeedCalSupported() const;
    bool airspeedCalRequired() const;

private:
    bool _fixedWingLike() const;
    bool _newerThan114() const;

    const QStringList _deviceIds;
    QStringList _airspeedTriggers;
};
