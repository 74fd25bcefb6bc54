#pragma once

// The WiFi bridge setup component, offered by both firmwares' plug-ins when component 240 (the
// ESP8266 bridge) reports SW_VER. It needs no setup; its page is driven by ESP8266ComponentController.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class ESP8266Component : public VehicleComponent
{
    Q_OBJECT

public:
    ESP8266Component(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return false; }
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private:
    const QString _name;
};
