/*
 * Default per-vehicle data that claims no prior knowledge: whatever the command, commandSupport
 * answers CommandSupportUnknown unless a subclass overrides it.
 */
#include "FirmwarePluginInstanceData.h"

FirmwarePluginInstanceData::FirmwarePluginInstanceData(QObject* parent)
    : QObject(parent)
{
}

FirmwarePluginInstanceData::~FirmwarePluginInstanceData() = default;

FirmwarePluginInstanceData::CommandSupportedResult FirmwarePluginInstanceData::commandSupport(int) const
{
    return CommandSupportUnknown;
}
