/*
 * Hands the base class a fixed set of texts, pages and flags by position, so the braced entries
 * must keep the order of the Texts members.
 */
#include "APMPowerComponent.h"

APMPowerComponent::APMPowerComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Power"), tr("The Power Component is used to setup battery parameters."),
            QStringLiteral("/qmlimages/PowerComponentIcon.png"), QStringLiteral("qrc:/qml/APMPowerComponent.qml"),
            QStringLiteral("qrc:/qml/APMPowerComponentSummary.qml"), AutoPilotPlugin::KnownPowerVehicleComponent, false,
            true },
        parent)
{
}
