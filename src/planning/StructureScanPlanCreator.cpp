#include "StructureScanPlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"

StructureScanPlanCreator::StructureScanPlanCreator(PlanMasterController* planMasterController, QObject* parent)
    : PlanCreator(planMasterController, MissionController::structureScanComplexItemName(),
          QStringLiteral("/qmlimages/PlanCreator/StructureScanPlanCreator.png"), parent)
{
}

void StructureScanPlanCreator::createPlan(const QGeoCoordinate& mapCenterCoord)
{
    // The structure is drawn by the operator in the pattern's wizard.
    _createPatternPlan(mapCenterCoord, true);
}
