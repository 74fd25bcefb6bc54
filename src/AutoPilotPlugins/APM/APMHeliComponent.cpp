/*
 * Hands ConfigOnlyComponent the fixed texts, icon and page of the helicopter setup, with no known
 * component kind and no behaviour of its own.
 */
#include "APMHeliComponent.h"

APMHeliComponent::APMHeliComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Heli"), tr("Heli Setup is used to setup parameters which are specific to a helicopter."),
            QStringLiteral("/res/helicoptericon.svg"), QStringLiteral("qrc:/qml/APMHeliComponent.qml"), QString(),
            AutoPilotPlugin::UnknownVehicleComponent, false, true },
        parent)
{
}
