/*
 * Maps each action kind to its translated name for the operator.
 */
#include "ActuatorActionConfig.h"

#include <QtCore/QCoreApplication>

namespace ActuatorActions {

QString ActionConfig::typeToLabel(Type type)
{
    switch (type) {
    case Type::Beep:
        return QCoreApplication::translate("ActuatorAction", "Beep");
    case Type::ThreeDModeOn:
        return QCoreApplication::translate("ActuatorAction", "3D mode: On");
    case Type::ThreeDModeOff:
        return QCoreApplication::translate("ActuatorAction", "3D mode: Off");
    case Type::SetSpinDirection1:
        return QCoreApplication::translate("ActuatorAction", "Set Spin Direction 1");
    case Type::SetSpinDirection2:
        return QCoreApplication::translate("ActuatorAction", "Set Spin Direction 2");
    }
    // Reached only by a number outside the enum, such as 6 cast to Type. With no default case the
    // compiler can warn about a kind left out above.
    return QString();
}

} // namespace ActuatorActions
