#pragma once

// One output function the operator can drive from a slider of the actuator test: its range, its
// resting value (NaN: none, the slider has an off position below the range) and whether it is a
// motor (the "All Motors" slider moves it).

#include <QtCore/QObject>
#include <QtCore/QString>

namespace ActuatorTesting {

class Actuator : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(float min READ min CONSTANT)
    Q_PROPERTY(float max READ max CONSTANT)
    Q_PROPERTY(float defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(int function READ function CONSTANT)
    Q_PROPERTY(bool isMotor READ isMotor CONSTANT)

public:
    Actuator(
        QObject* parent, const QString& label, float min, float max, float defaultValue, int function, bool isMotor);

    QString label() const { return _label; }
    float min() const { return _min; }
    float max() const { return _max; }
    float defaultValue() const { return _defaultValue; }
    int function() const { return _function; }
    bool isMotor() const { return _isMotor; }

private:
    const QString _label;
    const float _min;
    const float _max;
    const float _defaultValue;
    const int _function;
    const bool _isMotor;
};

} // namespace ActuatorTesting
