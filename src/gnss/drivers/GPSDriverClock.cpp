/*
 * Reads the standard steady and system clocks and scales both to microseconds. The wall time is
 * cut to whole milliseconds first, so its last three digits are zero.
 */
#include "GPSDriverClock.h"

#include <chrono>

GPSDriverClock::~GPSDriverClock() = default;

uint64_t GPSDriverClock::steadyMicros() const
{
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t GPSDriverClock::wallMicros() const
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) * 1000u;
}

const GPSDriverClock& GPSDriverClock::system()
{
    static const GPSDriverClock clock;
    return clock;
}
