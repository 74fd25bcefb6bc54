#pragma once

// What the vehicle area uses of the plan managers, which live above it (src/planning) and attach to
// each vehicle as services (Vehicle::service): the bring-up reads the mission, the geofence and the
// rally points through VehiclePlanReader, and the firmware plugins fly ArduPilot's go-to through
// VehicleGuidedItemWriter. The managers implement them; find one with planReader / guidedItemWriter.
// Vehicle::sendPlan uploads a plan file through the planning area's VehiclePlanFileUploader.
//
// Threading: GUI thread only.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QGeoCoordinate;
class Vehicle;

class VehiclePlanReader
{
public:
    virtual ~VehiclePlanReader() = default;

    // Whether this vehicle can carry the plan at all (the mission always can).
    virtual bool planSupported() const = 0;
    // Starts a read, whose end (failed or not) arrives once through connectPlanLoaded; false when no
    // read starts (another transfer of the plan is running).
    virtual bool loadPlanFromVehicle() = 0;
    // Progress of a read as a fraction from 0 to 1.
    virtual QMetaObject::Connection connectPlanProgress(QObject* context, std::function<void(double)> handler) = 0;
    virtual QMetaObject::Connection connectPlanLoaded(QObject* context, std::function<void()> handler) = 0;
};

class VehicleGuidedItemWriter
{
public:
    virtual ~VehicleGuidedItemWriter() = default;

    // The single guided-mode item (ArduPilot's go-to); altChangeOnly changes the altitude only.
    virtual void writeGuidedItem(const QGeoCoordinate& coordinate, bool altChangeOnly) = 0;
};

class VehiclePlanFileUploader
{
public:
    virtual ~VehiclePlanFileUploader() = default;

    // Loads the plan file and uploads it to the vehicle; problems are shown to the operator.
    virtual void uploadPlanFile(const QString& planFile) = 0;
};

namespace VehiclePlanTransfer {

// Service keys of the three plan managers (their class names).
inline const QByteArray missionManagerKey = QByteArrayLiteral("MissionManager");
inline const QByteArray geoFenceManagerKey = QByteArrayLiteral("GeoFenceManager");
inline const QByteArray rallyPointManagerKey = QByteArrayLiteral("RallyPointManager");
inline const QByteArray planFileUploaderKey = QByteArrayLiteral("VehiclePlanFileSender");

// The vehicle's reader of the plan type (0 mission, 1 geofence, 2 rally points), or null.
VehiclePlanReader* planReader(const Vehicle& vehicle, int planType);
VehicleGuidedItemWriter* guidedItemWriter(const Vehicle& vehicle);
VehiclePlanFileUploader* planFileUploader(const Vehicle& vehicle);

} // namespace VehiclePlanTransfer
