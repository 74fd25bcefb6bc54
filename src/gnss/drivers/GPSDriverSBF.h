#pragma once

// Septentrio receivers: configured with the receiver's ASCII command language (each command
// answered by a line beginning "$R: "), read in the SBF binary block format with RTCM3 frames
// interleaved. In base-station mode the driver finds the receiver port it is connected to from the
// prompt, routes SBF and RTCM3 to that port, puts the receiver into static mode and reports the
// base position and progress from the PVTGeodetic blocks.
//
// Threading: see GPSHelper.

#include "GPSBaseStationSupport.h"

#include <memory>
#include <string>

class RTCMParser;

class GPSDriverSBF : public GPSBaseStationSupport
{
public:
    GPSDriverSBF(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
        satellite_info_s* satelliteInfo, uint8_t dynamicModel = 7, float headingOffset = 0.f, float pitchOffset = 0.f);
    ~GPSDriverSBF() override;

    int configure(uint32_t& baudrate, const DriverConfig& config) override;
    int receive(uint32_t timeoutMs) override;
    int reset(GPSRestartType kind) override;

    const std::string& port() const { return _port; }

    static constexpr size_t blockBufferSize = 112; // sync bytes and the longest block decoded
    // GPS time runs ahead of UTC by the leap seconds since 1980.
    static constexpr int64_t gpsLeapSeconds = 18;

private:
    enum class SbfState { Sync1, Sync2, Collecting };
    enum SeenBlocks : uint8_t { SeenPvt = 1, SeenVelocityCovariance = 2, SeenDop = 4 };

    bool _sendCommand(const std::string& text, uint32_t timeoutMs = 1000);
    int _detectPort();
    int _parseByte(uint8_t byte);
    void _sbfReset();
    int _decodeBlock();
    int _decodePvtGeodetic();

    sensor_gps_s* _gpsPosition;
    satellite_info_s* _satelliteInfo;
    DriverConfig::OutputMode _outputMode = DriverConfig::OutputMode::GPS;
    bool _configured = false;
    bool _baseMode = false;
    uint64_t _baseModeStartMicros = 0; // steady clock
    std::string _port;

    SbfState _sbfState = SbfState::Sync1;
    uint16_t _collected = 0; // bytes of the block so far, sync bytes included
    uint16_t _blockLength = 0;
    uint16_t _crc = 0;
    uint8_t _block[blockBufferSize] = {};
    uint8_t _seen = 0;

    std::unique_ptr<RTCMParser> _rtcmParser;
};
