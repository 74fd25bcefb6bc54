/*
 * Stores a column's settings; reevaluate() computes nothing and only signals, because visible()
 * evaluates the condition on each read.
 */
#include "ActuatorOutputChannelConfig.h"

namespace ActuatorOutputs {

ChannelConfig::ChannelConfig(
    QObject* parent, const Parameter& param, Function function, const Condition& visibilityCondition)
    : QObject(parent)
    , _param(param)
    , _function(function)
    , _visibilityCondition(visibilityCondition)
{
}

void ChannelConfig::reevaluate()
{
    emit visibleChanged();
}

} // namespace ActuatorOutputs
