/*
 * Builds one table row by resolving each column's parameter for this channel's index; columns
 * added afterwards get no cell.
 */
#include "ActuatorOutputChannel.h"

#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputChannelConfigInstance.h"
#include "CellFact.h"
#include "QmlObjectListModel.h"

namespace ActuatorOutputs {

ActuatorOutputChannel::ActuatorOutputChannel(QObject* parent, const QString& label, int paramIndex,
    QmlObjectListModel& channelConfigs, ParameterManager* parameters, const FactAddedCallback& factAdded)
    : QObject(parent)
    , _label(label)
    , _paramIndex(paramIndex)
    , _configInstances(new QmlObjectListModel(this))
{
    for (int i = 0; i < channelConfigs.count(); ++i) {
        auto* const config = channelConfigs.objectAt<ChannelConfig*>(i);
        const Parameter& param = config->param();
        // Only the bit within the word matters; the sum must not overflow on indices from the file.
        const int bit = int((qint64(paramIndex) + param.indexOffset) % 32);
        // With paramIndex 30 and an indexOffset of 5, bit is 35 % 32 = 3.
        Fact* const fact = cellFact(parameters, param.nameForIndex(paramIndex), param, bit, config);
        if (fact && factAdded) {
            factAdded(fact);
        }
        // Appended even with a null Fact, so that cell i always belongs to column i.
        _configInstances->append(new ChannelConfigInstance(this, fact, config));
    }
}

} // namespace ActuatorOutputs
