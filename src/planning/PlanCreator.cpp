/*
 * Lays out a takeoff, a complex pattern and a landing at one map position for the concrete plan
 * templates. The pattern is looked up by the creator's own name, so that name must be one the
 * mission controller knows.
 */
#include "PlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"
#include "VisualMissionItem.h"

PlanCreator::PlanCreator(
    PlanMasterController* planMasterController, const QString& name, const QString& imageResource, QObject* parent)
    : QObject(parent)
    , _planMasterController(planMasterController)
    , _missionController(planMasterController->missionController())
    , _name(name)
    , _imageResource(imageResource)
{
}

PlanCreator::~PlanCreator() = default;

VisualMissionItem* PlanCreator::_createPatternPlan(const QGeoCoordinate& mapCenterCoord, bool wizardMode)
{
    _planMasterController->removeAll();
    VisualMissionItem* const takeoffItem = _missionController->insertTakeoffItem(mapCenterCoord, -1, false);
    VisualMissionItem* const patternItem
        = _missionController->insertComplexMissionItem(_name, mapCenterCoord, -1, false);
    // Without a pattern the takeoff and landing are still laid out, and the caller gets null.
    if (patternItem) {
        patternItem->setWizardMode(wizardMode);
    }
    _missionController->insertLandItem(mapCenterCoord, -1, false);
    if (takeoffItem) {
        _missionController->setCurrentPlanViewSeqNum(takeoffItem->sequenceNumber(), true);
    }
    return patternItem;
}
