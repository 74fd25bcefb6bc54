/*
 * Offers the "Empty Plan" template: creating it ignores the map centre and just has the plan
 * master controller remove everything it holds.
 */
#include "BlankPlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"

BlankPlanCreator::BlankPlanCreator(PlanMasterController* planMasterController, QObject* parent)
    : PlanCreator(planMasterController, tr("Empty Plan"),
          QStringLiteral("/qmlimages/PlanCreator/BlankPlanCreator.png"), parent)
{
}

void BlankPlanCreator::createPlan(const QGeoCoordinate& /*mapCenterCoord*/)
{
    _planMasterController->removeAll();
}
