#pragma once

// One airframe type of the airframe page (quadrotor x, plane, ...): its name, picture and airframes,
// which it owns.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

class AirframeType : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource CONSTANT)
    Q_PROPERTY(QVariantList airframes READ airframes CONSTANT)

public:
    AirframeType(const QString& name, const QString& imageResource, QObject* parent);

    QString name() const { return _name; }
    QString imageResource() const { return _imageResource; }
    QVariantList airframes() const { return _airframes; }

    void addAirframe(const QString& name, int autostartId);

private:
    const QString _name;
    const QString _imageResource;
    QVariantList _airframes;
};
