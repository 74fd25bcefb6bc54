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
    // The path is drawn with the corridor scan's own map tools, not in a wizard.
    _createPatternPlan(mapCenterCoord, false);
}
