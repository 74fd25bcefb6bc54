/*
 * Offers twelve facts to QML as constant properties: ten directions and a shared range. CONSTANT
 * applies to the pointers, which the constructor sets once; the values inside the facts change as
 * handleMessage() decodes messages. The getters hand out the group's own facts, so callers must
 * not delete them.
 */
#pragma once

// The vehicle's distance sensors ("distanceSensor"), one fact per mounting orientation in metres,
// with the range of the latest sensor heard. Sensors of the same orientation overwrite each other.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

// Fact is only forward-declared here, but the moc output needs the complete type for the Fact*
// properties. This puts the include there instead of in the header.
Q_MOC_INCLUDE("Fact.h")

class VehicleDistanceSensorFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* rotationNone READ rotationNone CONSTANT)
    Q_PROPERTY(Fact* rotationYaw45 READ rotationYaw45 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw90 READ rotationYaw90 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw135 READ rotationYaw135 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw180 READ rotationYaw180 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw225 READ rotationYaw225 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw270 READ rotationYaw270 CONSTANT)
    Q_PROPERTY(Fact* rotationYaw315 READ rotationYaw315 CONSTANT)
    Q_PROPERTY(Fact* rotationPitch90 READ rotationPitch90 CONSTANT)
    Q_PROPERTY(Fact* rotationPitch270 READ rotationPitch270 CONSTANT)
    Q_PROPERTY(Fact* minDistance READ minDistance CONSTANT)
    Q_PROPERTY(Fact* maxDistance READ maxDistance CONSTANT)

public:
    explicit VehicleDistanceSensorFactGroup(QObject* parent = nullptr);

    Fact* rotationNone() const { return _rotationNoneFact; }
    Fact* rotationYaw45() const { return _rotationYaw45Fact; }
    Fact* rotationYaw90() const { return _rotationYaw90Fact; }
    Fact* rotationYaw135() const { return _rotationYaw135Fact; }
    Fact* rotationYaw180() const { return _rotationYaw180Fact; }
    Fact* rotationYaw225() const { return _rotationYaw225Fact; }
    Fact* rotationYaw270() const { return _rotationYaw270Fact; }
    Fact* rotationYaw315() const { return _rotationYaw315Fact; }
    Fact* rotationPitch90() const { return _rotationPitch90Fact; }
    Fact* rotationPitch270() const { return _rotationPitch270Fact; }
    Fact* minDistance() const { return _minDistanceFact; }
    Fact* maxDistance() const { return _maxDistanceFact; }

    // Leaves the vehicle argument unused and returns at once for other message ids, so the caller
    // need not filter.
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    // Members are initialised in this order, which the constructor's initialiser list repeats;
    // keep the two in step. A new direction also needs an entry in the constructor's NaN loop and
    // in the orientation table of handleMessage(), or its fact is not filled.
    Fact* _rotationNoneFact = nullptr; // child, as every fact below
    Fact* _rotationYaw45Fact = nullptr;
    Fact* _rotationYaw90Fact = nullptr;
    Fact* _rotationYaw135Fact = nullptr;
    Fact* _rotationYaw180Fact = nullptr;
    Fact* _rotationYaw225Fact = nullptr;
    Fact* _rotationYaw270Fact = nullptr;
    Fact* _rotationYaw315Fact = nullptr;
    Fact* _rotationPitch90Fact = nullptr;
    Fact* _rotationPitch270Fact = nullptr;
    Fact* _minDistanceFact = nullptr;
    Fact* _maxDistanceFact = nullptr;
};
