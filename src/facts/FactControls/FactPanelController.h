#pragma once

// Base of every controller behind a vehicle setup or parameter page: binds the page to a vehicle (the
// active one, or the offline-editing vehicle when none is active; fixed at construction) and hands it
// the vehicle's parameters as facts. A missing parameter is reported to the application, which
// gathers the reports into one message; a page can ask for parameters to be read again and wait
// until all of them are there.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class AutoPilotPlugin;
class Fact;
class Vehicle;

Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("Vehicle.h")

class FactPanelController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Vehicle* vehicle READ vehicle CONSTANT)

public:
    static constexpr int missingParametersPollMsecs = 500;
    // The component getMissingParameters asks and waits for.
    static constexpr int missingParametersComponentId = 1;

    explicit FactPanelController(QObject* parent = nullptr);

    // "Korvane.FactSystem" 1.0 FactPanelController (creatable) and "Korvane.Vehicle" 1.0
    // ParameterManager (uncreatable); part of the fact system's registrations.
    static void registerQmlTypes();

    Vehicle* vehicle() const { return _vehicle; }

    // Null when the parameter does not exist; then reported unless reportMissing is false. The fact
    // stays owned by the parameter manager.
    Q_INVOKABLE Fact* getParameterFact(int componentId, const QString& name, bool reportMissing = true);
    Q_INVOKABLE bool parameterExists(int componentId, const QString& name) const;
    // Asks the vehicle once for each name and signals missingParametersAvailable when all are there.
    Q_INVOKABLE void getMissingParameters(const QStringList& rgNames);

signals:
    void missingParametersAvailable();

protected:
    // Every missing name is reported, also after the first one.
    bool _allParametersExists(int componentId, const QStringList& names);
    void _reportMissingParameter(int componentId, const QString& name);

    Vehicle* _vehicle = nullptr;
    // Null on the offline-editing vehicle.
    AutoPilotPlugin* _autopilot = nullptr;

private slots:
    void _checkForMissingParameters();

private:
    QStringList _delayedMissingParams;
    QTimer _missingParametersTimer;
};
