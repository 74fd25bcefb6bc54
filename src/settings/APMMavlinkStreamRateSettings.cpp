/*
 * Turns a change of a stream rate setting into a request to the active vehicle. The constructor
 * ties the change signal of each rate fact to its own slot; the slot adds the matching MAVLink
 * stream id and hands the new value to _requestStream, which filters it and passes it on to
 * SettingsHooks. The accessors at the end supply the facts, and the constructor relies on them for
 * its connections.
 */
#include "APMMavlinkStreamRateSettings.h"

#include "SettingsHooks.h"
#include "mavlink_enums.h"

APMMavlinkStreamRateSettings::APMMavlinkStreamRateSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<APMMavlinkStreamRateSettings>("APMMavlinkStreamRateSettings");
    // The accessors are called here so that the facts exist from construction on and a change is
    // caught even if no other code has asked for the setting yet. Connecting sends nothing by
    // itself.
    connect(streamRateRawSensors(), &Fact::rawValueChanged, this,
        &APMMavlinkStreamRateSettings::_updateStreamRateRawSensors);
    connect(streamRateExtendedStatus(), &Fact::rawValueChanged, this,
        &APMMavlinkStreamRateSettings::_updateStreamRateExtendedStatus);
    connect(streamRateRCChannels(), &Fact::rawValueChanged, this,
        &APMMavlinkStreamRateSettings::_updateStreamRateRCChannels);
    connect(
        streamRatePosition(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRatePosition);
    connect(streamRateExtra1(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra1);
    connect(streamRateExtra2(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra2);
    connect(streamRateExtra3(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra3);
}

void APMMavlinkStreamRateSettings::_requestStream(int streamId, const QVariant& rate)
{
    const int hz = rate.toInt();
    // A negative rate ends here, while 0 passes the test and is sent as a rate of 0. The test has
    // to stay ahead of the cast, since quint16(-1) would be 65535.
    if (hz >= 0) {
        SettingsHooks::requestActiveVehicleDataStream(streamId, quint16(hz));
    }
}

// Each stream has its own slot because the signal carries only the new value, not which fact
// changed.
void APMMavlinkStreamRateSettings::_updateStreamRateRawSensors(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_RAW_SENSORS, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtendedStatus(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_EXTENDED_STATUS, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateRCChannels(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_RC_CHANNELS, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRatePosition(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_POSITION, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra1(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_EXTRA1, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra2(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_EXTRA2, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra3(const QVariant& value)
{
    _requestStream(MAV_DATA_STREAM_EXTRA3, value);
}

// The accessors differ only in the member and the setting name they pass on, so the two must be
// kept as a pair.
Fact* APMMavlinkStreamRateSettings::streamRateRawSensors()
{
    return _settingsFact(_streamRateRawSensors, QStringLiteral("streamRateRawSensors"));
}

Fact* APMMavlinkStreamRateSettings::streamRateExtendedStatus()
{
    return _settingsFact(_streamRateExtendedStatus, QStringLiteral("streamRateExtendedStatus"));
}

Fact* APMMavlinkStreamRateSettings::streamRateRCChannels()
{
    return _settingsFact(_streamRateRCChannels, QStringLiteral("streamRateRCChannels"));
}

Fact* APMMavlinkStreamRateSettings::streamRatePosition()
{
    return _settingsFact(_streamRatePosition, QStringLiteral("streamRatePosition"));
}

Fact* APMMavlinkStreamRateSettings::streamRateExtra1()
{
    return _settingsFact(_streamRateExtra1, QStringLiteral("streamRateExtra1"));
}

Fact* APMMavlinkStreamRateSettings::streamRateExtra2()
{
    return _settingsFact(_streamRateExtra2, QStringLiteral("streamRateExtra2"));
}

Fact* APMMavlinkStreamRateSettings::streamRateExtra3()
{
    return _settingsFact(_streamRateExtra3, QStringLiteral("streamRateExtra3"));
}
