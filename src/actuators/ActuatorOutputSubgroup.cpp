/*
 * Creates the subgroup's list models as its own children and fills them through the add methods.
 */
#include "ActuatorOutputSubgroup.h"

#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputConfigParameter.h"
#include "QmlObjectListModel.h"

namespace ActuatorOutputs {

ActuatorOutputSubgroup::ActuatorOutputSubgroup(QObject* parent, const QString& label)
    : QObject(parent)
    , _label(label)
    , _channels(new QmlObjectListModel(this))
    , _channelConfigs(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{
}

void ActuatorOutputSubgroup::addConfigParam(ConfigParameter* param)
{
    // A parameter that already has a parent keeps it, and with it its lifetime.
    if (!param->parent()) {
        param->setParent(this);
    }
    if (param->function() == ConfigParameter::Function::Primary) {
        // Deleting null does nothing, so the first Primary needs no check. No signal follows,
        // because primaryParam is declared CONSTANT.
        delete _primaryParam;
        _primaryParam = param;
    } else {
        _configParams->append(param);
    }
}

void ActuatorOutputSubgroup::addChannelConfig(ChannelConfig* channelConfig)
{
    _channelConfigs->append(channelConfig);
    emit channelConfigsChanged();
}

void ActuatorOutputSubgroup::addChannel(ActuatorOutputChannel* channel)
{
    _channels->append(channel);
    emit channelsChanged();
}

} // namespace ActuatorOutputs
