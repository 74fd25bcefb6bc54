#pragma once

// The synthetic "Axis" column of a mixer group that has x, y and z axis columns: one preset
// ("Upwards", "Forwards", …) per row in place of three numbers.

#include "MixerChannelConfig.h"

namespace Mixer {

class ChannelConfigVirtualAxis : public ChannelConfig
{
    Q_OBJECT

public:
    using ChannelConfig::ChannelConfig;

    // The preset cell finds its axis cells once the row is complete; it never names a parameter.
    ChannelConfigInstance* instantiate(int paramIndex, int actuatorTypeIndex, ParameterManager* parameters,
        const FactAddedCallback& factAdded) override;
};

} // namespace Mixer
