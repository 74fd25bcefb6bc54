/*
 * Gives the rest of the program one interface through which it can drive PX4 vehicles without
 * knowing their conventions. Nearly every method takes the vehicle it acts on as an argument,
 * because the factory hands out the same object for all of them. Flight modes cross this interface
 * as names: setFlightMode() turns a name into the MAVLink mode numbers and flightMode() turns the
 * numbers back into a name. The private helpers supply the mode names and the parameter values
 * that the public overrides need.
 */
#pragma once

// The firmware plugin of PX4 vehicles (MAV_AUTOPILOT_PX4), one object for every PX4 vehicle
// whatever its type: PX4's eighteen flight modes and their custom-mode packing, guided actions as
// MAVLink commands, the parameters behind speed limits, gripper, auto-disarm and flight time, PX4's
// parameter metadata, mission commands and toolbar pages, and the warning about firmware older than
// 1.4.1. Per-vehicle state lives in PX4FirmwarePluginInstanceData.
//
// Commands leave through FirmwareCommandSender (see there).
//
// Threading: GUI thread only. setGuidedMode, guidedModeRTL, guidedModeLand and startMission wait
// for the vehicle with events processed (FirmwarePlugin::setFlightModeAndWait).

#include "FirmwarePlugin.h"

// Anything stored in a member here is shared by all PX4 vehicles, so a fact about one vehicle
// belongs in its instance data instead.
class PX4FirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    PX4FirmwarePlugin();
    ~PX4FirmwarePlugin() override;

    AutoPilotPlugin* createAutoPilotPlugin(Vehicle* vehicle) override;
    void prepareVehicle(Vehicle* vehicle) override;

    bool hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const override;
    QStringList flightModes(Vehicle* vehicle) const override;
    QString flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const override;
    // The numbers come back through baseMode and customMode, and the bool result tells the caller
    // whether they can be used.
    bool setFlightMode(
        Vehicle* vehicle, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const override;

    // These role names are plain strings in the same name space as flightMode() and
    // setFlightMode(), so a name changed in one place must change in all of them or comparisons
    // stop matching.
    QString pauseFlightMode() const override;
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString landFlightMode() const override;
    QString takeoffFlightModeName() const override;
    QString stabilizedFlightMode() const override;
    QString takeControlFlightMode() const override;
    QString gotoFlightMode() const override;
    QString followFlightMode() const override;
    bool isGuidedMode(Vehicle* vehicle) const override;

    // Because events are processed during the wait, other slots can run before this returns, so
    // callers must not assume that vehicle state is unchanged afterwards.
    void setGuidedMode(Vehicle* vehicle, bool guidedMode) override;
    void pauseVehicle(Vehicle* vehicle) override;
    void guidedModeRTL(Vehicle* vehicle, bool smartRTL) override;
    void guidedModeLand(Vehicle* vehicle) override;
    void guidedModeTakeoff(Vehicle* vehicle, double takeoffAltRel) override;
    void guidedModeChangeHeading(Vehicle* vehicle, const QGeoCoordinate& headingCoord) override;
    void startMission(Vehicle* vehicle) override;
    void guidedModeGotoLocation(Vehicle* vehicle, const QGeoCoordinate& gotoCoord) override;
    // The bool parameter hides the method pauseVehicle() inside the body, so a call to that method
    // there has to be qualified, for instance with this->.
    void guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle) override;
    void guidedModeChangeGroundSpeedMetersSecond(Vehicle* vehicle, double groundspeed) override;
    void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle* vehicle, double airspeedEquiv) override;

    double maximumHorizontalSpeedMultirotor(Vehicle* vehicle) const override;
    double maximumEquivalentAirspeed(Vehicle* vehicle) const override;
    double minimumEquivalentAirspeed(Vehicle* vehicle) const override;
    bool multiRotorSpeedLimitsAvailable(Vehicle* vehicle) const override;
    bool fixedWingAirSpeedLimitsAvailable(Vehicle* vehicle) const override;
    bool hasGripper(Vehicle* vehicle) const override;
    bool supportsNegativeThrust(Vehicle* vehicle) const override;
    QString autoDisarmParameter(Vehicle* vehicle) const override;
    QString totalFlightTimeText(Vehicle* vehicle) const override;

    bool filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message) override;
    // High latency messages carry the custom mode in 16 bits, so the value has to be widened
    // before flightMode() can take it.
    uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const override;

    void parameterMetaDataVersion(const QString& metaDataFile, int& majorVersion, int& minorVersion) const override;
    QString _internalParameterMetaDataFile(Vehicle* vehicle) const override;
    // The returned object is the handle that getMetaDataForFact() expects back as
    // parameterMetaData.
    QObject* loadParameterMetaData(const QString& metaDataFile) override;
    FactMetaData* getMetaDataForFact(
        QObject* parameterMetaData, const QString& name, FactMetaData::ValueType type, int vehicleType) override;
    QList<int> supportedMissionCommands(KVXMAVLink::VehicleClass_t vehicleClass) const override;
    QString missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const override;
    QString offlineEditingParamFile(Vehicle* vehicle) const override;

    QString brandImageIndoor(Vehicle* vehicle) const override;
    QString brandImageOutdoor(Vehicle* vehicle) const override;
    QVariant mainStatusIndicatorContentItem(Vehicle* vehicle) const override;
    const QVariantList& toolIndicators(Vehicle* vehicle) override;

    void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList) override;

    QString _getLatestVersionFileUrl(Vehicle* vehicle) const override;
    QString _firmwareVersionPattern() const override;

    // The oldest firmware the plugin supports without a warning.
    static constexpr int supportedMajorVersion = 1;
    // The three numbers form one version: 1.5.0 is newer than 1.4.1 although its patch number is
    // lower.
    static constexpr int supportedMinorVersion = 4;
    static constexpr int supportedPatchVersion = 1;

private:
    // The plugin's own name of a role, unless the name map renames its custom mode.
    QString _modeName(uint32_t customMode, const QString& ownName) const;
    FlightModeList _modeTable() const;
    // A bare double cannot say that the parameter is missing; _parameterExists() answers that
    // question.
    double _parameterValue(Vehicle* vehicle, const QString& name) const;
    bool _parameterExists(Vehicle* vehicle, const QString& name) const;
    // The flag that keeps the warning from repeating is versionNotified in the vehicle's instance
    // data, since a flag here would silence it for other vehicles too.
    void _checkFirmwareVersion(Vehicle* vehicle, const mavlink_message_t& message);
    void _takeoffResult(Vehicle* vehicle, int result, int failureCode);

    QString _manualFlightMode;
    QString _acroFlightMode;
    QString _stabilizedFlightMode;
    QString _rattitudeFlightMode;
    QString _altCtlFlightMode;
    QString _posCtlFlightMode;
    QString _offboardFlightMode;
    QString _readyFlightMode;
    QString _takeoffFlightMode;
    QString _holdFlightMode;
    QString _missionFlightMode;
    QString _rtlFlightMode;
    QString _landingFlightMode;
    QString _preclandFlightMode;
    QString _rtgsFlightMode;
    QString _followMeFlightMode;
    QString _simpleFlightMode;
    QString _orbitFlightMode;

    // A member rather than a local list, because toolIndicators() returns a reference and needs
    // storage that outlives the call.
    QVariantList _px4ToolIndicatorList;
};
