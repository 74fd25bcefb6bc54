/*
 * Gives ConfigOnlyComponent the fixed texts, icon, page and summary page for the light outputs;
 * the vehicle is passed on without being examined.
 */
#include "APMLightsComponent.h"

APMLightsComponent::APMLightsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Lights"), tr("Lights setup is used to adjust light output channels."),
            QStringLiteral("/qmlimages/LightsComponentIcon.png"), QStringLiteral("qrc:/qml/APMLightsComponent.qml"),
            QStringLiteral("qrc:/qml/APMLightsComponentSummary.qml") },
        parent)
{
}
