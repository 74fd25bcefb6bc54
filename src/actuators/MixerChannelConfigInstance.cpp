/*
 * Holds the state of a mixer cell, whose visibility needs both the rule's flag and the axis
 * preset's flag, so either can hide the cell without overwriting the other.
 */
#include "MixerChannelConfigInstance.h"

#include "Fact.h"
#include "MixerChannelConfig.h"
#include "QmlObjectListModel.h"

namespace Mixer {

ChannelConfigInstance::ChannelConfigInstance(QObject* parent, Fact* fact, ChannelConfig* config)
    : QObject(parent)
    , _fact(fact)
    , _config(config)
{
}

void ChannelConfigInstance::setRuleState(bool visibleRule, bool enabled)
{
    _visibleRule = visibleRule;
    _enabled = enabled;
    emit visibleChanged();
    emit enabledChanged();
}

void ChannelConfigInstance::setVisibleAxis(bool visibleAxis)
{
    _visibleAxis = visibleAxis;
    emit visibleChanged();
}

void ChannelConfigInstance::allInstancesInitialized(QmlObjectListModel&) { }

// Unlike setRuleState, this signals only real changes, so a subclass mirroring another cell stays
// quiet when that cell repeats its state.
void ChannelConfigInstance::_copyRuleState(bool visibleRule, bool enabled)
{
    if (visibleRule != _visibleRule) {
        _visibleRule = visibleRule;
        emit visibleChanged();
    }
    if (enabled != _enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

} // namespace Mixer
