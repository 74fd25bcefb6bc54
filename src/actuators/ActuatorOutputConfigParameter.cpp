/*
 * Copies the parameter description into the object, while the Fact stays a borrowed pointer.
 */
#include "ActuatorOutputConfigParameter.h"

#include "Fact.h"

namespace ActuatorOutputs {

ConfigParameter::ConfigParameter(QObject* parent, Fact* fact, const Parameter& param, Function function)
    : QObject(parent)
    , _fact(fact)
    , _param(param)
    , _function(function)
{
}

} // namespace ActuatorOutputs
