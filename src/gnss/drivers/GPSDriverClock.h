#pragma once

// The drivers' two clocks. Waits and time-outs run on the steady clock, so a step of the system
// time never ends a wait at once or stretches it; the wall clock only stamps the records. Tests
// hand a driver a clock of their own so its waits pass in virtual time.
//
// Threading: the system clock is stateless and safe from any thread.

#include <cstdint>

class GPSDriverClock
{
public:
    virtual ~GPSDriverClock();

    // µs since an arbitrary start; never goes back.
    virtual uint64_t steadyMicros() const;
    // µs since 1970 (milliseconds since 1970 times 1000).
    virtual uint64_t wallMicros() const;

    // The process's own clocks.
    static const GPSDriverClock& system();
};
