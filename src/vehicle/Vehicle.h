#pragma once

// One connected or offline-editing vehicle. Placeholder until the vehicle core exists: it carries
// what the fact panel controller and the boot need (id, default component, parameter manager, the
// setup plug-in) and nothing of the message dispatch, links or telemetry.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class AutoPilotPlugin;
class ParameterManager;

Q_MOC_INCLUDE("ParameterManager.h")

class Vehicle : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(ParameterManager* parameterManager READ parameterManager CONSTANT)

public:
    // The MAVLink component a parameter lookup with component id -1 goes to: the autopilot.
    static constexpr int autopilotComponentId = 1;

    Vehicle(int vehicleId, int defaultComponentId, QObject* parent = nullptr);

    // Refusal text of guided-mode operations a vehicle's firmware does not support; built at start-up.
    static QString guidedModeNotSupportedText();

    int id() const { return _id; }
    int defaultComponentId() const { return _defaultComponentId; }
    // Never null.
    ParameterManager* parameterManager() const { return _parameterManager; }
    // Null until the setup plug-ins exist.
    AutoPilotPlugin* autopilotPlugin() const { return nullptr; }

private:
    const int _id;
    const int _defaultComponentId;
    ParameterManager* _parameterManager = nullptr; // child
};
