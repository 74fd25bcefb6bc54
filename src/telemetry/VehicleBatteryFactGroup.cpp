/*
 * Keeps one group of facts per battery id, created on demand and held in the vehicle's list in
 * ascending order of id. A message first makes sure that its battery has a group; each group then
 * decodes the messages given to it and ignores those for other ids. Fields marked as not provided
 * become NaN, which carries on into the derived power and the time text.
 */
#include "VehicleBatteryFactGroup.h"

#include "Fact.h"
#include "QmlObjectListModel.h"
#include "TelemetryValues.h"
#include "VehicleFactGroup.h"
#include "mavlink_wire.h"
#include "msgs/battery_status.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
constexpr uint16_t cellNotProvided = 65535; // ends the cells of voltages
constexpr uint16_t extensionCellNotProvided = 0; // ends the cells of voltages_ext
constexpr int16_t temperatureNotProvided = 32767;
constexpr int16_t currentNotProvided = -1;
constexpr int32_t consumedNotProvided = -1;
constexpr int8_t remainingNotProvided = -1;
constexpr int32_t timeRemainingNotProvided = 0;
constexpr uint8_t highLatencyRemainingNotProvided = 255;
constexpr int secondsPerHour = 3600;
constexpr int secondsPerMinute = 60;

// Adds up millivolt cells into volts: 4200, 4100, 65535 gives 8.3. When the very first cell is
// missing the result is NaN and the extension cells are not looked at.
double totalVoltage(const mavlink_battery_status_t& battery)
{
    if (battery.voltages[0] == cellNotProvided) {
        return std::nan("");
    }
    double total = 0;
    for (const uint16_t cell : battery.voltages) {
        if (cell == cellNotProvided) {
            break;
        }
        total += cell / 1000.0;
    }
    // Read even when the first list ended early. A sender that leaves out the extension fields has
    // them decoded as 0, so the loop stops at once and adds nothing.
    for (const uint16_t cell : battery.voltages_ext) {
        if (cell == extensionCellNotProvided) {
            break;
        }
        total += cell / 1000.0;
    }
    return total;
}

} // namespace

VehicleBatteryFactGroup::VehicleBatteryFactGroup(uint8_t id, QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/BatteryFact.json"), parent)
    , _batteryId(id)
    , _idFact(_createFact(QStringLiteral("id"), FactMetaData::valueTypeUint8))
    , _batteryFunctionFact(_createFact(QStringLiteral("batteryFunction"), FactMetaData::valueTypeUint8))
    , _batteryTypeFact(_createFact(QStringLiteral("batteryType"), FactMetaData::valueTypeUint8))
    , _voltageFact(_createFact(QStringLiteral("voltage"), FactMetaData::valueTypeDouble))
    , _currentFact(_createFact(QStringLiteral("current"), FactMetaData::valueTypeDouble))
    , _mahConsumedFact(_createFact(QStringLiteral("mahConsumed"), FactMetaData::valueTypeDouble))
    , _temperatureFact(_createFact(QStringLiteral("temperature"), FactMetaData::valueTypeDouble))
    , _percentRemainingFact(_createFact(QStringLiteral("percentRemaining"), FactMetaData::valueTypeDouble))
    , _timeRemainingFact(_createFact(QStringLiteral("timeRemaining"), FactMetaData::valueTypeDouble))
    , _timeRemainingStrFact(_createFact(QStringLiteral("timeRemainingStr"), FactMetaData::valueTypeString))
    , _chargeStateFact(_createFact(QStringLiteral("chargeState"), FactMetaData::valueTypeUint8))
    , _instantPowerFact(_createFact(QStringLiteral("instantPower"), FactMetaData::valueTypeDouble))
{
    // batteryGroupForId finds and sorts groups by this fact, so it has to hold the id before the
    // group enters the list.
    _idFact->setRawValue(id);
    _batteryFunctionFact->setRawValue(0);
    _batteryTypeFact->setRawValue(0);
    _chargeStateFact->setRawValue(0);
    // NaN marks these values as unknown until a message supplies them, where 0 would look like a
    // real reading.
    for (Fact* const fact : { _voltageFact, _currentFact, _mahConsumedFact, _temperatureFact, _percentRemainingFact,
             _timeRemainingFact, _instantPowerFact }) {
        fact->setRawValue(std::nan(""));
    }
    // Until the time remaining first changes the text is the integer 0 every new fact has.
    _timeRemainingStrFact->containerSetRawValue(0);
    // Connected last, so that the NaN written to the time remaining above cannot reach the text.
    connect(_timeRemainingFact, &Fact::rawValueChanged, this, &VehicleBatteryFactGroup::_timeRemainingChanged);
}

// Called for its side effect alone: the lookup creates a missing group, and the values are left
// for handleMessage to fill in.
void VehicleBatteryFactGroup::ensureBatteryGroupForMessage(VehicleFactGroup& vehicle, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_BATTERY_STATUS: {
        mavlink_battery_status_t battery {};
        mavlink_decode_battery_status(&message, &battery);
        batteryGroupForId(vehicle, battery.id);
        break;
    }
    // These messages carry no battery id, so their charge is booked on battery 0.
    case MAVLINK_MSG_ID_HIGH_LATENCY:
    case MAVLINK_MSG_ID_HIGH_LATENCY2:
        batteryGroupForId(vehicle, 0);
        break;
    default:
        break;
    }
}

// Searches the list in ascending order and stops at the first larger id, which is also where a new
// group belongs. With groups 0 and 2 present, id 1 stops at index 1 and is inserted between them.
// The early stop relies on the list staying sorted.
VehicleBatteryFactGroup* VehicleBatteryFactGroup::batteryGroupForId(VehicleFactGroup& vehicle, uint8_t id)
{
    QmlObjectListModel& batteries = *vehicle.batteries();
    int index = 0;
    for (; index < batteries.count(); ++index) {
        auto* const group = batteries.objectAt<VehicleBatteryFactGroup*>(index);
        const int groupId = group->_idFact->rawValue().toInt();
        if (groupId == id) {
            return group;
        }
        if (groupId > id) {
            break;
        }
    }
    // The list becomes the QObject parent of the new group and so deletes it at the latest when it
    // is itself destroyed.
    auto* const group = new VehicleBatteryFactGroup(id, &batteries);
    batteries.insert(index, group);
    // The name is built from the id, not from the list position: id 1 becomes "battery1" wherever
    // it stands.
    vehicle._addFactGroup(group, QStringLiteral("%1%2").arg(QStringLiteral("battery")).arg(id));
    return group;
}

// Drops fractions of a second and does not wrap the hours into days: 3725.9 gives 01H:02M:05S, and
// 100 hours show as 100H. NaN has to be caught first, because converting it to an integer is
// undefined.
QString VehicleBatteryFactGroup::timeRemainingText(double seconds)
{
    if (std::isnan(seconds)) {
        return QStringLiteral("--:--:--");
    }
    const auto total = qint64(seconds);
    return QString::asprintf("%02lldH:%02lldM:%02lldS", total / secondsPerHour,
        (total % secondsPerHour) / secondsPerMinute, total % secondsPerMinute);
}

// BATTERY_STATUS has its id checked after decoding, in _handleBatteryStatus; the high latency
// messages are taken by battery 0 alone. Those update only the percentage, so the other facts keep
// their last values.
void VehicleBatteryFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        _handleBatteryStatus(message);
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        if (_batteryId != 0) {
            return;
        }
        mavlink_high_latency_t highLatency {};
        mavlink_decode_high_latency(&message, &highLatency);
        // Unsigned in this message, so the missing value is 255; HIGH_LATENCY2 has a signed field
        // and uses -1.
        TelemetryValues::setValueOrNaN(_percentRemainingFact, double(highLatency.battery_remaining),
            highLatency.battery_remaining == highLatencyRemainingNotProvided);
        _setTelemetryAvailable(true);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        if (_batteryId != 0) {
            return;
        }
        mavlink_high_latency2_t highLatency {};
        mavlink_decode_high_latency2(&message, &highLatency);
        TelemetryValues::setValueOrNaN(
            _percentRemainingFact, double(highLatency.battery), highLatency.battery == remainingNotProvided);
        _setTelemetryAvailable(true);
        break;
    }
    default:
        break;
    }
}

void VehicleBatteryFactGroup::_handleBatteryStatus(const mavlink_message_t& message)
{
    mavlink_battery_status_t battery {};
    mavlink_decode_battery_status(&message, &battery);
    // Several batteries can report in turn, and without this check each group would show whichever
    // reported last.
    if (battery.id != _batteryId) {
        return;
    }
    const double voltage = totalVoltage(battery);
    _batteryFunctionFact->setRawValue(battery.battery_function);
    _batteryTypeFact->setRawValue(battery.type);
    // The marker is compared with the raw integer, before scaling. A reading of 2550 becomes 25.5
    // degrees.
    TelemetryValues::setValueOrNaN(
        _temperatureFact, battery.temperature / 100.0, battery.temperature == temperatureNotProvided);
    _voltageFact->setRawValue(voltage);
    // Hundredths of an ampere: 1230 becomes 12.3 A. A raw -1 means no reading, not -0.01 A.
    TelemetryValues::setValueOrNaN(
        _currentFact, battery.current_battery / 100.0, battery.current_battery == currentNotProvided);
    TelemetryValues::setValueOrNaN(
        _mahConsumedFact, double(battery.current_consumed), battery.current_consumed == consumedNotProvided);
    TelemetryValues::setValueOrNaN(
        _percentRemainingFact, double(battery.battery_remaining), battery.battery_remaining == remainingNotProvided);
    // A raw 0 means not provided, so the fact becomes NaN instead of showing zero seconds left.
    TelemetryValues::setValueOrNaN(
        _timeRemainingFact, double(battery.time_remaining), battery.time_remaining == timeRemainingNotProvided);
    _chargeStateFact->setRawValue(battery.charge_state);
    // Has to follow the update of the current, which is read back from its fact. 10 A at 11.1 V
    // gives 111 W; if either value is NaN, so is the power.
    _instantPowerFact->setRawValue(_currentFact->rawValue().toDouble() * voltage);
    _setTelemetryAvailable(true);
}

// Keeps the text in step with the number whichever code changes it; a NaN turns into the dashes of
// timeRemainingText.
void VehicleBatteryFactGroup::_timeRemainingChanged(const QVariant& value)
{
    _timeRemainingStrFact->setRawValue(timeRemainingText(value.toDouble()));
}
