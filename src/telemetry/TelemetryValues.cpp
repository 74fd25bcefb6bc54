/*
 * Works out rotations with single-precision quaternions and writes values that may be missing into
 * facts. The quaternion functions keep no state: rotate builds on multiply and conjugate, while
 * the Euler conversion fills its own matrix. The fact writer is independent of them and picks its
 * route by whether the fact holds an integer.
 */
#include "TelemetryValues.h"

#include "Fact.h"

#include <algorithm>
#include <cmath>

namespace TelemetryValues {

namespace {

constexpr float gimbalLockMargin = 1.0e-3f;
constexpr float halfPi = 1.57079632679489661923f;

// Equals the inverse only for a unit quaternion; rotate divides by the squared norm to cover the
// others.
Quaternion conjugate(const Quaternion& q)
{
    return { q.w, -q.x, -q.y, -q.z };
}

} // namespace

float length(const Quaternion& q)
{
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

Quaternion multiply(const Quaternion& a, const Quaternion& b)
{
    return {
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
    };
}

Vector rotate(const Quaternion& q, const Vector& v)
{
    // The inverse is the conjugate over the squared norm, not over length(). For q = (2, 0, 0, 0)
    // that is 2 / 4 = 0.5, so v comes back unscaled.
    const float normSquared = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    Quaternion inverse = conjugate(q);
    inverse = { inverse.w / normSquared, inverse.x / normSquared, inverse.y / normSquared, inverse.z / normSquared };
    const Quaternion rotated = multiply(multiply(q, { 0.0f, v.x, v.y, v.z }), inverse);
    return { rotated.x, rotated.y, rotated.z };
}

Euler quaternionToEuler(const Quaternion& q)
{
    const float aa = q.w * q.w;
    const float bb = q.x * q.x;
    const float cc = q.y * q.y;
    const float dd = q.z * q.z;
    float dcm[3][3];
    dcm[0][0] = aa + bb - cc - dd;
    dcm[0][1] = 2.0f * (q.x * q.y - q.w * q.z);
    dcm[0][2] = 2.0f * (q.w * q.y + q.x * q.z);
    dcm[1][0] = 2.0f * (q.x * q.y + q.w * q.z);
    dcm[1][1] = aa - bb + cc - dd;
    dcm[1][2] = 2.0f * (q.y * q.z - q.w * q.x);
    dcm[2][0] = 2.0f * (q.x * q.z - q.w * q.y);
    dcm[2][1] = 2.0f * (q.w * q.x + q.y * q.z);
    dcm[2][2] = aa - bb - cc + dd;

    // Rounding can put a unit quaternion's element a hair beyond ±1, where asin has no answer.
    const float pitch = std::asin(std::clamp(-dcm[2][0], -1.0f, 1.0f));
    Euler euler { 0.0f, pitch, 0.0f };
    // Near ±90° the cosine of the pitch approaches 0, and with it both arguments of each atan2 in
    // the normal branch, whose angles would then be mostly rounding noise.
    if (std::fabs(pitch - halfPi) < gimbalLockMargin || std::fabs(pitch + halfPi) < gimbalLockMargin) {
        euler.yaw = std::atan2(dcm[1][2] - dcm[0][1], dcm[0][2] + dcm[1][1]);
    } else {
        euler.roll = std::atan2(dcm[2][1], dcm[2][2]);
        euler.yaw = std::atan2(dcm[1][0], dcm[0][0]);
    }
    return euler;
}

void setValueOrNaN(Fact* fact, const QVariant& value, bool notProvided)
{
    const FactMetaData::ValueType type = fact->type();
    // Depends on the order of the enum: every type up to and including valueTypeInt64 is treated
    // as an integer.
    const bool integerType = type <= FactMetaData::valueTypeInt64;
    if (!notProvided) {
        // A NaN meant for an integer fact counts as not provided even when the caller passed
        // false. Other facts take it through the ordinary setRawValue below.
        const bool nanValue = value.metaType().id() == QMetaType::Double && std::isnan(value.toDouble());
        const bool nanFloat = value.metaType().id() == QMetaType::Float && std::isnan(value.toFloat());
        notProvided = integerType && (nanValue || nanFloat);
    }
    if (!notProvided) {
        fact->setRawValue(value);
    } else if (integerType) {
        fact->containerSetRawValue(std::nan(""));
    } else {
        fact->setRawValue(std::nan(""));
    }
}

} // namespace TelemetryValues
