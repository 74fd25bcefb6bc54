#pragma once

// What the links need of the multi-vehicle manager, which lives in a higher area: how many
// vehicles are live, whether one is the active vehicle, and a signal when one has been removed. The manager derives
// from this class and installs itself; a test installs a fake. Without a source no vehicle is live.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class VehicleCountSource : public QObject
{
    Q_OBJECT

public:
    explicit VehicleCountSource(QObject* parent = nullptr);
    // Removes itself when it is the installed source.
    ~VehicleCountSource() override;

    virtual int vehicleCount() const = 0;
    // The log replay refuses to start while a vehicle is active. Until the manager says otherwise,
    // any live vehicle counts as active.
    virtual bool hasActiveVehicle() const { return vehicleCount() > 0; }

    // Null removes the source. The caller keeps ownership.
    static void install(VehicleCountSource* source);
    static VehicleCountSource* installed();
    // 0 without a source.
    static int liveVehicleCount();
    // False without a source.
    static bool activeVehicleExists();

signals:
    // Emitted after a vehicle has left the list (vehicleCount() already counts without it). Named
    // apart from the manager's own vehicleRemoved(Vehicle*), which the links cannot know.
    void liveVehicleRemoved();
};
