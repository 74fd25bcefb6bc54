#pragma once

// ArduPilot's frame choice. Frame setup is required when the vehicle has FRAME_CLASS (helicopters
// excepted); it is then complete once FRAME_CLASS is not 0. Without the requirement the component
// has no page and no summary, so the setup view does not list it.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class Fact;

class APMAirframeComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMAirframeComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return _requiresFrameSetup; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

private:
    const QString _name;
    Fact* _frameClassFact = nullptr; // owned by the parameter manager
    bool _requiresFrameSetup = false;
};
