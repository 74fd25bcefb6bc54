#include "VehicleLocalPositionSetpointFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/position_target_local_ned.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleLocalPositionSetpointFactGroup::VehicleLocalPositionSetpointFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/LocalPositionSetpointFact.json"), parent)
    , _xFact(_createFact(QStringLiteral("x"), FactMetaData::valueTypeDouble))
    , _yFact(_createFact(QStringLiteral("y"), FactMetaData::valueTypeDouble))
    , _zFact(_createFact(QStringLiteral("z"), FactMetaData::valueTypeDouble))
    , _vxFact(_createFact(QStringLiteral("vx"), FactMetaData::valueTypeDouble))
    , _vyFact(_createFact(QStringLiteral("vy"), FactMetaData::valueTypeDouble))
    , _vzFact(_createFact(QStringLiteral("vz"), FactMetaData::valueTypeDouble))
{
    for (Fact* const fact : { _xFact, _yFact, _zFact, _vxFact, _vyFact, _vzFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleLocalPositionSetpointFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_POSITION_TARGET_LOCAL_NED) {
        return;
    }
    mavlink_position_target_local_ned_t target {};
    mavlink_decode_position_target_local_ned(&message, &target);
    _xFact->setRawValue(target.x);
    _yFact->setRawValue(target.y);
    _zFact->setRawValue(target.z);
    _vxFact->setRawValue(target.vx);
    _vyFact->setRawValue(target.vy);
    _vzFact->setRawValue(target.vz);
    _setTelemetryAvailable(true);
}
