#pragma once

// The structure scan plan template (PlanCreator).
//
// Threading: GUI thread only.

#include "PlanCreator.h"

class StructureScanPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    explicit StructureScanPlanCreator(PlanMasterController* planMasterController, QObject* parent = nullptr);

    Q_INVOKABLE void createPlan(const QGeoCoordinate& mapCenterCoord) override;
};
