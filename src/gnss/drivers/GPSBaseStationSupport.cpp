/*
 * Stores the base station settings for a driver and turns survey-in time and stream events into
 * reports to the host. The setters only record values, which the driver applies later. While the
 * survey-in clock runs, each completed sentence also gives it a chance to report.
 */
#include "GPSBaseStationSupport.h"

#include "NMEAStream.h"

#include <cmath>

void GPSBaseStationSupport::setSurveyInSpecs(uint32_t accuracyLimit, uint32_t minimumDuration)
{
    _baseSettings.type = BaseSettings::Type::SurveyIn;
    _baseSettings.surveyIn = { accuracyLimit, minimumDuration };
}

void GPSBaseStationSupport::setBasePosition(double latitude, double longitude, float altitude, float positionAccuracy)
{
    _baseSettings.type = BaseSettings::Type::FixedPosition;
    _baseSettings.fixedPosition = { latitude, longitude, altitude, positionAccuracy };
}

void GPSBaseStationSupport::startSurveyInClock()
{
    _surveyInRunning = true;
    _surveyInStartMicros = steadyMicros();
    _surveyInLastSecond = 0;
}

void GPSBaseStationSupport::reportSurveyInProgress()
{
    if (!_surveyInRunning) {
        return;
    }
    // Division drops the fraction, so 2.7 s counts as 2. Each value is reported once, and a
    // silence from second 2 to second 5 brings a single report of 5.
    const uint32_t seconds = uint32_t((steadyMicros() - _surveyInStartMicros) / 1000000u);
    if (seconds != _surveyInLastSecond) {
        _surveyInLastSecond = seconds;
        reportSurveyIn(NAN, NAN, NAN, seconds, SurveyInStatus::Active);
    }
}

void GPSBaseStationSupport::reportSurveyIn(
    double latitude, double longitude, float altitude, uint32_t duration, uint8_t flags)
{
    SurveyInStatus status;
    status.latitude = latitude;
    status.longitude = longitude;
    status.altitude = altitude;
    status.duration = duration;
    status.flags = flags;
    reportSurveyInStatus(status);
}

int GPSBaseStationSupport::parseNmeaStreamByte(
    NMEAStream& stream, uint8_t byte, const std::function<int(std::string_view)>& handle)
{
    switch (stream.addByte(byte)) {
    case NMEAStream::Event::RtcmFrame:
        gotRTCMMessage(stream.rtcmFrame(), stream.rtcmLength());
        return 0;
    case NMEAStream::Event::Sentence: {
        const int result = handle(stream.sentence());
        // Runs after handle, so a sentence that ends the survey and stops the clock is not
        // followed by another active report.
        reportSurveyInProgress();
        return result;
    }
    case NMEAStream::Event::None:
        break;
    }
    return 0;
}
