#pragma once

// Receivers of the Ashtech command family ("$PASHS" set, "$PASHQ" query, "$PASHR" reply) with NMEA
// 0183 output, such as Trimble's MB2: finds the baud rate and the receiver port, sets up NMEA
// output and, on an MB2 in base-station mode, starts position averaging or sets the fixed base
// position and then switches RTCM3 output on.
//
// Threading: see GPSHelper.

#include "GPSBaseStationSupport.h"

#include <memory>
#include <string_view>

class NMEAStream;

class GPSDriverAshtech : public GPSBaseStationSupport
{
public:
    GPSDriverAshtech(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
        satellite_info_s* satelliteInfo, float headingOffset = 0.f);
    ~GPSDriverAshtech() override;

    int configure(uint32_t& baudrate, const DriverConfig& config) override;
    int receive(uint32_t timeoutMs) override;

    char portLetter() const { return _port; }
    bool isMB2() const { return !_notMB2; }

private:
    enum class CommandState { Idle, Waiting, Refused, Received };
    enum class Reply { Acknowledgement, Port, ReceiverId, Receipt };

    bool _findPort(uint32_t rate);
    bool _moveTo115200();
    bool _writeCommand(const char* text, bool awaitAck = true);
    bool _waitForReply(Reply reply);
    void _activateBase();
    void _activateRtcmOutput();
    void _receiveFor(uint32_t ms);

    int _parseByte(uint8_t byte);
    int _handleSentence(std::string_view sentence);
    int _handleGga(std::string_view sentence);
    int _handlePos(std::string_view sentence);
    int _handleGsv(std::string_view sentence);
    void _handleZda(std::string_view sentence);
    void _handleReply(std::string_view sentence);
    void _handleReceipt(std::string_view sentence);

    sensor_gps_s* _gpsPosition;
    satellite_info_s* _satelliteInfo;
    const float _headingOffset;
    DriverConfig::OutputMode _outputMode = DriverConfig::OutputMode::GPS;
    bool _configured = false;
    bool _baseActivated = false;
    bool _notMB2 = true;
    bool _posSeen = false;
    char _port = 'A';

    CommandState _commandState = CommandState::Idle;
    Reply _awaited = Reply::Acknowledgement;

    std::unique_ptr<NMEAStream> _stream;
};
