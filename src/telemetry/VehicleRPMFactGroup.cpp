/*
 * Spreads RAW_RPM messages, each carrying one sensor's rate, over four facts chosen by the
 * message's index.
 */
#include "VehicleRPMFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/raw_rpm.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleRPMFactGroup::VehicleRPMFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/RPMFact.json"), parent)
    , _rpm1Fact(_createFact(QStringLiteral("rpm1"), FactMetaData::valueTypeDouble))
    , _rpm2Fact(_createFact(QStringLiteral("rpm2"), FactMetaData::valueTypeDouble))
    , _rpm3Fact(_createFact(QStringLiteral("rpm3"), FactMetaData::valueTypeDouble))
    , _rpm4Fact(_createFact(QStringLiteral("rpm4"), FactMetaData::valueTypeDouble))
{
    // A sensor that never reports keeps this no-value state, which tells it apart from one
    // reporting 0.
    for (Fact* const fact : { _rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleRPMFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_RAW_RPM) {
        return;
    }
    mavlink_raw_rpm_t raw {};
    mavlink_decode_raw_rpm(&message, &raw);
    Fact* const facts[] = { _rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact };
    // The index is zero-based: 0 writes rpm1 and 2 writes rpm3, while the other facts keep their
    // last values. The bound keeps an index of 4 or more from reading past the array.
    if (raw.index < std::size(facts)) {
        facts[raw.index]->setRawValue(raw.frequency);
    }
    _setTelemetryAvailable(true);
}
