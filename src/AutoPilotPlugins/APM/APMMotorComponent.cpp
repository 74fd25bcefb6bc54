/*
 * Picks the motor setup page: a vehicle whose sub() is true gets the submarine page, while others
 * and a null vehicle get the common one.
 */
#include "APMMotorComponent.h"

#include "Vehicle.h"

APMMotorComponent::APMMotorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : MotorComponent(vehicle, autopilot, parent)
{
}

QUrl APMMotorComponent::setupSource() const
{
    return QUrl::fromUserInput(_vehicle && _vehicle->sub() ? QStringLiteral("qrc:/qml/APMSubMotorComponent.qml")
                                                           : QStringLiteral("qrc:/qml/APMMotorComponent.qml"));
}
