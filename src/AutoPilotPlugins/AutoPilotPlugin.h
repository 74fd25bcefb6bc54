#pragma once

// The per-vehicle setup plug-in: the vehicle's list of setup components (one VehicleComponent per
// setup page), whether the vehicle as a whole is set up, which component must be set up before
// another, and the lookup of a component by its well-known kind. The vehicle owns the one its
// firmware plugin makes and calls onParametersReady once, when its parameters first become ready.
//
// A subclass builds its component list on the first call of vehicleComponents() after the
// parameters are ready, calls each component's connectSetupTriggers() right after creating it and
// then appends it; the list never changes afterwards.
//
// This library sits below the vehicle and knows it only by declaration: the components reach the
// vehicle's parameters through the lookup the vehicle installs (setParameterLookup), and the plug-in
// learns whether the operator is flying through the one it installs with setInFlightUseLookup.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <functional>

class Fact;
class Vehicle;
class VehicleComponent;

Q_MOC_INCLUDE("VehicleComponent.h")

class AutoPilotPlugin : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QVariantList vehicleComponents READ vehicleComponents NOTIFY vehicleComponentsChanged)
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)

public:
    enum KnownVehicleComponent {
        KnownRadioVehicleComponent = 0,
        KnownFlightModesVehicleComponent = 1,
        KnownSensorsVehicleComponent = 2,
        KnownSafetyVehicleComponent = 3,
        KnownPowerVehicleComponent = 4,
        UnknownVehicleComponent = 5,
    };
    Q_ENUM(KnownVehicleComponent)

    // A parameter of the vehicle's default component, null when the vehicle lacks it (no report).
    using ParameterLookup = std::function<Fact*(const QString& name)>;
    // True while a vehicle is flown: this one or another is armed, or another one is connected.
    using InFlightUseLookup = std::function<bool()>;
    // Records that this vehicle asks for setup of the components named (in list order); true when the
    // same vehicle (system id and firmware) asked for the same ones before since the start.
    using SetupAskedLookup = std::function<bool(const QStringList& openComponents)>;

    AutoPilotPlugin(Vehicle* vehicle, QObject* parent);
    ~AutoPilotPlugin() override;

    Vehicle* vehicle() const { return _vehicle; }
    bool setupComplete() const { return _setupComplete; }

    void setParameterLookup(ParameterLookup lookup) { _parameterLookup = std::move(lookup); }
    // Null without a lookup or when the parameter does not exist.
    Fact* defaultComponentParameter(const QString& name) const;
    void setInFlightUseLookup(InFlightUseLookup lookup) { _inFlightUseLookup = std::move(lookup); }
    void setSetupAskedLookup(SetupAskedLookup lookup) { _setupAskedLookup = std::move(lookup); }

    // Recomputes the setup state, follows every component's changes from now on and, when the vehicle
    // is not set up, tells the operator and switches the user interface to vehicle setup; while a
    // vehicle is flown, told in a notice only (the window stays where the operator flies). A vehicle
    // that comes back with the same open components (a reconnect, a reboot) is told in a notice and
    // leaves the view alone: the operator has been taken to setup for them once already.
    virtual void onParametersReady();
    // Each element holds a VehicleComponent as a QObject pointer.
    virtual const QVariantList& vehicleComponents() = 0;
    // The name of the component that must be set up before this one; empty when none.
    Q_INVOKABLE virtual QString prerequisiteSetup(VehicleComponent* component) const = 0;

    // Null for UnknownVehicleComponent; otherwise the first component of that kind, if any.
    Q_INVOKABLE VehicleComponent* findKnownVehicleComponent(KnownVehicleComponent knownVehicleComponent);
    Q_INVOKABLE bool knownVehicleComponentAvailable(KnownVehicleComponent knownVehicleComponent);

signals:
    void setupCompleteChanged();
    // Declared for QML; a plug-in's list does not change once built.
    void vehicleComponentsChanged();

protected slots:
    void _recalcSetupComplete();

private:
    // The names of the components not set up, in list order.
    QStringList _openComponentNames();

    Vehicle* _vehicle = nullptr; // not owned
    bool _setupComplete = false;
    ParameterLookup _parameterLookup;
    InFlightUseLookup _inFlightUseLookup;
    SetupAskedLookup _setupAskedLookup;
};
