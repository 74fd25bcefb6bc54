/*
 * Keeps one vehicle's telemetry silence clocks running and vouches in advance for a single
 * command.
 */
#include "APMFirmwarePluginInstanceData.h"

namespace {

constexpr int commandDoSetMissionCurrent = 224; // MAV_CMD_DO_SET_MISSION_CURRENT

} // namespace

APMFirmwarePluginInstanceData::APMFirmwarePluginInstanceData(QObject* parent)
    : FirmwarePluginInstanceData(parent)
{
    // QElapsedTimer has no defined elapsed() until started.
    restartTelemetryClocks();
}

APMFirmwarePluginInstanceData::~APMFirmwarePluginInstanceData() = default;

FirmwarePluginInstanceData::CommandSupportedResult APMFirmwarePluginInstanceData::commandSupport(int command) const
{
    return command == commandDoSetMissionCurrent ? CommandSupported : CommandSupportUnknown;
}

// Leaves streamReRequests alone, so the limit of three still counts across restarts.
void APMFirmwarePluginInstanceData::restartTelemetryClocks()
{
    batteryStatusSeen.start();
    homePositionSeen.start();
    batteryStatusHeard = false;
    homePositionHeard = false;
}
