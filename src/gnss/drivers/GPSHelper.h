#pragma once

// The base of the GNSS receiver drivers. A driver never touches a port: every byte it reads or
// writes, every baud-rate change and every result goes through the host's callback. Calling
// order: construct, set the base settings, configure once, receive repeatedly, destroy; a driver
// whose configure failed is destroyed, never used.
//
// Threading: a driver and its callback run on one thread (the host's), nothing else touches them.

#include "GPSDriverTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class GPSDriverClock;

class GPSHelper
{
public:
    GPSHelper(GPSCallbackPtr callback, void* callbackUser);
    virtual ~GPSHelper();

    GPSHelper(const GPSHelper&) = delete;
    GPSHelper& operator=(const GPSHelper&) = delete;

    // 0 when the receiver is configured, negative on failure. baudrate: the rate to use, or 0 to
    // detect it; on success the rate finally in use.
    virtual int configure(uint32_t& baudrate, const DriverConfig& config) = 0;
    // Negative on a read error or when the time-out passed without a result; 0 when nothing was
    // decoded; else bit 0 position updated, bit 1 satellites updated, bit 2 RTCM or survey-in data.
    virtual int receive(uint32_t timeoutMs) = 0;
    // 0 done, -1 failed, -2 kind not supported.
    virtual int reset(GPSRestartType kind);
    virtual bool takesExternalCorrections();

    // WGS-84 earth-centred coordinates (m) to latitude and longitude (degrees) and height (m).
    static void ecefToGeodetic(double x, double y, double z, double& latitude, double& longitude, float& height);

    // The clock must outlive the driver. The system clock by default.
    void setClock(const GPSDriverClock& clock) { _clock = &clock; }

    enum ResultBits { PositionUpdated = 1, SatellitesUpdated = 2, DataUpdated = 4 };

protected:
    // Reads at most size bytes (size >= 4). A negative result (the port is gone or the host asked
    // the driver to stop) sets deviceFailed(), which ends every wait at once and fails configure.
    int readDevice(uint8_t* buffer, int size, int timeoutMs);
    // True when all bytes were written; a failed write also sets deviceFailed().
    bool writeDevice(const void* data, size_t length);
    bool setBaudRate(uint32_t baudrate);
    void gotRTCMMessage(const uint8_t* frame, size_t length);
    void reportSurveyInStatus(const SurveyInStatus& status);
    void reportRelativePosition(sensor_gnss_relative_s& relative);
    void reportClock(int64_t seconds, int32_t nanoseconds);
    bool deviceFailed() const { return _deviceFailed; }

    // Bytes read but not parsed yet. A handler may wait for an answer, which runs receive again
    // from inside the first one; both take their bytes from here, so the stream is parsed in
    // order and nothing read is lost. refillReceived reads only once the buffer is used up.
    int refillReceived(int timeoutMs);
    bool nextReceived(uint8_t& byte);
    // Receive calls nest: a nested call's results are carried to the outer one, which returns them.
    bool enterReceive() { return _receiveDepth++ > 0; }
    int leaveReceive(bool nested, int result);
    int takeCarriedResults();
    // The receive loop of the drivers that end a call with their first result: reads with
    // readTimeoutMs, hands every byte to parse, and returns the first positive results (or
    // whatever it has when stop() turns true); -1 on a read error or after totalMs.
    int receiveUntilResult(int readTimeoutMs, uint32_t totalMs, const std::function<int(uint8_t)>& parse,
        const std::function<bool()>& stop = {});

    uint64_t steadyMicros() const;
    uint64_t wallMicros() const;
    // True once timeoutMs have passed on the steady clock since startMicros.
    bool elapsed(uint64_t startMicros, uint32_t timeoutMs) const;

    // Seconds since 1970 of a UTC calendar time; no library call, so no time zone or platform
    // limit gets in the way.
    static int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second);

    static constexpr double radiansToDegrees = 57.29577951308232;
    static constexpr double degreesToRadians = 0.017453292519943295;

private:
    GPSCallbackPtr _callback;
    void* _callbackUser;
    const GPSDriverClock* _clock;
    bool _deviceFailed = false;
    uint8_t _received[150] = {};
    int _receivedLength = 0;
    int _receivedPosition = 0;
    int _receiveDepth = 0;
    int _carriedResults = 0;
};
