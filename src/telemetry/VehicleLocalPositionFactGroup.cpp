#include "VehicleLocalPositionFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/local_position_ned.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleLocalPositionFactGroup::VehicleLocalPositionFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/LocalPositionFact.json"), parent)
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

void VehicleLocalPositionFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_LOCAL_POSITION_NED) {
        return;
    }
    mavlink_local_position_ned_t position {};
    mavlink_decode_local_position_ned(&message, &position);
    _xFact->setRawValue(position.x);
    _yFact->setRawValue(position.y);
    _zFact->setRawValue(position.z);
    _vxFact->setRawValue(position.vx);
    _vyFact->setRawValue(position.vy);
    _vzFact->setRawValue(position.vz);
    _setTelemetryAvailable(true);
}
