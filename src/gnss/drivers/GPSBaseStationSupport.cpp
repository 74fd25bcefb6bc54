#include "GPSBaseStationSupport.h"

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
