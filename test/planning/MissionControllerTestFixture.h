#pragma once

// The plan of the mission controller tests: an offline vehicle of the test's choosing, with the
// planned home and altitude mode taken from the controller under test.

#include "MissionController.h"
#include "PlanItemTestFixture.h"

namespace PlanItemTest {

class ControllerContext : public TestPlanContext
{
public:
    using TestPlanContext::TestPlanContext;

    QGeoCoordinate plannedHomePosition() const override
    {
        return controller ? controller->plannedHomePosition() : QGeoCoordinate();
    }
    int globalAltitudeModeDefault() const override
    {
        return controller ? controller->globalAltitudeModeDefault() : int(PlanAltitudeMode::Relative);
    }

    MissionController* controller = nullptr;
};

} // namespace PlanItemTest
