#pragma once

// One airframe of the airframe page's lists: its name and PX4 autostart id (SYS_AUTOSTART).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class Airframe : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int autostartId READ autostartId CONSTANT)

public:
    Airframe(const QString& name, int autostartId, QObject* parent);

    QString text() const { return _name; }
    int autostartId() const { return _autostartId; }

private:
    const QString _name;
    const int _autostartId;
};
