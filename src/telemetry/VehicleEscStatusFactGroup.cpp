/*
 * Spreads the arrays of one ESC_STATUS message over numbered facts. The constructor creates the
 * facts and then gives the twelve value facts metadata that is filed under other names, such as
 * "rpmFirst" for the fact "rpm1". handleMessage() stores the message's index and copies the four
 * rpm, current and voltage entries; the index does not steer which facts are written.
 */
#include "VehicleEscStatusFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/esc_status.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleEscStatusFactGroup::VehicleEscStatusFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/EscStatusFactGroup.json"), parent)
    , _indexFact(_createFact(QStringLiteral("index"), FactMetaData::valueTypeUint8))
    , _rpm1Fact(_createFact(QStringLiteral("rpm1"), FactMetaData::valueTypeFloat))
    , _rpm2Fact(_createFact(QStringLiteral("rpm2"), FactMetaData::valueTypeFloat))
    , _rpm3Fact(_createFact(QStringLiteral("rpm3"), FactMetaData::valueTypeFloat))
    , _rpm4Fact(_createFact(QStringLiteral("rpm4"), FactMetaData::valueTypeFloat))
    , _current1Fact(_createFact(QStringLiteral("current1"), FactMetaData::valueTypeFloat))
    , _current2Fact(_createFact(QStringLiteral("current2"), FactMetaData::valueTypeFloat))
    , _current3Fact(_createFact(QStringLiteral("current3"), FactMetaData::valueTypeFloat))
    , _current4Fact(_createFact(QStringLiteral("current4"), FactMetaData::valueTypeFloat))
    , _voltage1Fact(_createFact(QStringLiteral("voltage1"), FactMetaData::valueTypeFloat))
    , _voltage2Fact(_createFact(QStringLiteral("voltage2"), FactMetaData::valueTypeFloat))
    , _voltage3Fact(_createFact(QStringLiteral("voltage3"), FactMetaData::valueTypeFloat))
    , _voltage4Fact(_createFact(QStringLiteral("voltage4"), FactMetaData::valueTypeFloat))
{
    // Named after their properties in the metadata; the start value stays 0 rather than its null default.
    const std::pair<Fact*, const char*> entries[] = { { _rpm1Fact, "rpmFirst" }, { _rpm2Fact, "rpmSecond" },
        { _rpm3Fact, "rpmThird" }, { _rpm4Fact, "rpmFourth" }, { _current1Fact, "currentFirst" },
        { _current2Fact, "currentSecond" }, { _current3Fact, "currentThird" }, { _current4Fact, "currentFourth" },
        { _voltage1Fact, "voltageFirst" }, { _voltage2Fact, "voltageSecond" }, { _voltage3Fact, "voltageThird" },
        { _voltage4Fact, "voltageFourth" } };
    // The index fact is left out because its fact name and its property name are the same.
    for (const auto& [fact, entry] : entries) {
        // value() gives a null pointer for a name missing from the map. The fact then keeps the
        // metadata it already has, so a misspelt entry shows up only as missing units or decimals.
        if (FactMetaData* const metaData = _nameToFactMetaDataMap.value(QString::fromLatin1(entry))) {
            fact->setMetaData(metaData, false);
        }
    }
}

void VehicleEscStatusFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_ESC_STATUS) {
        return;
    }
    mavlink_esc_status_t status {};
    mavlink_decode_esc_status(&message, &status);
    // Stored for display only. A message with index 4 describes the fifth to eighth ESC but lands
    // in the same facts as one with index 0, replacing its values.
    _indexFact->setRawValue(status.index);
    // The three arrays run in parallel: position i must name the same ESC in each, as the loop
    // uses one i for all of them and for the message's arrays. With i = 2, status.rpm[2] goes to
    // the fact "rpm3", shown as rpmThird.
    Fact* const rpm[] = { _rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact };
    Fact* const current[] = { _current1Fact, _current2Fact, _current3Fact, _current4Fact };
    Fact* const voltage[] = { _voltage1Fact, _voltage2Fact, _voltage3Fact, _voltage4Fact };
    for (int i = 0; i < 4; ++i) {
        rpm[i]->setRawValue(status.rpm[i]);
        current[i]->setRawValue(status.current[i]);
        voltage[i]->setRawValue(status.voltage[i]);
    }
}
