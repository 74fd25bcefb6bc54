/*
 * Answers the queries about the safety component with fixed texts, page addresses and flags: no
 * method reads the vehicle or a parameter, so the answers do not depend on the vehicle's state.
 */
#include "SafetyComponent.h"

SafetyComponent::SafetyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSafetyVehicleComponent, parent)
{
}

QString SafetyComponent::name() const
{
    return tr("Safety");
}

QString SafetyComponent::description() const
{
    return QString();
}

QString SafetyComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/SafetyComponentIcon.png");
}

bool SafetyComponent::requiresSetup() const
{
    return false;
}

bool SafetyComponent::setupComplete() const
{
    return true;
}

QUrl SafetyComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/SafetyComponent.qml"));
}

QUrl SafetyComponent::summaryQmlSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/SafetyComponentSummary.qml"));
}

QStringList SafetyComponent::setupCompleteTriggerParameters() const
{
    // Nothing to watch, since setupComplete does not depend on a parameter.
    return {};
}
