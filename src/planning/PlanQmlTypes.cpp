#include "PlanQmlTypes.h"

void registerPlanQmlTypes()
{
    // CameraCalc, GeoFenceController, MissionController, MissionItem, MissionManager,
    // RallyPointController, VisualMissionItem and PlanMasterController join here with planning.
}
