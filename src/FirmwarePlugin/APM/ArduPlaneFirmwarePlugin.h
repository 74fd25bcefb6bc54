#pragma once

// The ArduPilot plugin of fixed-wing aircraft and QuadPlanes (MAV_TYPE 1 and 19 to 25): ArduPlane's
// 26 flight modes (RTL serves as Smart RTL), pause by Loiter, and the parameter names older Plane
// firmware used.
//
// Threading: GUI thread only.

#include "APMFirmwarePlugin.h"

class ArduPlaneFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    ArduPlaneFirmwarePlugin();
    ~ArduPlaneFirmwarePlugin() override;

    uint32_t firmwareCustomMode(uint32_t modeNumber) const override;
    QString pauseFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString offlineEditingParamFile(Vehicle* vehicle) const override;
    QString autoDisarmParameter(Vehicle* vehicle) const override;
    const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const override;
    int lastRemapMinorVersion(int majorVersion) const override;
    void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList) override;

private:
    QString _loiterName;
    QString _stabilizeName;
};
