#pragma once

// One setup page of a vehicle (airframe, sensors, radio, ...): its name, icon, setup and summary
// pages, and whether it is set up. A component whose completeness follows vehicle parameters names
// them in setupCompleteTriggerParameters(); connectSetupTriggers() then turns each change of one of
// them into setupCompleteChanged(). Components that follow something else connect that source to
// _triggerUpdated themselves. The plug-in that creates a component owns it.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

class QQmlContext;
class QQuickItem;
class Vehicle;

class VehicleComponent : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool requiresSetup READ requiresSetup CONSTANT)
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)
    Q_PROPERTY(QString iconResource READ iconResource CONSTANT)
    Q_PROPERTY(QUrl setupSource READ setupSource NOTIFY setupSourceChanged)
    Q_PROPERTY(QUrl summaryQmlSource READ summaryQmlSource CONSTANT)
    Q_PROPERTY(bool allowSetupWhileArmed READ allowSetupWhileArmed CONSTANT)
    Q_PROPERTY(bool allowSetupWhileFlying READ allowSetupWhileFlying CONSTANT)
    Q_PROPERTY(AutoPilotPlugin::KnownVehicleComponent KnownVehicleComponent READ KnownVehicleComponent CONSTANT)

public:
    VehicleComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, AutoPilotPlugin::KnownVehicleComponent known,
        QObject* parent = nullptr);

    virtual QString name() const = 0;
    virtual QString description() const = 0;
    // A resource path such as "/qmlimages/AirframeComponentIcon.png".
    virtual QString iconResource() const = 0;
    // Whether the component takes part in the vehicle's setup state.
    virtual bool requiresSetup() const = 0;
    virtual bool setupComplete() const = 0;
    // An empty URL hides the component from the setup view.
    virtual QUrl setupSource() const = 0;
    // An empty URL hides the summary tile.
    virtual QUrl summaryQmlSource() const = 0;
    virtual bool allowSetupWhileArmed() const { return false; }
    virtual bool allowSetupWhileFlying() const { return false; }
    // Makes "qrc:/qml/VehicleComponentSummaryButton.qml" in the context with this component as its
    // "vehicleComponent"; the summary page of the setup view builds its tiles in QML instead.
    virtual void createSummaryButton(QQmlContext* context, QQuickItem* parent);
    // Parameters of the vehicle's default component whose changes can alter setupComplete.
    virtual QStringList setupCompleteTriggerParameters() const = 0;
    virtual void connectSetupTriggers();

    AutoPilotPlugin::KnownVehicleComponent KnownVehicleComponent() const { return _known; }
    Vehicle* vehicle() const { return _vehicle; }
    AutoPilotPlugin* autopilotPlugin() const { return _autopilot; }

signals:
    void setupCompleteChanged();
    // Declared for QML; nothing changes a component's page.
    void setupSourceChanged();

protected slots:
    void _triggerUpdated(const QVariant& value);

protected:
    Vehicle* _vehicle = nullptr; // not owned
    AutoPilotPlugin* _autopilot = nullptr; // not owned

private:
    const AutoPilotPlugin::KnownVehicleComponent _known;
};
