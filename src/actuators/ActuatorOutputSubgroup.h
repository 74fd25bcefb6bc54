/*
 * Holds the state of one subgroup: add methods fill it and the getters hand out the models for
 * QML. Adding a channel or a column emits a signal, so a bound view follows later additions.
 * Parameters and actions are added silently, so they have to be in place before anyone reads them.
 */
#pragma once

// A subgroup of an output group: its channel table (columns and rows), its parameters and the
// actions it supports.

#include "ActuatorActionConfig.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class QmlObjectListModel;

namespace ActuatorOutputs {

class ActuatorOutputChannel;
class ChannelConfig;
class ConfigParameter;

class ActuatorOutputSubgroup : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ActuatorOutputConfigParameter.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel* channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(QmlObjectListModel* channelConfigs READ channelConfigs NOTIFY channelConfigsChanged)
    Q_PROPERTY(ActuatorOutputs::ConfigParameter* primaryParam READ primaryParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel* configParams READ configParams CONSTANT)

public:
    ActuatorOutputSubgroup(QObject* parent, const QString& label);

    QString label() const { return _label; }
    QmlObjectListModel* channels() const { return _channels; }
    QmlObjectListModel* channelConfigs() const { return _channelConfigs; }
    // Null until a parameter with the Primary function is added; that one is not listed in
    // configParams().
    ConfigParameter* primaryParam() const { return _primaryParam; }
    QmlObjectListModel* configParams() const { return _configParams; }
    // The reference is into this subgroup, so it must not be kept beyond the subgroup's life.
    const QList<ActuatorActions::ActionConfig>& actions() const { return _actions; }

    // Takes ownership; a Primary parameter replaces (and deletes) the previous one.
    void addConfigParam(ConfigParameter* param);
    // Unlike addConfigParam, neither this nor addChannel sets a parent on what it is given.
    void addChannelConfig(ChannelConfig* channelConfig);
    void addChannel(ActuatorOutputChannel* channel);
    void addAction(const ActuatorActions::ActionConfig& action) { _actions.append(action); }

signals:
    void channelsChanged();
    void channelConfigsChanged();

private:
    QString _label;
    QmlObjectListModel* _channels = nullptr; // child
    QmlObjectListModel* _channelConfigs = nullptr; // child
    ConfigParameter* _primaryParam = nullptr; // child
    QmlObjectListModel* _configParams = nullptr; // child
    QList<ActuatorActions::ActionConfig> _actions;
};

} // namespace ActuatorOutputs
