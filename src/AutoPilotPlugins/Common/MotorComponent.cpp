/*
 * Supplies the fixed texts and page of the motor test; the flags left out keep their defaults,
 * disallowing setup while armed or flying.
 */
#include "MotorComponent.h"

MotorComponent::MotorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Motors"), tr("Motors Setup is used to manually test motor control and direction."),
            QStringLiteral("/qmlimages/MotorComponentIcon.svg"),
            QStringLiteral("qrc:/qml/Korvane/Controls/MotorComponent.qml"), QString() },
        parent)
{
}
