#pragma once

// One configuration command the operator can send for one output function: an ESC beep, 3D mode
// on or off, or a spin direction to store (MAV_CMD_CONFIGURE_ACTUATOR). A press while the previous
// one of this action waits for its result is ignored.
//
// Threading: GUI thread only.

#include "ActuatorActionConfig.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class Vehicle;
struct VehicleCommandResult;

namespace ActuatorActions {

class Action : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString label READ label CONSTANT)

public:
    static constexpr int outputFunctionOffset = 1000; // parameter 5: output function + 1000

    // vehicle: the command sender, may be null.
    Action(QObject* parent, const ActionConfig& action, const QString& label, int outputFunction, Vehicle* vehicle);

    QString label() const { return _label; }
    int outputFunction() const { return _outputFunction; }
    ActionConfig::Type type() const { return _type; }
    bool commandInProgress() const { return _commandInProgress; }

    Q_INVOKABLE void trigger();

private:
    void _ackHandler(const VehicleCommandResult& result);

    QString _label;
    int _outputFunction = 0;
    ActionConfig::Type _type = ActionConfig::Type::Beep;
    QPointer<Vehicle> _vehicle;
    bool _commandInProgress = false;
};

} // namespace ActuatorActions
