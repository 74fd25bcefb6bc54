#pragma once

// The VTOL landing pattern: the aircraft arrives in forward flight over the final approach (a
// loiter down to an altitude, or a plain waypoint), flies the straight leg toward the landing point
// (long enough to complete the transition to hover) and lands vertically with a NAV_VTOL_LAND. The
// leg starts at the plan view's transition distance. Saved as "vtolLandingPattern" version 1.
//
// Threading: GUI thread only.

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
};
