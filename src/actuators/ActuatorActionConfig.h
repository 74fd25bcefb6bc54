#pragma once

// An action a subgroup of outputs supports ("supported-actions" of the metadata).

#include "Condition.h"

#include <QtCore/QSet>
#include <QtCore/QString>

namespace ActuatorActions {

struct ActionConfig {
    enum class Type : qint32 {
        Beep = 1,
        ThreeDModeOn = 2,
        ThreeDModeOff = 3,
        SetSpinDirection1 = 4,
        SetSpinDirection2 = 5,
    };

    // The operator's name of a kind ("Beep", "3D mode: On", ...).
    static QString typeToLabel(Type type);

    Type type = Type::Beep;
    Condition condition; // from "supported-if"
    QSet<QString> actuatorTypes; // empty: every type
};

} // namespace ActuatorActions
