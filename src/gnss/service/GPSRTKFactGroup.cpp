/*
 * Creates the nine facts from one JSON metadata resource and gives them their starting values. The
 * getters hand out these same pointers for the group's whole life, so state changes by writing
 * values into the facts. The constructor and each new receiver start share one reset.
 */
#include "GPSRTKFactGroup.h"

#include "Fact.h"

#include "KVXLoggingCategory.h"
#include <limits>

KVX_LOGGING_CATEGORY(GPSRTKFactGroupLog, "kvx.gps.gpsrtkfactgroup")

GPSRTKFactGroup::GPSRTKFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/GPSRTKFact.json"), parent)
    , _connectedFact(_createFact(QStringLiteral("connected"), FactMetaData::valueTypeBool))
    , _currentDurationFact(_createFact(QStringLiteral("currentDuration"), FactMetaData::valueTypeDouble))
    , _currentAccuracyFact(_createFact(QStringLiteral("currentAccuracy"), FactMetaData::valueTypeDouble))
    , _currentLatitudeFact(_createFact(QStringLiteral("currentLatitude"), FactMetaData::valueTypeDouble))
    , _currentLongitudeFact(_createFact(QStringLiteral("currentLongitude"), FactMetaData::valueTypeDouble))
    , _currentAltitudeFact(_createFact(QStringLiteral("currentAltitude"), FactMetaData::valueTypeFloat))
    , _validFact(_createFact(QStringLiteral("valid"), FactMetaData::valueTypeBool))
    , _activeFact(_createFact(QStringLiteral("active"), FactMetaData::valueTypeBool))
    , _numSatellitesFact(_createFact(QStringLiteral("numSatellites"), FactMetaData::valueTypeInt32))
{
    resetSurveyIn();
}

// Leaves the connected fact alone, since that follows the receiver's link and not the survey-in.
void GPSRTKFactGroup::resetSurveyIn()
{
    // NaN stands for "no value yet": a zero latitude and longitude would be a real place, and a
    // zero accuracy a perfect one.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    _currentDurationFact->setRawValue(0.0);
    _currentAccuracyFact->setRawValue(nan);
    _currentLatitudeFact->setRawValue(nan);
    _currentLongitudeFact->setRawValue(nan);
    _currentAltitudeFact->setRawValue(std::numeric_limits<float>::quiet_NaN());
    _validFact->setRawValue(false);
    _activeFact->setRawValue(false);
    _numSatellitesFact->setRawValue(0);
}
