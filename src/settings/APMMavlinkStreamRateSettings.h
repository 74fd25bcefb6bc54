#pragma once

// The rates at which an ArduPilot vehicle is asked to send its classic data streams. A change is
// sent to the active vehicle at once (-1, "Controlled By Vehicle", sends nothing); the firmware
// plugin reads the rates when it starts the streams of a newly connected vehicle.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class APMMavlinkStreamRateSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* streamRateRawSensors READ streamRateRawSensors CONSTANT)
    Q_PROPERTY(Fact* streamRateExtendedStatus READ streamRateExtendedStatus CONSTANT)
    Q_PROPERTY(Fact* streamRateRCChannels READ streamRateRCChannels CONSTANT)
    Q_PROPERTY(Fact* streamRatePosition READ streamRatePosition CONSTANT)
    Q_PROPERTY(Fact* streamRateExtra1 READ streamRateExtra1 CONSTANT)
    Q_PROPERTY(Fact* streamRateExtra2 READ streamRateExtra2 CONSTANT)
    Q_PROPERTY(Fact* streamRateExtra3 READ streamRateExtra3 CONSTANT)

public:
    explicit APMMavlinkStreamRateSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "APMMavlinkStreamRate";
    static constexpr const char* groupSection = "APMMavlinkStreamRate";

    Fact* streamRateRawSensors();
    Fact* streamRateExtendedStatus();
    Fact* streamRateRCChannels();
    Fact* streamRatePosition();
    Fact* streamRateExtra1();
    Fact* streamRateExtra2();
    Fact* streamRateExtra3();

private slots:
    void _updateStreamRateRawSensors(const QVariant& value);
    void _updateStreamRateExtendedStatus(const QVariant& value);
    void _updateStreamRateRCChannels(const QVariant& value);
    void _updateStreamRatePosition(const QVariant& value);
    void _updateStreamRateExtra1(const QVariant& value);
    void _updateStreamRateExtra2(const QVariant& value);
    void _updateStreamRateExtra3(const QVariant& value);

private:
    static void _requestStream(int streamId, const QVariant& rate);

    SettingsFact* _streamRateRawSensors = nullptr;
    SettingsFact* _streamRateExtendedStatus = nullptr;
    SettingsFact* _streamRateRCChannels = nullptr;
    SettingsFact* _streamRatePosition = nullptr;
    SettingsFact* _streamRateExtra1 = nullptr;
    SettingsFact* _streamRateExtra2 = nullptr;
    SettingsFact* _streamRateExtra3 = nullptr;
};
