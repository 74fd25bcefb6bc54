#pragma once

// The ArduPilot plugin of remotely operated submarines (MAV_TYPE 12): ArduSub's 11 modes, its fixed
// stream rates, its own telemetry values (APMSubmarineFactGroup, one for each vehicle, kept in the
// vehicle's instance data and shown as "apmSubInfo"), the underwater labels of the vehicle's own
// values, the old RC output parameter names, and its own toolbar, images and joystick defaults.
//
// Threading: GUI thread only.

#include "APMFirmwarePlugin.h"

class APMSubmarineFactGroup;

class ArduSubFirmwarePlugin : public APMFirmwarePlugin
{
    Q_OBJECT

public:
    ArduSubFirmwarePlugin();
    ~ArduSubFirmwarePlugin() override;

    bool hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const override;
    uint32_t firmwareCustomMode(uint32_t modeNumber) const override;
    QString pauseFlightMode() const override;
    QString motorDetectionFlightMode() const override;
    QString stabilizedFlightMode() const override;
    bool filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message) override;
    void adjustVehicleFactMetaData(int vehicleType, FactMetaData* metaData) const override;
    // Null: each submarine's group is its own and joins the vehicle in initTelemetryStreams.
    QMap<QString, FactGroup*>* firmwareFactGroups() override { return nullptr; }
    void initTelemetryStreams(Vehicle* vehicle) override;
    int defaultJoystickTxMode() const override { return 3; }
    bool supportsThrottleModeCenterZero() const override { return false; }
    bool supportsRadio() const override { return false; }
    bool supportsJSButton() const override { return true; }
    bool supportsMotorInterference() const override { return false; }
    QString brandImageIndoor(Vehicle* vehicle) const override;
    QString brandImageOutdoor(Vehicle* vehicle) const override;
    QString vehicleImageOpaque(Vehicle* vehicle) const override;
    QString vehicleImageOutline(Vehicle* vehicle) const override;
    const QVariantList& toolIndicators(Vehicle* vehicle) override;
    const QVariantList& modeIndicators(Vehicle* vehicle) override;
    const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const override;
    int lastRemapMinorVersion(int majorVersion) const override;
    void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList) override;

    // The vehicle's submarine values; null before its streams were asked for.
    static APMSubmarineFactGroup* submarineFactGroup(Vehicle* vehicle);

    static constexpr const char* factGroupName = "apmSubInfo";

private:
    void _handleSubmarineTelemetry(Vehicle* vehicle, const mavlink_message_t& message);

    QString _motorDetectionName;
    QString _stabilizeName;
    QString _posHoldName;
    QMap<QString, QString> _factRenames;
    QVariantList _subToolIndicators;
    QVariantList _subModeIndicators;
};
