#include "PlanElementController.h"

#include "PlanMasterController.h"

PlanElementController::PlanElementController(PlanMasterController* masterController, QObject* parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

PlanElementController::~PlanElementController() = default;

void PlanElementController::start(bool flyView)
{
    _flyView = flyView;
}
