#pragma once

// One cell of a channel table: the column and the parameter (or its boolean view) of the channel.

#include <QtCore/QObject>

class Fact;

namespace ActuatorOutputs {

class ChannelConfig;

class ChannelConfigInstance : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("ActuatorOutputChannelConfig.h")

    Q_PROPERTY(ActuatorOutputs::ChannelConfig* config READ config CONSTANT)
    Q_PROPERTY(Fact* fact READ fact CONSTANT)

public:
    // Neither is owned; fact is null when the vehicle lacks the parameter.
    ChannelConfigInstance(QObject* parent, Fact* fact, ChannelConfig* config);

    ChannelConfig* config() const { return _config; }
    Fact* fact() const { return _fact; }

private:
    Fact* _fact = nullptr;
    ChannelConfig* _config = nullptr;
};

} // namespace ActuatorOutputs
