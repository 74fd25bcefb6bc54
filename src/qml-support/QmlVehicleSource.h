#pragma once

// What the view support objects (value grid cells, position editor) need of the vehicles: the
// active vehicle and the offline-editing vehicle as fact group trees, the offline-editing
// vehicle's MAVLink type and the active vehicle's position. They sit below the vehicle, so the
// vehicle side derives from this, installs one object for the process and keeps it alive while
// it is installed. Without one there are no vehicles, and the offline-editing type is the
// setting the offline-editing vehicle follows.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class FactGroup;

class QmlVehicleSource : public QObject
{
    Q_OBJECT

public:
    explicit QmlVehicleSource(QObject* parent = nullptr);
    ~QmlVehicleSource() override;

    // Null when none is installed. Installing replaces the previous source; an installed source
    // uninstalls itself when it is destroyed.
    static QmlVehicleSource* installed();
    static void install(QmlVehicleSource* source);

    // Null when no vehicle is active.
    virtual FactGroup* activeVehicle() const = 0;
    virtual FactGroup* offlineEditingVehicle() const = 0;
    virtual int offlineEditingVehicleType() const = 0;
    // Invalid when no vehicle is active.
    virtual QGeoCoordinate activeVehicleCoordinate() const = 0;

    // The installed source's active vehicle, else its offline-editing vehicle; null without one.
    static FactGroup* currentVehicle();
    // The offline-editing vehicle's type from the installed source, else from the setting.
    static int currentOfflineEditingVehicleType();

signals:
    void activeVehicleChanged(FactGroup* activeVehicle);
    void offlineEditingVehicleTypeChanged();
};
