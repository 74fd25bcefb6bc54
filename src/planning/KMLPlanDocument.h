#pragma once

// The KML 2.2 export of a plan: one placemark per mission item with a position, the flight path as
// a line at absolute altitude, and whatever the pattern items add for their areas. Filled once and
// written once (PlanMasterController::saveToKml).
//
// Threading: GUI thread only.

#include "KMLDocumentBuilder.h"

#include <QtCore/QList>

class MissionItem;
class QmlObjectListModel;
class Vehicle;

class KMLPlanDocument : public KMLDocumentBuilder
{
public:
    static constexpr const char* missionLineStyleName = "MissionLineStyle";
    static constexpr const char* surveyPolygonStyleName = "SurveyPolygonStyle";
    static constexpr const char* balloonStyleName = "BalloonStyle";

    KMLPlanDocument();

    // rgMissionItems: the plan's mission items, home first.
    void addMission(Vehicle* vehicle, QmlObjectListModel* visualItems, const QList<MissionItem*>& rgMissionItems);

private:
    void _addStyles();
    void _addFlightPath(Vehicle* vehicle, const QList<MissionItem*>& rgMissionItems);
    void _addItemPlacemark(QDomElement& folder, const MissionItem& item, const QString& friendlyName,
        const QGeoCoordinate& coordinate, double homeAltitude);
};
