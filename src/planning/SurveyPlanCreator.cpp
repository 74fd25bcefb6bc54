#include "SurveyPlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"

SurveyPlanCreator::SurveyPlanCreator(PlanMasterController* planMasterController, QObject* parent)
    : PlanCreator(planMasterController, MissionController::surveyComplexItemName(),
          QStringLiteral("/qmlimages/PlanCreator/SurveyPlanCreator.png"), parent)
{
}

void SurveyPlanCreator::createPlan(const QGeoCoordinate& mapCenterCoord)
{
    // The area is drawn with the survey's own map tools, not in a wizard.
    _createPatternPlan(mapCenterCoord, false);
}
