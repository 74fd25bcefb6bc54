#pragma once

// The parameter protocol's messages for one vehicle: PARAM_SET, PARAM_REQUEST_READ and
// PARAM_REQUEST_LIST out over the vehicle's primary link, and the value bytes of PARAM_VALUE /
// PARAM_SET in and out. The names go as UTF-8, zero-padded to 16 bytes and not terminated at 16;
// integer values travel in the low bytes of the float field, as the type lays them out.
//
// Private to kvx_parameters. Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

class ParameterVehicleInterface;

class ParameterWire
{
public:
    // vehicle: kept for the wire's life; an offline-editing vehicle gets nothing sent.
    explicit ParameterWire(ParameterVehicleInterface& vehicle);

    int vehicleId() const;

    void sendParamSet(int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& rawValue);
    // index -1: by name.
    void sendParamRequestRead(int componentId, const QString& name, int index);
    void sendParamRequestList(int componentId);
    // "_HASH_CHECK" set to the CRC of the values taken from the cache.
    void sendHashCheck(int componentId, uint32_t crc);

    // The value of a PARAM_VALUE from its four bytes; invalid for a type it cannot carry.
    static QVariant valueFromBytes(float paramValue, int mavType);
    // False for types PARAM_SET cannot carry.
    static bool valueToBytes(FactMetaData::ValueType type, const QVariant& rawValue, float& paramValue);
    // Whether the vehicle's echo is the value written (floats within the firmware's rounding).
    static bool valuesMatch(FactMetaData::ValueType type, const QVariant& written, const QVariant& echoed);

    static constexpr int maxNameLength = 16;
    // The value as logs may show it: the WiFi bridge's passwords (WIFI_PASSWORD*, WIFI_PWDSTA*) are
    // parameters like any other, and their values stay out of the log.
    static QVariant loggable(const QString& name, const QVariant& value);

private:
    ParameterVehicleInterface& _vehicle;
};
