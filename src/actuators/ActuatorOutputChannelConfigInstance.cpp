/*
 * Stores two borrowed pointers; only the QObject parent decides how long the instance itself
 * lives.
 */
#include "ActuatorOutputChannelConfigInstance.h"

#include "ActuatorOutputChannelConfig.h"
#include "Fact.h"

namespace ActuatorOutputs {

ChannelConfigInstance::ChannelConfigInstance(QObject* parent, Fact* fact, ChannelConfig* config)
    : QObject(parent)
    , _fact(fact)
    , _config(config)
{
}

} // namespace ActuatorOutputs
