/*
 * Supplies the name, description, icon and QML page of the Syslink setup entry to
 * ConfigOnlyComponent, which does the rest.
 */
#include "SyslinkComponent.h"

SyslinkComponent::SyslinkComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Syslink"), tr("The Syslink Component is used to setup the radio connection on Crazyflies."),
            QStringLiteral("/qmlimages/wifi.svg"), QStringLiteral("qrc:/qml/SyslinkComponent.qml"), QString() },
        parent)
{
}
