#include "SyslinkComponent.h"

SyslinkComponent::SyslinkComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
    , _name(tr("Syslink"))
{
}

QString SyslinkComponent::description() const
{
    return tr("The Syslink Component is used to setup the radio connection on Crazyflies.");
}

QString SyslinkComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/wifi.svg");
}

QUrl SyslinkComponent::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/SyslinkComponent.qml"));
}
