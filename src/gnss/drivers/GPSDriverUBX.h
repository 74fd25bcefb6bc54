#pragma once

// u-blox receivers over the UBX binary protocol: finds the baud rate and whether the receiver
// takes the key-value configuration (CFG-VALSET) or only the older per-message configuration,
// identifies the receiver generation from MON-VER, configures navigation and message output, sets
// the receiver up as a base station (survey-in or fixed position) and switches RTCM3 output on
// once the base position is established.
//
// Threading: see GPSHelper.

#include "GPSBaseStationSupport.h"

#include <memory>

class RTCMParser;
class UBXValsetBuilder;

class GPSDriverUBX : public GPSBaseStationSupport
{
public:
    enum class Interface : uint8_t { UART = 0, SPI = 1 };
    // Only Normal is driven by the base-station service; the others are moving-base set-ups.
    enum class UBXMode : uint8_t { Normal = 0, RoverWithMovingBase = 1 };
    enum class Board : uint8_t {
        Unknown = 0,
        UBlox5 = 5,
        UBlox6 = 6,
        UBlox7 = 7,
        UBlox8 = 8,
        UBlox9 = 9,
        UBlox9F9P = 10,
        UBlox10 = 11,
        UBlox9L1L5 = 12,
        UBlox10DanF10N = 13,
        Generation000B = 14,
    };

    GPSDriverUBX(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
        satellite_info_s* satelliteInfo, Interface interface = Interface::UART, uint8_t dynamicModel = 7,
        float headingOffset = 0.f, int32_t uart2Baudrate = 0, UBXMode mode = UBXMode::Normal);
    ~GPSDriverUBX() override;

    int configure(uint32_t& baudrate, const DriverConfig& config) override;
    int receive(uint32_t timeoutMs) override;
    int reset(GPSRestartType kind) override;
    bool takesExternalCorrections() override;

    Board board() const { return _board; }
    bool usesValset() const { return _usesValset; }

private:
    enum class DecodeState { Sync1, Sync2, Class, Id, Length1, Length2, Payload, ChecksumA, ChecksumB };
    enum class RxState { Accept, Discard, Disable, Error };
    enum class AckState { Idle, Waiting, Acknowledged, Refused };

    static constexpr size_t payloadBufferSize = 100;

    // Configuration (GPSDriverUBX.cpp)
    bool _detectBaudrate(uint32_t requested, uint32_t& found, uint32_t& final);
    bool _clearStoredConfiguration();
    bool _tryValsetAt(uint32_t wanted);
    bool _tryLegacyPortAt(uint32_t rate, uint32_t final);
    bool _configureValset();
    bool _configureValsetRates();
    bool _configureLegacy();
    bool _setUpBaseValset();
    bool _setUpBaseLegacy();
    bool _activateRtcmOutput(bool reduceUpdateRate);
    bool _sendPortConfig(uint32_t baudrate);
    bool _sendMessage(uint8_t msgClass, uint8_t msgId, const void* payload, uint16_t length);
    bool _sendValset(const UBXValsetBuilder& valset);
    bool _sendValsetAndWait(const UBXValsetBuilder& valset, uint32_t timeoutMs);
    bool _configureMessageRate(uint16_t message, uint8_t rate);
    bool _waitForAck(uint16_t message, uint32_t timeoutMs);
    void _switchToRate(uint32_t baudrate);
    bool _noUsbPort() const;

    // Decoding (GPSDriverUBXDecode.cpp)
    int _parseChar(uint8_t byte);
    void _decodeInit();
    void _addToChecksum(uint8_t byte);
    RxState _payloadRxInit();
    RxState _acceptNavigation(bool expectedLength);
    void _payloadRxAdd(uint8_t byte);
    void _payloadRxAddMonVer(uint8_t byte);
    void _payloadRxAddSatellites(uint8_t byte);
    void _decodeSatellite(const uint8_t* block, int index);
    int _payloadRxDone();
    int _handleNavigation();
    int _handleNavPvt();
    int _handleNavHpposllh();
    int _handleNavPosllh();
    int _handleNavSvin();
    int _handleMonitoring();
    void _handleTime(int year, int month, int day, int hour, int minute, int second, int32_t nanoseconds);
    void _disableMessage(uint16_t message);
    void _takePosition(const uint8_t* longitudeField);

    sensor_gps_s* _gpsPosition;
    satellite_info_s* _satelliteInfo;
    bool _satelliteListDamaged = false; // a satellite of the list being read had an impossible azimuth
    const Interface _interface;
    uint8_t _dynamicModel;
    const UBXMode _mode;
    DriverConfig::OutputMode _outputMode = DriverConfig::OutputMode::GPS;
    int32_t _gnssSystems = 0;
    int32_t _interfaceProtocols = 0;
    bool _wipeConfiguration = false;

    bool _configured = false;
    bool _gotPosition = false;
    bool _gotVelocity = false;
    bool _usesValset = false;
    bool _usesNavPvt = false;
    Board _board = Board::Unknown;

    AckState _ackState = AckState::Idle;
    uint16_t _ackWaitingFor = 0;

    DecodeState _decodeState = DecodeState::Sync1;
    RxState _rxState = RxState::Accept;
    uint16_t _rxMessage = 0; // class << 8 | id
    uint16_t _rxLength = 0;
    uint16_t _rxIndex = 0;
    uint8_t _checksumA = 0;
    uint8_t _checksumB = 0;
    uint8_t _payload[payloadBufferSize] = {};

    bool _infWarned = false;
    uint64_t _lastInfWarningMicros = 0;
    bool _disableSent = false;
    uint64_t _lastDisableMicros = 0;
    uint64_t _lastTimingMicros = 0; // wall clock of the last NAV-PVT or NAV-TIMEUTC

    std::unique_ptr<RTCMParser> _rtcmParser;
};
