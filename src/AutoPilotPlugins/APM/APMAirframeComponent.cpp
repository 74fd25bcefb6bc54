/*
 * Decides once, in the constructor, whether a frame has to be chosen; the page, the summary, the
 * trigger list and the completion test all follow that flag. Only the completion test reads the
 * parameter again, so it tracks the live value while the flag stays fixed.
 */
#include "APMAirframeComponent.h"

#include "Fact.h"
#include "Vehicle.h"

namespace {

constexpr int mavTypeHelicopter = 4;
const QString frameClassName = QStringLiteral("FRAME_CLASS");

} // namespace

APMAirframeComponent::APMAirframeComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
    , _name(tr("Frame"))
{
    if (autopilot) {
        _frameClassFact = autopilot->defaultComponentParameter(frameClassName);
    }
    // Without an autopilot the fact stays null and no setup is required. A null vehicle does not
    // count as a helicopter.
    _requiresFrameSetup = _frameClassFact && !(vehicle && vehicle->vehicleType() == mavTypeHelicopter);
}

QString APMAirframeComponent::description() const
{
    return tr("Frame Setup is used to select the airframe which matches your vehicle.");
}

QString APMAirframeComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/AirframeComponentIcon.png");
}

bool APMAirframeComponent::setupComplete() const
{
    // The flag is true only when the fact was found, so testing it first keeps a null fact from
    // being read.
    return !_requiresFrameSetup || _frameClassFact->rawValue().toInt() != 0;
}

QUrl APMAirframeComponent::setupSource() const
{
    return _requiresFrameSetup ? QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMAirframeComponent.qml")) : QUrl();
}

QUrl APMAirframeComponent::summaryQmlSource() const
{
    return _requiresFrameSetup ? QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMAirframeComponentSummary.qml"))
                               : QUrl();
}

QStringList APMAirframeComponent::setupCompleteTriggerParameters() const
{
    return _requiresFrameSetup ? QStringList { frameClassName } : QStringList();
}
