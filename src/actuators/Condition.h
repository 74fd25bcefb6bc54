#pragma once

// One condition of the actuator metadata: "true", "false" or "<PARAM><op><integer>" with op one of
// > >= == != < <=. Anything else is malformed and holds (the metadata would rather show too much
// than hide an output). The parameter is resolved once, when the condition is built; the value is
// read on every evaluate(), never cached.
//
// Threading: GUI thread only (it reads a parameter Fact).

#include <QtCore/QString>

class Fact;
class ParameterManager;

class Condition
{
public:
    enum class Operation : qint32 {
        AlwaysTrue = 0,
        AlwaysFalse = 1,
        GreaterThan = 2,
        GreaterEqual = 3,
        Equal = 4,
        NotEqual = 5,
        LessThan = 6,
        LessEqual = 7,
    };

    Condition() = default;
    // parameters may be null: comparisons then have no Fact and are false.
    Condition(const QString& text, ParameterManager* parameters);

    bool evaluate() const;

    QString parameter() const { return _parameter; }
    Operation operation() const { return _operation; }
    qint32 value() const { return _value; }
    // Non-owning; null when the parameter is missing or not an Int32/Bool one.
    Fact* fact() const { return _fact; }

private:
    QString _parameter;
    Operation _operation = Operation::AlwaysTrue;
    qint32 _value = 0;
    Fact* _fact = nullptr;
};
