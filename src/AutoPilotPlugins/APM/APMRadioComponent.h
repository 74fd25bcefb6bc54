#pragma once

// ArduPilot's RC transmitter setup. It is complete once the four mapped stick channels (RCMAP_*)
// are valid and at least one of them holds a calibration other than the untouched 1100/1900/1500.
// The channels it watches follow the mapping: a changed RCMAP_* reconnects the RC<n>_* triggers.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class Fact;

class APMRadioComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMRadioComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    // None: the component connects its mapping and channel parameters itself.
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private slots:
    void _triggerChanged();

private:
    void _connectSetupTriggers();
    Fact* _parameter(const QString& name) const;

    const QString _name;
    const QStringList _mapParams;
    QList<QPointer<Fact>> _triggerFacts;
};
