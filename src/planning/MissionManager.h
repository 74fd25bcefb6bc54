#pragma once

// The mission (plan type 0) transfer of one vehicle. Beyond the protocol it follows the vehicle's
// current mission item and the last one flown in mission mode, builds and uploads a resume mission
// that restarts an interrupted mission at an item with the camera, gimbal and speed settings in
// force there, and writes the single guided-mode item ArduPilot flies to.
//
// Threading: GUI thread only.

#include "PlanManager.h"

class QGeoCoordinate;

class MissionManager : public PlanManager, public VehicleGuidedItemWriter
{
    Q_OBJECT

public:
    explicit MissionManager(PlanManagerVehicle& vehicle, QObject* parent = nullptr);
    // Keeps the interface (a vehicle's own manager).
    MissionManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent = nullptr);

    // Builds the resume mission for the index of the downloaded mission and starts its write; the
    // outcome is resumeMissionReady or resumeMissionUploadFail, with the ordinary sendComplete.
    void generateResumeMission(int resumeIndex);
    // MISSION_ITEM with current 2 (3: altitude change only) to the vehicle's default component.
    void writeArduPilotGuidedMissionItem(const QGeoCoordinate& coordinate, bool altChangeOnly);

    // ArduPilot's go-to (VehiclePlanTransfer.h).
    void writeGuidedItem(const QGeoCoordinate& coordinate, bool altChangeOnly) override
    {
        writeArduPilotGuidedMissionItem(coordinate, altChangeOnly);
    }

    // Commands kept from before the resume point.
    static const QList<int>& resumeIncludedCommands();

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t& message);

private:
    void _setUp();
    void _handleCurrentIndex(int index);
    int _resumePoint(int resumeIndex) const;
    // The copies of the resume list, renumbered and marked; the caller owns them.
    QList<MissionItem*> _buildResumeList(int resumeIndex, bool addHome) const;

    int _cachedLastCurrentIndex = -1;
};
