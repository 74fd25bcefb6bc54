/*
 * Creates preset cells without touching any parameter and registers them with the column, whose
 * visibility then follows theirs.
 */
#include "MixerChannelConfigVirtualAxis.h"

#include "MixerChannelConfigInstanceVirtualAxis.h"

namespace Mixer {

ChannelConfigInstance* ChannelConfigVirtualAxis::instantiate(int, int, ParameterManager*, const FactAddedCallback&)
{
    auto* const instance = new ChannelConfigInstanceVirtualAxis(this, this);
    instanceCreated(instance);
    return instance;
}

} // namespace Mixer
