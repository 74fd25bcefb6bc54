#pragma once

// One action a joystick button can be bound to, as the button pages list it.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class AssignableButtonAction : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(bool canRepeat READ canRepeat CONSTANT)

public:
    AssignableButtonAction(const QString& action, bool canRepeat, QObject* parent = nullptr);

    QString action() const { return _action; }
    bool canRepeat() const { return _canRepeat; }

private:
    const QString _action;
    const bool _canRepeat;
};
