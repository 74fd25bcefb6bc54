#pragma once

// ArduPilot's sensor calibration component. Setup is needed while an enabled compass (device id and
// use flag not 0) has an offset of exactly 0 or the accelerometer offsets are all exactly 0; the
// calibration page's controller reads both tests.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class APMSensorsComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMSensorsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

    bool compassSetupNeeded() const;
    bool accelSetupNeeded() const;

private:
    double _value(const QString& name) const;

    const QString _name;
};
