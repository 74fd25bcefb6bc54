#pragma once

// The rows and columns of one actuator group of the active geometry, with its count parameter and
// its other parameters.

#include "MixerRecords.h"

#include <QtCore/QObject>

class QmlObjectListModel;

namespace Mixer {

class ConfigParameter;

class MixerConfigGroup : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("MixerConfigParameter.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel* channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(QmlObjectListModel* channelConfigs READ channelConfigs NOTIFY channelConfigsChanged)
    Q_PROPERTY(Mixer::ConfigParameter* countParam READ countParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel* configParams READ configParams CONSTANT)

public:
    // Keeps a copy of the record: a group waiting for deletion may outlive the mixer's records.
    MixerConfigGroup(QObject* parent, const MixerOption::ActuatorGroup& group);

    QString label() const { return _group.groupLabel; }
    const MixerOption::ActuatorGroup& group() const { return _group; }
    QmlObjectListModel* channels() const { return _channels; }
    QmlObjectListModel* channelConfigs() const { return _channelConfigs; }
    ConfigParameter* countParam() const { return _countParam; }
    QmlObjectListModel* configParams() const { return _configParams; }

    // Takes ownership; replaces (and deletes) a previous count parameter.
    void setCountParam(ConfigParameter* countParam);
    void addChannelConfig(QObject* config);
    void insertChannelConfig(int index, QObject* config);
    void addChannel(QObject* channel);
    void addConfigParam(ConfigParameter* param);

    // Cuts every row off the parameters it listens to, before the group is deleted later.
    void detach();

signals:
    void channelsChanged();
    void channelConfigsChanged();

private:
    MixerOption::ActuatorGroup _group;
    QmlObjectListModel* _channels = nullptr; // child, as are the rows
    QmlObjectListModel* _channelConfigs = nullptr; // child, as are the columns
    ConfigParameter* _countParam = nullptr; // child
    QmlObjectListModel* _configParams = nullptr; // child, as are the parameters
};

} // namespace Mixer
