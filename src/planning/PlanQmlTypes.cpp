/*
 * Makes the mission planning classes known to QML under four module names, all at version 1.0.
 * Each call ties a C++ class to the module and name by which QML refers to it, and the kind of
 * call decides whether QML may create objects of it.
 */
#include "PlanQmlTypes.h"

#include "CameraCalc.h"
#include "FlightPathSegment.h"
#include "GeoFenceController.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "PlanMasterController.h"
#include "PlanToolBarStatistics.h"
#include "PlanViewSupport.h"
#include "RallyPointController.h"
#include "TerrainProfile.h"
#include "TerrainProfileMarkers.h"
#include "VisualMissionItem.h"

#include <QtQml/QQmlEngine>

void registerPlanQmlTypes()
{
    // Only the plan master is made by QML; the others arrive through its properties.
    const QString referenceOnly = QStringLiteral("Reference only");
    // QML can still name an uncreatable type, for its enums for instance, but an attempt to create
    // one fails with the given text as the error.
    qmlRegisterUncreatableType<CameraCalc>("Korvane", 1, 0, "CameraCalc", referenceOnly);
    qmlRegisterUncreatableType<FlightPathSegment>("Korvane", 1, 0, "FlightPathSegment", referenceOnly);
    qmlRegisterUncreatableType<GeoFenceController>("Korvane.Controllers", 1, 0, "GeoFenceController", referenceOnly);
    qmlRegisterUncreatableType<MissionController>("Korvane.Controllers", 1, 0, "MissionController", referenceOnly);
    qmlRegisterUncreatableType<MissionItem>("Korvane", 1, 0, "MissionItem", referenceOnly);
    qmlRegisterUncreatableType<MissionManager>("Korvane.Vehicle", 1, 0, "MissionManager", referenceOnly);
    qmlRegisterUncreatableType<RallyPointController>(
        "Korvane.Controllers", 1, 0, "RallyPointController", referenceOnly);
    qmlRegisterUncreatableType<VisualMissionItem>("Korvane", 1, 0, "VisualMissionItem", referenceOnly);
    // A creatable type needs a constructor that can be called without arguments.
    qmlRegisterType<PlanMasterController>("Korvane.Controllers", 1, 0, "PlanMasterController");
    qmlRegisterType<PlanToolBarStatistics>("Korvane.Controllers", 1, 0, "PlanToolBarStatistics");
    qmlRegisterType<TerrainProfile>("Korvane.Controls", 1, 0, "TerrainProfile");
    qmlRegisterType<TerrainProfileMarkers>("Korvane.Controls", 1, 0, "TerrainProfileMarkers");
    // Only the factory is handed over here: the engine calls it when QML first uses the singleton.
    qmlRegisterSingletonType<PlanViewSupport>("Korvane.Controllers", 1, 0, "PlanViewSupport", &PlanViewSupport::create);
}
