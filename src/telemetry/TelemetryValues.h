#pragma once

// Small helpers the telemetry groups share: the MAVLink library's quaternion conversions (single
// precision, as the autopilots compute them) and writing a value that may be "not provided".
//
// Used only inside the telemetry area.

#include <QtCore/QVariant>

class Fact;

namespace TelemetryValues {

struct Quaternion {
    float w; // scalar
    float x;
    float y;
    float z;
};

struct Vector {
    float x;
    float y;
    float z;
};

struct Euler {
    float roll;
    float pitch;
    float yaw;
};

float length(const Quaternion& q);
// Hamilton product, left ⊗ right.
Quaternion multiply(const Quaternion& left, const Quaternion& right);
// q · v · q⁻¹.
Vector rotate(const Quaternion& q, const Vector& v);
// Through the direction cosine matrix; within 0.001 rad of ±90° pitch the roll is 0 and the yaw
// comes from the gimbal-lock formula.
Euler quaternionToEuler(const Quaternion& q);

// Writes the value, or NaN when notProvided. Integer facts refuse a NaN through setRawValue and would
// keep their previous value; they are given the NaN directly.
void setValueOrNaN(Fact* fact, const QVariant& value, bool notProvided);

} // namespace TelemetryValues
