#pragma once

// A driver that can run its receiver as an RTK base station: survey-in (average until a minimum
// time and an accuracy are reached) or a fixed position the operator typed in. The host writes the
// settings after construction and before configure.

#include "GPSHelper.h"

#include <functional>
#include <string_view>

class NMEAStream;

class GPSBaseStationSupport : public GPSHelper
{
public:
    struct BaseSettings {
        enum class Type : uint8_t { SurveyIn = 0, FixedPosition = 1 };

        struct SurveyIn {
            uint32_t accuracyLimit = 0; // 0.1 mm
            uint32_t minimumDuration = 0; // s
        };
        struct FixedPosition {
            double latitude = 0; // degrees
            double longitude = 0;
            float altitude = 0; // m above the WGS-84 ellipsoid
            float positionAccuracy = 0; // mm
        };

        Type type = Type::SurveyIn;
        SurveyIn surveyIn;
        FixedPosition fixedPosition;
    };

    using GPSHelper::GPSHelper;

    void setSurveyInSpecs(uint32_t accuracyLimit, uint32_t minimumDuration);
    void setBasePosition(double latitude, double longitude, float altitude, float positionAccuracy);

protected:
    // Receivers that average their position without reporting progress: the driver keeps the
    // clock and reports each new whole second of survey-in (NaN position, flags active).
    void startSurveyInClock();
    void stopSurveyInClock() { _surveyInRunning = false; }
    void reportSurveyInProgress();
    uint32_t surveyInLastSecond() const { return _surveyInLastSecond; }
    void reportSurveyIn(double latitude, double longitude, float altitude, uint32_t duration, uint8_t flags);

    // One byte of a sentence receiver's stream: a completed RTCM3 frame goes to the host, a
    // completed sentence to handle (whose result this returns), and survey-in progress follows.
    int parseNmeaStreamByte(NMEAStream& stream, uint8_t byte, const std::function<int(std::string_view)>& handle);

    BaseSettings _baseSettings;

private:
    bool _surveyInRunning = false;
    uint64_t _surveyInStartMicros = 0; // steady clock
    uint32_t _surveyInLastSecond = 0;
};
