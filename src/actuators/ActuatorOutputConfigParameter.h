#pragma once

// A single parameter of an output group or subgroup (its enable switch, its primary setting, or
// one of the others).

#include "Parameter.h"

#include <QtCore/QObject>

class Fact;

namespace ActuatorOutputs {

class ConfigParameter : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(Fact* fact READ fact CONSTANT)

public:
    enum class Function : qint32 {
        Unspecified = 0,
        Enable = 1,
        Primary = 2,
    };

    // fact may be null (the vehicle lacks the parameter); it is not owned.
    ConfigParameter(QObject* parent, Fact* fact, const Parameter& param, Function function);

    QString label() const { return _param.label; }
    Fact* fact() const { return _fact; }
    Function function() const { return _function; }
    const Parameter& param() const { return _param; }

private:
    Fact* _fact = nullptr;
    Parameter _param;
    Function _function = Function::Unspecified;
};

} // namespace ActuatorOutputs
