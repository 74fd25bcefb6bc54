#pragma once

// What the PX4 plugin keeps for one vehicle: whether it has already been warned about a firmware
// older than the plugin supports, and PX4's known answer on MAV_CMD_DO_SET_MISSION_CURRENT.
//
// Threading: GUI thread only.

#include "FirmwarePluginInstanceData.h"

class PX4FirmwarePluginInstanceData : public FirmwarePluginInstanceData
{
    Q_OBJECT

public:
    explicit PX4FirmwarePluginInstanceData(QObject* parent = nullptr);

    CommandSupportedResult commandSupport(int command) const override;

    bool versionNotified = false;
};
