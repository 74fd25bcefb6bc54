/*
 * Packs parameter messages for one vehicle and turns values into and out of the four bytes they
 * travel in. Each send gives up for an offline-editing vehicle or a missing link; otherwise it
 * packs with the ground station's ids and the link's channel and hands the message to the vehicle
 * interface. Nothing here waits for an answer or sends again.
 */
#include "ParameterWire.h"

#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "ParameterVehicleInterface.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KVX_DECLARE_LOGGING_CATEGORY(ParameterManagerLog)

namespace {

// The field has one byte more than may be filled, so the zeroing leaves a terminator even after a
// 16-byte name. The cut counts UTF-8 bytes, not characters.
void fillName(char (&field)[ParameterWire::maxNameLength + 1], const QString& name)
{
    std::memset(field, 0, sizeof(field));
    const QByteArray bytes = name.toUtf8().left(ParameterWire::maxNameLength);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

} // namespace

ParameterWire::ParameterWire(ParameterVehicleInterface& vehicle)
    : _vehicle(vehicle)
{
}

int ParameterWire::vehicleId() const
{
    return _vehicle.vehicleId();
}

void ParameterWire::sendParamSet(int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& rawValue)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    // Holding the shared pointer keeps the link alive until transmitOnLink() returns. Without a
    // link the message is dropped silently; a write that ParameterWriter awaits goes out again
    // from its resend().
    const SharedLinkInterfacePtr link = _vehicle.primaryLink();
    if (!link) {
        return;
    }
    float paramValue = 0;
    // Encoded before packing, so a type without a four-byte form sends nothing.
    if (!valueToBytes(type, rawValue, paramValue)) {
        qCCritical(ParameterManagerLog) << "Unsupported fact falue type" << type;
        return;
    }
    char id[maxNameLength + 1];
    fillName(id, name);
    mavlink_message_t message {};
    mavlink_pack_param_set(uint8_t(_vehicle.gcsSystemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
        &message, uint8_t(vehicleId()), uint8_t(componentId), id, paramValue,
        uint8_t(ParameterManager::factTypeToMavType(type)));
    _vehicle.transmitOnLink(link.get(), message);
}

void ParameterWire::sendParamRequestRead(int componentId, const QString& name, int index)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle.primaryLink();
    if (!link) {
        return;
    }
    char id[maxNameLength + 1];
    fillName(id, name);
    mavlink_message_t message {};
    mavlink_pack_param_request_read(uint8_t(_vehicle.gcsSystemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, uint8_t(vehicleId()), uint8_t(componentId), id, int16_t(index));
    _vehicle.transmitOnLink(link.get(), message);
}

void ParameterWire::sendParamRequestList(int componentId)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle.primaryLink();
    if (!link) {
        return;
    }
    mavlink_message_t message {};
    mavlink_pack_param_request_list(uint8_t(_vehicle.gcsSystemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, uint8_t(vehicleId()), uint8_t(componentId));
    _vehicle.transmitOnLink(link.get(), message);
}

void ParameterWire::sendHashCheck(int componentId, uint32_t crc)
{
    const SharedLinkInterfacePtr link = _vehicle.isOfflineEditingVehicle() ? nullptr : _vehicle.primaryLink();
    if (!link) {
        return;
    }
    char id[maxNameLength + 1];
    fillName(id, QStringLiteral("_HASH_CHECK"));
    float paramValue = 0;
    // The CRC's bits are copied, not its number: 0x3F800000 sits in the field as the float 1.0. A
    // numeric conversion would round a large CRC.
    std::memcpy(&paramValue, &crc, 4);
    mavlink_message_t message {};
    mavlink_pack_param_set(uint8_t(_vehicle.gcsSystemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
        &message, uint8_t(vehicleId()), uint8_t(componentId), id, paramValue, uint8_t(MAV_PARAM_TYPE_UINT32));
    _vehicle.transmitOnLink(link.get(), message);
}

// The float is only a container whose bits are reread as mavType says: a low byte of 0xC8 gives
// 200 for UINT8 and -56 for INT8.
QVariant ParameterWire::valueFromBytes(float paramValue, int mavType)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &paramValue, 4);
    int32_t int32 = 0;
    std::memcpy(&int32, bytes, 4);
    switch (mavType) {
    case MAV_PARAM_TYPE_UINT8:
        return QVariant(int(bytes[0]));
    case MAV_PARAM_TYPE_INT8:
        return QVariant(int(int8_t(bytes[0])));
    case MAV_PARAM_TYPE_UINT16:
        return QVariant(int(uint16_t(uint32_t(int32) & 0xffff)));
    case MAV_PARAM_TYPE_INT16:
        return QVariant(int(int16_t(uint32_t(int32) & 0xffff)));
    case MAV_PARAM_TYPE_UINT32:
        return QVariant(uint(uint32_t(int32)));
    case MAV_PARAM_TYPE_INT32:
        return QVariant(int(int32));
    case MAV_PARAM_TYPE_REAL32:
        return QVariant(paramValue);
    // 64-bit types end here too, as four bytes cannot hold them; valuesMatch() takes the invalid
    // result as no match.
    default:
        qCCritical(ParameterManagerLog) << "ParameterManager::_handleParamValue - unsupported MAV_PARAM_TYPE"
                                        << mavType;
        return QVariant();
    }
}

bool ParameterWire::valueToBytes(FactMetaData::ValueType type, const QVariant& rawValue, float& paramValue)
{
    // Bytes the type does not use stay zero: a uint8 of 200 goes out as C8 00 00 00.
    uint8_t bytes[4] = { 0, 0, 0, 0 };
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
        // Signed and unsigned share a case because the mask keeps the two's complement bits: -1
        // becomes 0xFF, which valueFromBytes() reads back as -1 for INT8.
        bytes[0] = uint8_t(rawValue.toLongLong() & 0xff);
        break;
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16: {
        const uint16_t value = uint16_t(rawValue.toLongLong() & 0xffff);
        std::memcpy(bytes, &value, 2);
        break;
    }
    case FactMetaData::valueTypeUint32: {
        const uint32_t value = uint32_t(rawValue.toULongLong() & 0xffffffffu);
        std::memcpy(bytes, &value, 4);
        break;
    }
    case FactMetaData::valueTypeInt32: {
        const int32_t value = int32_t(rawValue.toLongLong());
        std::memcpy(bytes, &value, 4);
        break;
    }
    case FactMetaData::valueTypeFloat: {
        const float value = rawValue.toFloat();
        std::memcpy(bytes, &value, 4);
        break;
    }
    // paramValue is left untouched when the type is refused.
    default:
        return false;
    }
    std::memcpy(&paramValue, bytes, 4);
    return true;
}

bool ParameterWire::valuesMatch(FactMetaData::ValueType type, const QVariant& written, const QVariant& echoed)
{
    if (!echoed.isValid()) {
        return false;
    }
    if (type == FactMetaData::valueTypeFloat || type == FactMetaData::valueTypeDouble) {
        // The tolerance below is absolute up to a magnitude of 1 and relative above it: 0.5
        // accepts an echo 0.00001 away, 1000 one 0.01 away.
        const double a = written.toDouble();
        const double b = echoed.toDouble();
        // NaN is unequal to itself, so without this a written NaN would never be confirmed.
        if (std::isnan(a) || std::isnan(b)) {
            return std::isnan(a) && std::isnan(b);
        }
        // A firmware may round what it stores to its own precision.
        return std::fabs(a - b) <= 1e-5 * std::max({ 1.0, std::fabs(a), std::fabs(b) });
    }
    // Both sides are widened to 64 bits, so it does not matter if one is held as int and the other
    // as uint.
    return written.toLongLong() == echoed.toLongLong();
}

QVariant ParameterWire::loggable(const QString& name, const QVariant& value)
{
    const bool secret = name.startsWith(QLatin1String("WIFI_PASSWORD")) || name.startsWith(QLatin1String("WIFI_PWDSTA"));
    return secret ? QVariant(QStringLiteral("<hidden>")) : value;
}
