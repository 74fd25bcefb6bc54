#include "CorridorScanPlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"

CorridorScanPlanCreator::CorridorScanPlanCreator(PlanMasterController* planMasterController, QObject* parent)
    : PlanCreator(planMasterController, MissionController::corridorScanComplexItemName(),
          QStringLiteral("/qmlimages/PlanCreator/CorridorScanPlanCreator.png"), parent)
{
}

void CorridorScanPlanCreator::createPlan(const QGeoCoordinate& mapCenterCoord)
{
    _createPatternPlan(mapCenterCoord);
}
