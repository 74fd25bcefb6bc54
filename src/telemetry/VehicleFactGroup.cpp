#include "VehicleFactGroup.h"

#include "Fact.h"

VehicleFactGroup::VehicleFactGroup(QObject* parent)
    : FactGroup(0, parent)
    , _headingFact(_addDoubleFact(QStringLiteral("heading")))
    , _groundSpeedFact(_addDoubleFact(QStringLiteral("groundSpeed")))
    , _airSpeedFact(_addDoubleFact(QStringLiteral("airSpeed")))
    , _climbRateFact(_addDoubleFact(QStringLiteral("climbRate")))
    , _altitudeRelativeFact(_addDoubleFact(QStringLiteral("altitudeRelative")))
    , _altitudeAMSLFact(_addDoubleFact(QStringLiteral("altitudeAMSL")))
    , _altitudeAboveTerrFact(_addDoubleFact(QStringLiteral("altitudeAboveTerr")))
    , _flightDistanceFact(_addDoubleFact(QStringLiteral("flightDistance")))
    , _flightTimeFact(_addDoubleFact(QStringLiteral("flightTime")))
    , _distanceToHomeFact(_addDoubleFact(QStringLiteral("distanceToHome")))
    , _headingToHomeFact(_addDoubleFact(QStringLiteral("headingToHome")))
    , _distanceToGCSFact(_addDoubleFact(QStringLiteral("distanceToGCS")))
    , _headingToNextWPFact(_addDoubleFact(QStringLiteral("headingToNextWP")))
    , _missionItemIndexFact(_addDoubleFact(QStringLiteral("missionItemIndex")))
    , _hobbsFact(new Fact(0, QStringLiteral("hobbs"), FactMetaData::valueTypeString, this))
{
    _addFact(_hobbsFact, QStringLiteral("hobbs"));
}

Fact* VehicleFactGroup::_addDoubleFact(const QString& name)
{
    auto* const fact = new Fact(0, name, FactMetaData::valueTypeDouble, this);
    _addFact(fact, name);
    return fact;
}
