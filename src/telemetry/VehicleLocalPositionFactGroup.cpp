/*
 * Fills six position and velocity facts from LOCAL_POSITION_NED. Creating the facts and writing
 * them are split from the message decoding, so that a derived group can reuse both with another
 * metadata file and another message.
 */
#include "VehicleLocalPositionFactGroup.h"

#include "Fact.h"
#include "mavlink_wire.h"
#include "msgs/local_position_ned.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleLocalPositionFactGroup::VehicleLocalPositionFactGroup(QObject* parent)
    : VehicleLocalPositionFactGroup(QStringLiteral(":/json/Vehicle/LocalPositionFact.json"), parent)
{
}

// Does the real construction; the public constructor delegates here with its own file. Whatever
// metadata file is passed must suit these six fact names.
VehicleLocalPositionFactGroup::VehicleLocalPositionFactGroup(const QString& metaDataFile, QObject* parent)
    : FactGroup(updateRateMsecs, metaDataFile, parent)
    , _xFact(_createFact(QStringLiteral("x"), FactMetaData::valueTypeDouble))
    , _yFact(_createFact(QStringLiteral("y"), FactMetaData::valueTypeDouble))
    , _zFact(_createFact(QStringLiteral("z"), FactMetaData::valueTypeDouble))
    , _vxFact(_createFact(QStringLiteral("vx"), FactMetaData::valueTypeDouble))
    , _vyFact(_createFact(QStringLiteral("vy"), FactMetaData::valueTypeDouble))
    , _vzFact(_createFact(QStringLiteral("vz"), FactMetaData::valueTypeDouble))
{
    // NaN marks "no reading yet"; a zero would look like a vehicle resting at the local origin.
    for (Fact* const fact : { _xFact, _yFact, _zFact, _vxFact, _vyFact, _vzFact }) {
        fact->setRawValue(std::nan(""));
    }
}

void VehicleLocalPositionFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_LOCAL_POSITION_NED) {
        return;
    }
    mavlink_local_position_ned_t position {};
    mavlink_decode_local_position_ned(&message, &position);
    _setPositionAndVelocity(position.x, position.y, position.z, position.vx, position.vy, position.vz);
}

void VehicleLocalPositionFactGroup::_setPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz)
{
    _xFact->setRawValue(x);
    _yFact->setRawValue(y);
    _zFact->setRawValue(z);
    _vxFact->setRawValue(vx);
    _vyFact->setRawValue(vy);
    _vzFact->setRawValue(vz);
    // Comes last, so the group is reported available only once all six facts hold values from the
    // same message.
    _setTelemetryAvailable(true);
}
