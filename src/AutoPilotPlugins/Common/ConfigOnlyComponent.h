#pragma once

// A setup component that takes no part in the vehicle's setup state: its page only configures
// something (motors to test, a radio link), so it is always complete and names no trigger parameters.
// The concrete components give their texts, icon and pages.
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
    };

    ConfigOnlyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, const Texts& texts, QObject* parent);

    QString name() const override { return _texts.name; }
    QString description() const override { return _texts.description; }
    QString iconResource() const override { return _texts.iconResource; }
    bool requiresSetup() const override { return false; }
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private:
    const Texts _texts;
};
