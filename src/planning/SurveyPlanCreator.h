#pragma once

// The survey plan template (PlanCreator).
//
// Threading: GUI thread only.

#include "PlanCreator.h"

class SurveyPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    explicit SurveyPlanCreator(PlanMasterController* planMasterController, QObject* parent = nullptr);

    Q_INVOKABLE void createPlan(const QGeoCoordinate& mapCenterCoord) override;
};
