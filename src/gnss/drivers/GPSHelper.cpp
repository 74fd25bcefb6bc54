/*
 * Carries the device access, receive bookkeeping and arithmetic that receiver drivers build on.
 * Reads, writes, baud rate changes and reports all go through the one callback given at
 * construction. Received bytes are buffered: refillReceived reads the device only when the buffer
 * is used up, and nextReceived hands the bytes out one at a time. Receive calls may nest, and
 * results of an inner call are kept until the outer one collects them.
 */
#include "GPSHelper.h"

#include "GPSDriverClock.h"

#include <cmath>
#include <cstring>

GPSHelper::GPSHelper(GPSCallbackPtr callback, void* callbackUser)
    : _callback(callback)
    , _callbackUser(callbackUser)
    , _clock(&GPSDriverClock::system())
{
}

GPSHelper::~GPSHelper() = default;

// A driver that does not override this reports failure.
int GPSHelper::reset(GPSRestartType)
{
    return -1;
}

bool GPSHelper::takesExternalCorrections()
{
    return true;
}

// Closed-form conversion without iteration: theta is an auxiliary angle that gives the latitude
// directly. Input and height are in metres, the angles come out in degrees. The point (6378137, 0,
// 0) gives latitude, longitude and height 0.
void GPSHelper::ecefToGeodetic(double x, double y, double z, double& latitude, double& longitude, float& height)
{
    constexpr double a = 6378137.0;
    constexpr double b = 6356752.314245179;
    constexpr double e2 = 0.0066943799901414;
    constexpr double e2TimesA = 42697.6727071805;
    constexpr double ePrime2TimesB = 42841.311513313565;

    const double p = std::sqrt(x * x + y * y);
    const double theta = std::atan2(z * a, p * b);
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    const double lat
        = std::atan2(z + ePrime2TimesB * sinTheta * sinTheta * sinTheta, p - e2TimesA * cosTheta * cosTheta * cosTheta);
    const double sinLat = std::sin(lat);
    const double n = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
    height = float(p / std::cos(lat) - n);
    latitude = lat * radiansToDegrees;
    longitude = std::atan2(y, x) * radiansToDegrees;
}

// The timeout travels to the callback in the first four bytes of the buffer, where the received
// data then goes. A buffer too small for it reads nothing and returns 0.
int GPSHelper::readDevice(uint8_t* buffer, int size, int timeoutMs)
{
    if (size < int(sizeof(int32_t))) {
        return 0;
    }
    const int32_t timeout = timeoutMs;
    std::memcpy(buffer, &timeout, sizeof(timeout));
    const int result = _callback(GPSCallbackKind::ReadDevice, buffer, size, _callbackUser);
    if (result < 0) {
        _deviceFailed = true;
        return result;
    }
    // Keeps a callback that reports more than it was offered from pushing the caller past the
    // buffer's end.
    return result > size ? size : result;
}

int GPSHelper::refillReceived(int timeoutMs)
{
    if (_receivedPosition < _receivedLength) {
        return _receivedLength - _receivedPosition;
    }
    const int count = readDevice(_received, sizeof(_received), timeoutMs);
    // After an error or an empty read the buffer counts as empty, so old bytes are not parsed
    // twice.
    _receivedLength = count > 0 ? count : 0;
    _receivedPosition = 0;
    return count;
}

bool GPSHelper::nextReceived(uint8_t& byte)
{
    if (_receivedPosition >= _receivedLength) {
        return false;
    }
    byte = _received[_receivedPosition++];
    return true;
}

int GPSHelper::leaveReceive(bool nested, int result)
{
    --_receiveDepth;
    // Only positive results are carried over; an inner timeout or error is known to the inner
    // caller alone.
    if (nested && result > 0) {
        _carriedResults |= result;
    }
    return result;
}

// Reading clears the store, so a nested result is counted once.
int GPSHelper::takeCarriedResults()
{
    const int results = _carriedResults;
    _carriedResults = 0;
    return results;
}

// Stops at the first byte that yields a result or satisfies the optional stop condition, in which
// case it may return 0. The time limit is checked after each read, so the last read can overrun
// it.
int GPSHelper::receiveUntilResult(
    int readTimeoutMs, uint32_t totalMs, const std::function<int(uint8_t)>& parse, const std::function<bool()>& stop)
{
    const bool nested = enterReceive();
    const uint64_t start = steadyMicros();
    while (true) {
        if (refillReceived(readTimeoutMs) < 0) {
            return leaveReceive(nested, -1);
        }
        int handled = 0;
        uint8_t byte;
        while (nextReceived(byte)) {
            const int result = parse(byte);
            handled |= (result > 0 ? result : 0) | takeCarriedResults();
            if (handled > 0 || (stop && stop())) {
                // The rest stays buffered for the next call.
                return leaveReceive(nested, handled);
            }
        }
        if (elapsed(start, totalMs)) {
            return leaveReceive(nested, -1);
        }
    }
}

bool GPSHelper::writeDevice(const void* data, size_t length)
{
    const int result = _callback(GPSCallbackKind::WriteDevice, const_cast<void*>(data), int(length), _callbackUser);
    // The sign is tested first, because a negative result would turn into a huge size_t. A partial
    // write counts as a failure.
    const bool written = result >= 0 && size_t(result) == length;
    _deviceFailed = _deviceFailed || !written;
    return written;
}

bool GPSHelper::setBaudRate(uint32_t baudrate)
{
    // There is no data here, so the rate takes the place of the length argument.
    return _callback(GPSCallbackKind::SetBaudRate, nullptr, int(baudrate), _callbackUser) >= 0;
}

void GPSHelper::gotRTCMMessage(const uint8_t* frame, size_t length)
{
    _callback(GPSCallbackKind::RtcmMessage, const_cast<uint8_t*>(frame), int(length), _callbackUser);
}

void GPSHelper::reportSurveyInStatus(const SurveyInStatus& status)
{
    // The callback takes a mutable pointer, so it gets a copy and the caller's status stays as it
    // was.
    SurveyInStatus copy = status;
    _callback(GPSCallbackKind::SurveyInStatus, &copy, 0, _callbackUser);
}

void GPSHelper::reportRelativePosition(sensor_gnss_relative_s& relative)
{
    _callback(GPSCallbackKind::RelativePosition, &relative, int(sizeof(relative)), _callbackUser);
}

void GPSHelper::reportClock(int64_t seconds, int32_t nanoseconds)
{
    GPSClockTime time { seconds, nanoseconds };
    _callback(GPSCallbackKind::SetClock, &time, 0, _callbackUser);
}

uint64_t GPSHelper::steadyMicros() const
{
    return _clock->steadyMicros();
}

uint64_t GPSHelper::wallMicros() const
{
    return _clock->wallMicros();
}

bool GPSHelper::elapsed(uint64_t startMicros, uint32_t timeoutMs) const
{
    // Widened to 64 bits before multiplying, as 32 bits would overflow beyond about 71 minutes.
    return steadyMicros() >= startMicros + uint64_t(timeoutMs) * 1000u;
}

int64_t GPSHelper::utcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Days from the civil calendar (proleptic Gregorian), counted from 1970-01-01.
    const int y = year - (month <= 2 ? 1 : 0);
    // Shifts negative years so that the division rounds down, not towards zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Months count from March = 0, which puts the leap day at the end of the year.
    const int m = month + (month > 2 ? -3 : 9);
    const int dayOfYear = (153 * m + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days, and 719468 moves the origin to 1970. For 1970-01-01 the
    // era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    const int64_t days = int64_t(era) * 146097 + dayOfEra - 719468;
    return days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
}
