/*
 * Gives the abstract plan context its constructor and its out-of-line destructor.
 */
#include "PlanItemContext.h"

PlanItemContext::PlanItemContext(QObject* parent)
    : QObject(parent)
{
}

PlanItemContext::~PlanItemContext() = default;
