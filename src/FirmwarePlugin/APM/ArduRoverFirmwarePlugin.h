#pragma once

// The ArduPilot plugin of ground rovers and boats (MAV_TYPE 10 and 11): ArduRover's 15 modes, pause
// by Hold, Smart RTL, negative thrust, no altitude change, and the parameter names older Rover
// firmware used.
//
// Threading: GUI thread only.

#include "APMFirmwarePlugin.h"

class ArduRoverFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    ArduRoverFirmwarePlugin();
    ~ArduRoverFirmwarePlugin() override;

    uint32_t firmwareCustomMode(uint32_t modeNumber) const override;
    QString pauseFlightMode() const override;
    QString followFlightMode() const override;
    QString stabilizedFlightMode() const override;
    bool supportsSmartRTL() const override { return true; }
    bool supportsNegativeThrust(Vehicle* vehicle) const override;
    void guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle) override;
    QString offlineEditingParamFile(Vehicle* vehicle) const override;
    const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const override;
    int lastRemapMinorVersion(int majorVersion) const override;
    void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList) override;

private:
    QString _holdName;
    QString _followName;
    QString _manualName;
};
