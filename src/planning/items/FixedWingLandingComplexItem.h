#pragma once

// The fixed-wing landing pattern: a loiter down to the final approach altitude (or a plain approach
// waypoint), then a straight glide to a NAV_LAND. Either the landing distance is given and the glide
// slope follows, or the glide slope is given and the distance follows. Saved as "fwLandingPattern"
// version 2; version 1 files (separate relative-altitude flags) are read too.
//
// Threading: GUI thread only.

#include "FactMetaData.h"
#include "LandingComplexItem.h"

class FixedWingLandingComplexItem : public LandingComplexItem
{
    Q_OBJECT
    Q_PROPERTY(Fact* valueSetIsDistance READ valueSetIsDistance CONSTANT)
    Q_PROPERTY(Fact* glideSlope READ glideSlope CONSTANT)

public:
    static const QString name; // the pattern name, in English
    static constexpr const char* jsonComplexItemTypeValue = "fwLandingPattern";
    static constexpr int jsonVersion = 2;

    FixedWingLandingComplexItem(PlanItemContext* masterController, bool flyView);
    ~FixedWingLandingComplexItem() override;

    // Folds the fixed-wing landing at the end of a loaded list into one pattern item.
    static bool scanForItems(QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController);

    Fact* valueSetIsDistance() { return &_valueSetIsDistanceFact; }
    Fact* glideSlope() { return &_glideSlopeFact; }

    // Moves the whole pattern: heading and distance are kept.
    Q_INVOKABLE void moveLandingPosition(const QGeoCoordinate& coordinate);

    Fact* finalApproachAltitude() override { return &_finalApproachAltitudeFact; }
    Fact* useDoChangeSpeed() override { return &_useDoChangeSpeedFact; }
    Fact* finalApproachSpeed() override { return &_finalApproachSpeedFact; }
    Fact* loiterRadius() override { return &_loiterRadiusFact; }
    Fact* loiterClockwise() override { return &_loiterClockwiseFact; }
    Fact* landingAltitude() override { return &_landingAltitudeFact; }
    Fact* landingDistance() override { return &_landingDistanceFact; }
    Fact* landingHeading() override { return &_landingHeadingFact; }
    Fact* useLoiterToAlt() override { return &_useLoiterToAltFact; }
    Fact* stopTakingPhotos() override { return &_stopTakingPhotosFact; }
    Fact* stopTakingVideo() override { return &_stopTakingVideoFact; }

    QString patternName() const override { return name; }
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override;
    void save(QJsonArray& missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("FWLandingPatternMapVisual.qml"); }

    static bool isLandItem(const MissionItem& missionItem);

protected slots:
    void _updateFlightPathSegmentsDontCallDirectly() override;

private slots:
    void _glideSlopeChanged();

private:
    void _calcGlideSlope() override;
    MissionItem* _createLandItem(
        int seqNum, bool altRel, double lat, double lon, double alt, QObject* parent) override;

    FactMetaDataMap _metaDataMap; // children: this item's own copy
    Fact _landingDistanceFact;
    Fact _finalApproachAltitudeFact;
    Fact _useDoChangeSpeedFact;
    Fact _finalApproachSpeedFact;
    Fact _loiterRadiusFact;
    Fact _loiterClockwiseFact;
    Fact _landingHeadingFact;
    Fact _landingAltitudeFact;
    Fact _glideSlopeFact;
    Fact _useLoiterToAltFact;
    Fact _stopTakingPhotosFact;
    Fact _stopTakingVideoFact;
    Fact _valueSetIsDistanceFact;
};
