#pragma once

// The empty plan template (PlanCreator).
//
// Threading: GUI thread only.

#include "PlanCreator.h"

class BlankPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    explicit BlankPlanCreator(PlanMasterController* planMasterController, QObject* parent = nullptr);

    Q_INVOKABLE void createPlan(const QGeoCoordinate& mapCenterCoord) override;
};
