#pragma once

// Follow-me's motion record, the one part of follow-me that the firmware plugins read. A
// placeholder without behaviour: the follow-me issue makes FollowMe the process-wide object that
// streams the ground station's position, and keeps this record free of heavy includes.

#include <cstdint>

class FollowMe
{
public:
    // Zeroed for each report.
    struct GCSMotionReport {
        int32_t latitudeE7 = 0; // degrees * 1e7, truncated toward zero
        int32_t longitudeE7 = 0;
        double altitudeAmsl = 0; // metres, NaN when the source has none
        double headingDeg = 0; // direction of travel, 0 when unknown
        double velocityX = 0; // m/s north
        double velocityY = 0; // m/s east
        double velocityZ = 0; // m/s, as the source gives it
        double positionStdDev[3] = { 0, 0, 0 }; // metres: horizontal, horizontal, vertical
    };
};
