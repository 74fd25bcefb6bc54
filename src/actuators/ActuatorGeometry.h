#pragma once

// One drawn actuator of the vehicle geometry picture, as the mixer derives it.

#include <QtCore/QtGlobal>

class QString;

struct ActuatorGeometry {
    enum class Type : qint32 {
        Motor = 0,
        Servo = 1,
        Other = 2,
    };
    enum class SpinDirection : qint32 {
        Unspecified = 0,
        ClockWise = 1,
        CounterClockWise = 2,
    };

    struct Position {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    Type type = Type::Other;
    qint32 index = 0; // among all items of its actuator type
    qint32 labelIndexOffset = 0;
    Position position; // vehicle frame, metres: x forward, y right, z down
    SpinDirection spinDirection = SpinDirection::Unspecified;
    bool highlight = false;
};

// The kind of an actuator type of the metadata: "motor", "servo", anything else.
ActuatorGeometry::Type actuatorTypeName(const QString& actuatorTypeName);
