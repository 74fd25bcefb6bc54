#pragma once

// The mixer section of the actuator metadata as plain values: actuator types, output functions,
// mixer options (geometries) with their actuator groups, and the rules between per-item
// parameters. Filled by ActuatorMetadataDocument, read by Mixer::Mixers.

#include "Condition.h"
#include "Parameter.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Mixer {

enum class Function : qint32 {
    Unspecified = 0,
    PositionX = 1,
    PositionY = 2,
    PositionZ = 3,
    SpinDirection = 4,
    AxisX = 5,
    AxisY = 6,
    AxisZ = 7,
    Type = 8,
};

struct OutputFunction {
    QString label;
    Condition noteCondition;
    QString note;
    bool excludeFromActuatorTesting = false;
    QString actuatorType; // empty when no actuator type claims the function
};

struct ActuatorType {
    struct Values {
        float min = 0.0f;
        float max = 0.0f;
        float defaultVal = 0.0f; // NaN: the actuator has no resting value
        bool reversible = false;
    };

    qint32 functionMin = 0;
    qint32 functionMax = 0;
    Values values;
    QList<Parameter> perItemParameters;
    qint32 labelIndexOffset = 0;
};

struct MixerParameter {
    Parameter param;
    Function function = Function::Unspecified;
    QString identifier;
    QList<float> values; // fixed values instead of a parameter, when param.name is empty
};

struct MixerOption {
    struct ActuatorGroup {
        QString groupLabel;
        QString count; // name of the parameter holding the count; empty when fixedCount holds
        qint32 fixedCount = 0;
        QString actuatorType;
        bool required = false;
        QList<Parameter> parameters;
        QList<MixerParameter> perItemParameters;
        QStringList itemLabelPrefix;
    };

    QString option;
    QString type;
    QString title;
    QString helpUrl;
    QList<ActuatorGroup> actuators;
};

struct Rule {
    struct RuleItem {
        bool hasMin = false;
        bool hasMax = false;
        bool hasDefault = false;
        float min = 0.0f;
        float max = 0.0f;
        float defaultVal = 0.0f;
        bool hidden = false;
        bool disabled = false;
    };

    QString selectIdentifier;
    QStringList applyIdentifiers;
    QMap<qint32, QList<RuleItem>> items; // one entry per apply identifier, in their order
};

using ActuatorTypes = QMap<QString, ActuatorType>;
using MixerOptions = QList<MixerOption>;
using Functions = QMap<qint32, OutputFunction>;
using Rules = QList<Rule>;

} // namespace Mixer
