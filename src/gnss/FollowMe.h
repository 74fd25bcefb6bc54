#pragma once

// Follow-me: streams the ground station's position to the vehicle. Placeholder until follow-me
// exists: startUp() only marks the start (a second call does nothing); the motion record is the one
// part the firmware plugins read.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

#include <cstdint>

class FollowMe : public QObject
{
    Q_OBJECT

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

    // Through instance(); public for the process-wide accessor.
    FollowMe();

    static FollowMe* instance();

    void startUp();
    bool started() const { return _started; }

private:
    bool _started = false;
};

// The GNSS types that travel through queued connections; none exists yet.
void registerGPSMetaTypes();
