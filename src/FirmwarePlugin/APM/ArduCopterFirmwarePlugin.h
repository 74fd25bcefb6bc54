/*
 * Overrides virtual methods of APMFirmwarePlugin so that generic code gets the multirotor answer:
 * which custom mode a shared mode number stands for, and which mode name serves an action such as
 * pausing, landing or following. The plugin's own fields are mode names only. Nothing about a
 * single vehicle is stored here, so methods whose answer can depend on one take it as an argument.
 */
#pragma once

// The ArduPilot plugin of multirotors and helicopters (MAV_TYPE 2, 3, 4, 13, 14, 15): ArduCopter's
// 26 flight modes, its pause (Brake), land, follow and Smart RTL, the coaxial and X frame answers,
// and the parameter names older Copter firmware used.
//
// Threading: GUI thread only.

#include "APMFirmwarePlugin.h"

class ArduCopterFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    ArduCopterFirmwarePlugin();
    ~ArduCopterFirmwarePlugin() override;

    uint32_t firmwareCustomMode(uint32_t modeNumber) const override;
    QString pauseFlightMode() const override;
    QString landFlightMode() const override;
    QString takeoffFlightModeName() const override;
    QString stabilizedFlightMode() const override;
    QString takeControlFlightMode() const override;
    QString followFlightMode() const override;
    bool supportsSmartRTL() const override { return true; }
    void guidedModeLand(Vehicle* vehicle) override;
    bool coaxialMotors(Vehicle* vehicle) const override;
    bool xConfigMotors(Vehicle* vehicle) const override;
    QString offlineEditingParamFile(Vehicle* vehicle) const override;
    QString autoDisarmParameter(Vehicle* vehicle) const override;
    // Returned by reference, so the table must outlive the call. lastRemapMinorVersion belongs
    // with it: the two have to agree on which versions have entries.
    const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const override;
    int lastRemapMinorVersion(int majorVersion) const override;
    // The list comes by value, so an implementation can change its own copy without touching the
    // caller's.
    void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList) override;

private:
    QString _stabilizeName;
    QString _acroName;
    QString _altHoldName;
    QString _autoName;
    QString _guidedName;
    QString _loiterName;
    QString _rtlName;
    QString _circleName;
    QString _landName;
    QString _driftName;
    QString _sportName;
    QString _flipName;
    QString _autotuneName;
    QString _posHoldName;
    QString _brakeName;
    QString _throwName;
    QString _avoidAdsbName;
    QString _guidedNoGpsName;
    QString _smartRtlName;
    QString _flowHoldName;
    QString _followName;
    QString _zigZagName;
    QString _systemIdName;
    QString _autoRotateName;
    QString _autoRtlName;
    QString _turtleName;
};
