#pragma once

// One problem of the health and arming check report as the user interface lists it: the message
// (rich text), its description (rich text, lines joined with "<br/>") and its severity ("error",
// "warning" or empty), with the row's expanded state.

#include <QtCore/QObject>
#include <QtCore/QString>

class HealthAndArmingCheckProblem : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString severity READ severity CONSTANT)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

public:
    HealthAndArmingCheckProblem(const QString& message, const QString& description, const QString& severity);

    QString message() const { return _message; }
    QString description() const { return _description; }
    QString severity() const { return _severity; }
    bool expanded() const { return _expanded; }
    // Every write notifies, also of an unchanged value.
    void setExpanded(bool expanded);

signals:
    void expandedChanged();

private:
    const QString _message;
    const QString _description;
    const QString _severity;
    bool _expanded = false;
};
