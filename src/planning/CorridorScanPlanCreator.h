#pragma once

// The corridor scan plan template (PlanCreator).
//
// Threading: GUI thread only.

#include "PlanCreator.h"

class CorridorScanPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    explicit CorridorScanPlanCreator(PlanMasterController* planMasterController, QObject* parent = nullptr);

    Q_INVOKABLE void createPlan(const QGeoCoordinate& mapCenterCoord) override;
};
