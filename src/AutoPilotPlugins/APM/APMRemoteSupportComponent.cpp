/*
 * Passes the page's name, description, icon and setup page to the base class by position, so their
 * order must match the Texts members.
 */
#include "APMRemoteSupportComponent.h"

APMRemoteSupportComponent::APMRemoteSupportComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Remote Support"), tr("On this menu you can forward mavlink telemetry to an ardupilot support engineer."),
            QStringLiteral("/qmlimages/ForwardingSupportIcon.svg"),
            QStringLiteral("qrc:/qml/APMRemoteSupportComponent.qml"), QString() },
        parent)
{
}
