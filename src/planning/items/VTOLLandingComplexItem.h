#pragma once

// The VTOL landing pattern: the aircraft arrives in forward flight over the final approach (a
// loiter down to an altitude, or a plain waypoint), flies the straight leg toward the landing point
// (long enough to complete the transition to hover) and lands vertically with a NAV_VTOL_LAND. The
// leg starts at the plan view's transition distance. Saved as "vtolLandingPattern" version 1.
//
// Threading: GUI thread only.

#include "FactMetaData.h"
#include "LandingComplexItem.h"

class VTOLLandingComplexItem : public LandingComplexItem
{
    Q_OBJECT

public:
    static const QString name; // the pattern name, in English
    static constexpr const char* jsonComplexItemTypeValue = "vtolLandingPattern";
    static constexpr int jsonVersion = 1;

    VTOLLandingComplexItem(PlanItemContext* masterController, bool flyView);
    ~VTOLLandingComplexItem() override;

    // Folds the VTOL landing at the end of a loaded list into one pattern item.
    static bool scanForItems(QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController);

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
    QString mapVisualQML() const override { return QStringLiteral("VTOLLandingPatternMapVisual.qml"); }

    static bool isLandItem(const MissionItem& missionItem);

protected slots:
    void _updateFlightPathSegmentsDontCallDirectly() override;

private:
    // No glide slope: the descent is vertical.
    void _calcGlideSlope() override { }
    MissionItem* _createLandItem(
        int seqNum, bool altRel, double lat, double lon, double alt, QObject* parent) override;
    void _startAtTransitionDistance();

    FactMetaDataMap _metaDataMap; // children: this item's own copy
    Fact _landingDistanceFact;
    Fact _finalApproachAltitudeFact;
    Fact _useDoChangeSpeedFact;
    Fact _finalApproachSpeedFact;
    Fact _loiterRadiusFact;
    Fact _loiterClockwiseFact;
    Fact _landingHeadingFact;
    Fact _landingAltitudeFact;
    Fact _useLoiterToAltFact;
    Fact _stopTakingPhotosFact;
    Fact _stopTakingVideoFact;
};
