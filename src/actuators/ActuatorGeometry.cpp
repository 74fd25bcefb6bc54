/*
 * Maps the text of an actuator type to a drawing kind by exact, case-sensitive comparison, so
 * "Motor" gives Other.
 */
#include "ActuatorGeometry.h"

#include <QtCore/QString>

ActuatorGeometry::Type actuatorTypeName(const QString& actuatorTypeName)
{
    if (actuatorTypeName == QLatin1String("motor")) {
        return ActuatorGeometry::Type::Motor;
    }
    if (actuatorTypeName == QLatin1String("servo")) {
        return ActuatorGeometry::Type::Servo;
    }
    return ActuatorGeometry::Type::Other;
}
