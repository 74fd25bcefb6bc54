#include "PlanQmlTypes.h"

#include "VehiclePlanMapModel.h"
#include "VisualMissionItem.h"

#include <QtQml/QQmlEngine>

void registerPlanQmlTypes()
{
    // CameraCalc, GeoFenceController, MissionController, MissionItem, MissionManager,
    // RallyPointController and PlanMasterController join here with planning.
    qmlRegisterUncreatableType<VisualMissionItem>(
        "Korvane", 1, 0, "VisualMissionItem", QStringLiteral("VisualMissionItem is only created by the plan"));
    qmlRegisterType<VehiclePlanMapModel>("Korvane", 1, 0, "VehiclePlanMapModel");
}
