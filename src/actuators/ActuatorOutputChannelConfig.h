#pragma once

// One column of a subgroup's channel table: a parameter-name template ("${i}" for the channel's
// index), its role and when it is shown.

#include "Condition.h"
#include "Parameter.h"

#include <QtCore/QObject>

namespace ActuatorOutputs {

class ChannelConfig : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    enum class Function : qint32 {
        Unspecified = 0,
        OutputFunction = 1,
        Disarmed = 2,
        Minimum = 3,
        Maximum = 4,
        Failsafe = 5,
    };

    ChannelConfig(QObject* parent, const Parameter& param, Function function, const Condition& visibilityCondition);

    QString label() const { return _param.label; }
    bool advanced() const { return _param.advanced; }
    // Evaluated on every read: nothing watches the condition's parameter, see reevaluate().
    bool visible() const { return _visibilityCondition.evaluate(); }
    const Parameter& param() const { return _param; }
    Function function() const { return _function; }

    // Tells views to read visible again (after parameters changed).
    void reevaluate();

signals:
    void visibleChanged();

private:
    Parameter _param;
    Function _function = Function::Unspecified;
    Condition _visibilityCondition;
};

} // namespace ActuatorOutputs
