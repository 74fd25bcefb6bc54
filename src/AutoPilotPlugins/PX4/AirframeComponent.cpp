/*
 * Supplies the airframe page's texts and sources and derives its completion from a single vehicle
 * parameter. The value is read afresh on each call, so no state is kept here.
 */
#include "AirframeComponent.h"

#include "PX4SetupParameters.h"

namespace {
// Shared by setupComplete() and the trigger list, so the parameter read and the parameter watched
// cannot drift apart.
const QString autostartParameter = QStringLiteral("SYS_AUTOSTART");
}

AirframeComponent::AirframeComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
{
}

QString AirframeComponent::name() const
{
    return tr("Airframe");
}

QString AirframeComponent::description() const
{
    return tr("Airframe Setup is used to select the airframe that matches your vehicle. This will in turn set up the "
              "various tuning values for flight parameters.");
}

QString AirframeComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/AirframeComponentIcon.png");
}

bool AirframeComponent::requiresSetup() const
{
    return true;
}

bool AirframeComponent::setupComplete() const
{
    // Any non-zero id counts as complete, including a custom one that the airframe catalogue does
    // not list.
    return PX4SetupParameters::intValue(_autopilot, autostartParameter) != 0;
}

QUrl AirframeComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/AirframeComponent.qml"));
}

QUrl AirframeComponent::summaryQmlSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/AirframeComponentSummary.qml"));
}

QStringList AirframeComponent::setupCompleteTriggerParameters() const
{
    return { autostartParameter };
}
