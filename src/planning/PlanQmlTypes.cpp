#include "PlanQmlTypes.h"

#include "VehiclePlanMapModel.h"

#include <QtQml/QQmlEngine>

void registerPlanQmlTypes()
{
    // CameraCalc, GeoFenceController, MissionController, MissionItem, MissionManager,
    // RallyPointController, VisualMissionItem and PlanMasterController join here with planning.
    qmlRegisterType<VehiclePlanMapModel>("Korvane", 1, 0, "VehiclePlanMapModel");
}
