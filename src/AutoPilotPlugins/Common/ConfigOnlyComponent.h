#pragma once

// A setup component whose setup state follows no parameter: its page only configures something
// (motors to test, a radio link, failsafe actions), so it is always complete and names no trigger
// parameters. The concrete components give their texts, icon, pages, kind and what they allow.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class ConfigOnlyComponent : public VehicleComponent
{
    Q_OBJECT

public:
    struct Texts {
        QString name;
        QString description;
        QString iconResource;
        QString setupSource;
        QString summaryQmlSource; // empty: no summary tile
        AutoPilotPlugin::KnownVehicleComponent known = AutoPilotPlugin::UnknownVehicleComponent;
        bool requiresSetup = false;
        bool allowSetupWhileArmed = false;
        bool allowSetupWhileFlying = false;
    };

    ConfigOnlyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, const Texts& texts, QObject* parent);

    QString name() const override { return _texts.name; }
    QString description() const override { return _texts.description; }
    QString iconResource() const override { return _texts.iconResource; }
    bool requiresSetup() const override { return _texts.requiresSetup; }
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    bool allowSetupWhileArmed() const override { return _texts.allowSetupWhileArmed; }
    bool allowSetupWhileFlying() const override { return _texts.allowSetupWhileFlying; }
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private:
    const Texts _texts;
};
