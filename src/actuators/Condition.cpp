/*
 * Turns a condition's text into an operation, a parameter name and an integer, then compares the
 * parameter's current value with that integer on request. The constructor does all the parsing and
 * the Fact lookup, so evaluate() only reads. Text that cannot be parsed keeps the default
 * AlwaysTrue, while a well-formed comparison without a usable Fact evaluates to false.
 */
#include "Condition.h"

#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "ParameterManager.h"

#include <QtCore/QRegularExpression>

namespace {

// Compares the whole text, so ">" cannot match ">=" whatever the table order. Without a match the
// caller's operation stays untouched.
bool operationFromText(const QString& text, Condition::Operation& operation)
{
    static const struct {
        const char* text;
        Condition::Operation operation;
    } table[] = {
        { ">", Condition::Operation::GreaterThan },
        { ">=", Condition::Operation::GreaterEqual },
        { "==", Condition::Operation::Equal },
        { "!=", Condition::Operation::NotEqual },
        { "<", Condition::Operation::LessThan },
        { "<=", Condition::Operation::LessEqual },
    };
    for (const auto& entry : table) {
        if (text == QLatin1String(entry.text)) {
            operation = entry.operation;
            return true;
        }
    }
    return false;
}

} // namespace

Condition::Condition(const QString& text, ParameterManager* parameters)
{
    if (text == QLatin1String("true")) {
        return;
    }
    if (text == QLatin1String("false")) {
        _operation = Operation::AlwaysFalse;
        return;
    }
    // Splits "ABC>=-3" into "ABC", ">=" and "-3". Spaces are not accepted, and the operator group
    // takes any run of these characters, so "=>" gets past here and is rejected by the table
    // lookup.
    static const QRegularExpression comparison(QStringLiteral("^([0-9A-Za-z_-]+)([\\!=<>]+)(-?\\d+)$"));
    const QRegularExpressionMatch match = comparison.match(text);
    if (!match.hasMatch()) {
        return;
    }
    bool inRange = false;
    const qint32 value = match.captured(3).toInt(&inRange);
    if (!inRange) {
        // Comparing with a truncated number would decide on a value the metadata never gave.
        qCWarning(ActuatorsConfigLog) << "Condition value out of range:" << text;
        return;
    }
    _parameter = match.captured(1);
    _value = value;
    Operation operation = Operation::AlwaysTrue;
    if (operationFromText(match.captured(2), operation)) {
        _operation = operation;
    } else {
        qCWarning(ActuatorsConfigLog) << "Unknown condition operation: " << match.captured(2);
    }
    if (parameters && parameters->parameterExists(-1, _parameter)) {
        Fact* const fact = parameters->getParameter(-1, _parameter);
        // A parameter of another type, such as a float, leaves the Fact null, so the comparison is
        // false instead of being made on a converted value.
        if (fact->type() == FactMetaData::valueTypeInt32 || fact->type() == FactMetaData::valueTypeBool) {
            _fact = fact;
        }
    }
}

bool Condition::evaluate() const
{
    if (_operation == Operation::AlwaysFalse) {
        return false;
    }
    if (_operation == Operation::AlwaysTrue || _parameter.isEmpty()) {
        return true;
    }
    // Unlike malformed text, a valid comparison whose parameter is missing or of another type does
    // not hold, not even for "!=".
    if (!_fact) {
        return false;
    }
    const qint32 v = _fact->rawValue().toInt();
    switch (_operation) {
    case Operation::GreaterThan:
        return v > _value;
    case Operation::GreaterEqual:
        return v >= _value;
    case Operation::Equal:
        return v == _value;
    case Operation::NotEqual:
        return v != _value;
    case Operation::LessThan:
        return v < _value;
    case Operation::LessEqual:
        return v <= _value;
    case Operation::AlwaysTrue:
    case Operation::AlwaysFalse:
        break;
    }
    return true;
}
