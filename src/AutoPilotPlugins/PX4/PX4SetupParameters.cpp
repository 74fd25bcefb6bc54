#include "PX4SetupParameters.h"

#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace PX4SetupParameters {

namespace {

Fact* findReported(const AutoPilotPlugin* autopilot, const QString& name)
{
    Fact* const fact = find(autopilot, name);
    if (!fact && autopilot && autopilot->vehicle()) {
        // Through the vehicle's own lookup, which reports each missing parameter once for the
        // vehicle: the setup state reads these on every recalculation.
        if (ParameterManager* const parameters = autopilot->vehicle()->parameterManager()) {
            parameters->getParameter(-1, name);
        }
    }
    return fact;
}

} // namespace

Fact* find(const AutoPilotPlugin* autopilot, const QString& name)
{
    return autopilot ? autopilot->defaultComponentParameter(name) : nullptr;
}

bool exists(const AutoPilotPlugin* autopilot, const QString& name)
{
    return find(autopilot, name) != nullptr;
}

int intValue(const AutoPilotPlugin* autopilot, const QString& name)
{
    Fact* const fact = findReported(autopilot, name);
    return fact ? fact->rawValue().toInt() : 0;
}

float floatValue(const AutoPilotPlugin* autopilot, const QString& name)
{
    Fact* const fact = findReported(autopilot, name);
    return fact ? fact->rawValue().toFloat() : 0.0f;
}

bool floatIsZero(const AutoPilotPlugin* autopilot, const QString& name)
{
    // NaN compares unequal to everything, so it counts as set.
    return floatValue(autopilot, name) == 0.0f;
}

} // namespace PX4SetupParameters
