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

    Fact _glideSlopeFact;
    Fact _valueSetIsDistanceFact;
};
