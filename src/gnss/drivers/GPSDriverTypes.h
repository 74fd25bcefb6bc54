#pragma once

// The records and the callback contract shared by the GNSS receiver drivers and the base-station
// service that runs them. Plain C++, so the drivers stay free of Qt and can be fed by any byte
// channel.

#include <cstdint>

// What a driver asks of its host through the one callback. data and data1 per kind:
//   ReadDevice: buffer (its first four bytes hold the read time-out in ms, int32) and its size;
//               result: bytes read, 0 when nothing came in time, negative on a port error or stop.
//   WriteDevice: bytes and count; result: count when all were written, negative otherwise.
//   SetBaudRate: no data, the rate; result 0 or negative.
//   RtcmMessage: one whole RTCM3 frame (preamble to CRC) and its length.
//   RelativePosition: a sensor_gnss_relative_s and its size.
//   SurveyInStatus: a SurveyInStatus, 0.
//   SetClock: a GPSClockTime, 0.
enum class GPSCallbackKind : int {
    ReadDevice = 0,
    WriteDevice = 1,
    SetBaudRate = 2,
    RtcmMessage = 3,
    RelativePosition = 4,
    SurveyInStatus = 5,
    SetClock = 6,
};

using GPSCallbackPtr = int (*)(GPSCallbackKind kind, void* data, int data1, void* user);

struct GPSClockTime {
    int64_t seconds = 0; // since 1970, UTC
    int32_t nanoseconds = 0;
};

struct SurveyInStatus {
    enum Flags : uint8_t { Valid = 1, Active = 2 };

    double latitude = 0; // degrees, NaN while unknown
    double longitude = 0; // degrees, NaN while unknown
    float altitude = 0; // metres above the ellipsoid, NaN while unknown
    uint32_t meanAccuracy = 0; // mm
    uint32_t duration = 0; // s since survey-in began
    uint8_t flags = 0;
};

struct satellite_info_s {
    static constexpr int maxSatellites = 20;

    uint64_t timestamp = 0; // µs, wall clock
    uint8_t count = 0;
    uint8_t svid[maxSatellites] = {};
    uint8_t used[maxSatellites] = {};
    uint8_t elevation[maxSatellites] = {}; // degrees
    uint8_t azimuth[maxSatellites] = {}; // 0-255 for 0-360 degrees
    uint8_t snr[maxSatellites] = {}; // dB-Hz
    uint8_t prn[maxSatellites] = {};
};

struct sensor_gps_s {
    uint64_t timestamp = 0; // µs, wall clock at decoding
    double latitude = 0; // degrees
    double longitude = 0;
    double altitudeMsl = 0; // m
    double altitudeEllipsoid = 0; // m
    float speedVariance = 0; // m/s
    float courseVariance = 0; // rad
    uint8_t fixType = 0; // 0 none, 2 2D, 3 3D, 4 DGNSS, 5 RTK float, 6 RTK fixed
    float eph = 0; // horizontal accuracy, m
    float epv = 0; // vertical accuracy, m
    float hdop = 0;
    float vdop = 0;
    int32_t noisePerMs = 0;
    uint16_t automaticGainControl = 0;
    uint8_t jammingState = 0;
    uint8_t jammingIndicator = 0;
    uint8_t spoofingState = 0;
    float groundSpeed = 0; // m/s
    float velocityNorth = 0;
    float velocityEast = 0;
    float velocityDown = 0;
    float courseOverGround = 0; // rad
    bool velocityValid = false;
    int32_t timestampTimeRelative = 0; // µs, time of the last timing message relative to timestamp
    uint64_t timeUtcUsec = 0; // µs since 1970, 0 when unknown
    uint8_t satellitesUsed = 0;
    float heading = 0; // rad, NaN when none
    float headingOffset = 0;
    float headingAccuracy = 0;
    bool rtcmCrcFailed = false;
    uint8_t rtcmMessagesUsed = 0;
};

// The relative position of a moving-base receiver; the base-station service forwards none.
struct sensor_gnss_relative_s {
    uint64_t timestamp = 0;
    uint64_t timeUtcUsec = 0;
    uint16_t referenceStationId = 0;
    float position[3] = {}; // m, north east down
    float positionAccuracy[3] = {};
    float heading = 0; // rad
    float headingAccuracy = 0;
    float positionLength = 0;
    float accuracyLength = 0;
    bool gnssFixOk = false;
    bool differentialSolutionUsed = false;
    bool relativePositionValid = false;
    bool carrierSolutionFloating = false;
    bool carrierSolutionFixed = false;
    bool movingBaseMode = false;
    bool referencePositionMiss = false;
    bool referenceObservationsMiss = false;
    bool headingValid = false;
    bool relativePositionNormalized = false;
};

struct DriverConfig {
    enum class OutputMode : uint8_t {
        GPS = 0, // position only
        GPSAndRTCM = 1,
        RTCM = 2, // base station
    };

    OutputMode outputMode = OutputMode::GPS;
    int32_t gnssSystems = 0; // constellation mask; 0 keeps the receiver's selection
    int32_t interfaceProtocols = 0; // u-blox I2C port: bits 0-2 input UBX/NMEA/RTCM3, 3-5 output
    bool wipeConfiguration = false;
};

enum class GPSRestartType : int {
    Hot = 1,
    Warm = 2,
    Cold = 3,
};
