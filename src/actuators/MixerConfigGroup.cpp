/*
 * Collects the columns, rows and parameters of one actuator group in list models that are its
 * children. Appended columns and rows are announced by signals, while the count and the other
 * parameters are reparented to the group.
 */
#include "MixerConfigGroup.h"

#include "MixerChannel.h"
#include "MixerConfigParameter.h"
#include "QmlObjectListModel.h"

namespace Mixer {

MixerConfigGroup::MixerConfigGroup(QObject* parent, const MixerOption::ActuatorGroup& group)
    : QObject(parent)
    , _group(group)
    , _channels(new QmlObjectListModel(this))
    , _channelConfigs(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{
}

void MixerConfigGroup::setCountParam(ConfigParameter* countParam)
{
    // The old parameter is deleted before the new one is used, so the argument must be a different
    // object and not null.
    delete _countParam;
    _countParam = countParam;
    _countParam->setParent(this);
}

void MixerConfigGroup::addChannelConfig(QObject* config)
{
    _channelConfigs->append(config);
    emit channelConfigsChanged();
}

void MixerConfigGroup::insertChannelConfig(int index, QObject* config)
{
    _channelConfigs->insert(index, config);
}

void MixerConfigGroup::addChannel(QObject* channel)
{
    _channels->append(channel);
    emit channelsChanged();
}

void MixerConfigGroup::addConfigParam(ConfigParameter* param)
{
    param->setParent(this);
    _configParams->append(param);
}

void MixerConfigGroup::detach()
{
    // The cast is unchecked, so addChannel may only be given MixerChannel objects.
    for (QObject* const channel : _channels->objectList()) {
        static_cast<MixerChannel*>(channel)->detach();
    }
}

} // namespace Mixer
