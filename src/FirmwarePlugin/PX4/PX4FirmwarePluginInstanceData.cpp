#include "PX4FirmwarePluginInstanceData.h"

namespace {

constexpr int commandDoSetMissionCurrent = 224; // MAV_CMD_DO_SET_MISSION_CURRENT

} // namespace

PX4FirmwarePluginInstanceData::PX4FirmwarePluginInstanceData(QObject* parent)
    : FirmwarePluginInstanceData(parent)
{
}

FirmwarePluginInstanceData::CommandSupportedResult PX4FirmwarePluginInstanceData::commandSupport(int command) const
{
    // PX4 sets the current mission item with MISSION_SET_CURRENT instead.
    return command == commandDoSetMissionCurrent ? CommandUnsupported : CommandSupportUnknown;
}
