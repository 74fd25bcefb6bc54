#pragma once

// Femtomes receivers through their ASCII command interface (commands answered by lines such as
// "<LOG OK"); in base-station mode NMEA GGA sentences arrive interleaved with RTCM3 frames. The
// receiver either takes the fixed base position or averages its own, and RTCM output starts once
// the base position is established. A set-up step the receiver does not accept fails configure, so
// the host tries again instead of running a base that sends no corrections.
//
// Threading: see GPSHelper.

#include "GPSBaseStationSupport.h"

#include <memory>
#include <string>
#include <string_view>

class NMEAStream;

class GPSDriverFemto : public GPSBaseStationSupport
{
public:
    GPSDriverFemto(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
        satellite_info_s* satelliteInfo, float headingOffset = 0.f);
    ~GPSDriverFemto() override;

    int configure(uint32_t& baudrate, const DriverConfig& config) override;
    int receive(uint32_t timeoutMs) override;

    bool rtcmEnabled() const { return _rtcmEnabled; }

private:
    bool _command(const std::string& text, std::string_view answer);
    bool _setUpBase();
    bool _activateRtcmOutput();
    int _parseByte(uint8_t byte);
    int _handleSentence(std::string_view sentence);

    sensor_gps_s* _gpsPosition;
    satellite_info_s* _satelliteInfo;
    DriverConfig::OutputMode _outputMode = DriverConfig::OutputMode::GPS;
    bool _configured = false;
    bool _rtcmEnabled = false;
    bool _activatingRtcm = false; // the answer is awaited while sentences keep arriving

    std::unique_ptr<NMEAStream> _stream;
};
