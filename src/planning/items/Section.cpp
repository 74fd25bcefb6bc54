/*
 * Holds the plan context for the concrete sections, and answers a null vehicle when there is no
 * context.
 */
#include "Section.h"

#include "PlanItemContext.h"

Section::Section(PlanItemContext* masterController, QObject* parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

Section::~Section() = default;

Vehicle* Section::_controllerVehicle() const
{
    return _masterController ? _masterController->controllerVehicle() : nullptr;
}
