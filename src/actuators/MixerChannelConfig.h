#pragma once

// One column of a mixer group: a per-item parameter of the group or of its actuator type, or fixed
// values. Visible while some cell of it is.

#include "MixerRecords.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>

class Fact;
class ParameterManager;

namespace Mixer {

class ChannelConfigInstance;

class ChannelConfig : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)

public:
    // Told about every parameter a cell shows, with the role of its column.
    using FactAddedCallback = std::function<void(Function, Fact*)>;

    ChannelConfig(QObject* parent, const MixerParameter& parameter, bool isActuatorTypeConfig);

    QString label() const { return _parameter.param.label; }
    bool visible() const { return _visible; }
    bool advanced() const { return _parameter.param.advanced; }
    const Parameter& param() const { return _parameter.param; }
    Function function() const { return _parameter.function; }
    QString identifier() const { return _parameter.identifier; }
    bool isActuatorTypeConfig() const { return _isActuatorTypeConfig; }

    // A new cell for one row (a child of this column).
    virtual ChannelConfigInstance* instantiate(
        int paramIndex, int actuatorTypeIndex, ParameterManager* parameters, const FactAddedCallback& factAdded);

signals:
    void visibleChanged();

public slots:
    void instanceVisibleChanged();

protected:
    void instanceCreated(ChannelConfigInstance* instance);

private:
    Fact* _fixedValueFact(int paramIndex);

    MixerParameter _parameter;
    bool _isActuatorTypeConfig = false;
    bool _visible = true;
    QList<ChannelConfigInstance*> _instances; // children
};

} // namespace Mixer
