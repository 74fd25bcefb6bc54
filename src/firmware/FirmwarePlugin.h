#pragma once

// The one place where behaviour differs by autopilot firmware. This class is also the complete
// plugin of a vehicle whose firmware no factory serves (MAV_AUTOPILOT_GENERIC and the rest); the
// PX4 and ArduPilot plugins derive from it.
//
// One plugin object serves every vehicle of its kind at the same time, so each operation takes the
// vehicle it acts for and nothing that belongs to one vehicle is kept here: per-vehicle state lives
// in the vehicle's FirmwarePluginInstanceData. In particular the plugin's own flight-mode table is
// fixed once its constructor has merged it; modes a vehicle reports go to that vehicle's instance
// data (refreshAvailableFlightModes with the vehicle), so two vehicles sharing a plugin never see
// each other's modes. That is also why flightMode and setFlightMode take the vehicle.
//
// Where the base behaviour needs the vehicle it goes through the FirmwarePluginVehicle that vehicle
// attached (see there for the direction of the dependency); for a vehicle that attached none it does
// what it would without a vehicle.
//
// Threading: GUI thread only. setFlightModeAndWait and armVehicleAndWait process pending events
// (not user input) while they wait, so anything may happen meanwhile, including the removal of the
// vehicle they wait for: they watch it and give up when it goes.

#include "FactMetaData.h"
#include "FlightModeEntry.h"
#include "FollowMe.h"
#include "GroundStationServices.h"
#include "KVXMAVLink.h"
#include "mavlink_types.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class AutoPilotPlugin;
class Autotune;
class FactGroup;
class FirmwarePluginInstanceData;
class FirmwarePluginVehicle;
class KVXCameraManager;
class LinkInterface;
class MavlinkCameraControl;
class QGeoCoordinate;
class Vehicle;

class FirmwarePlugin : public QObject
{
    Q_OBJECT

public:
    // A request may combine bits; it is granted only when every bit is supported.
    enum FirmwareCapabilities {
        SetFlightModeCapability = 1 << 0,
        PauseVehicleCapability = 1 << 1,
        GuidedModeCapability = 1 << 2,
        OrbitModeCapability = 1 << 3,
        TakeoffVehicleCapability = 1 << 4,
        ROIModeCapability = 1 << 5,
        ChangeHeadingCapability = 1 << 6,
    };
    Q_ENUM(FirmwareCapabilities)

    // Firmware major version -> (minor version -> (parameter name -> parameter name)).
    using remapParamNameMap_t = QMap<QString, QString>;
    using remapParamNameMinorVersionRemapMap_t = QMap<int, remapParamNameMap_t>;
    using remapParamNameMajorVersionMap_t = QMap<int, remapParamNameMinorVersionRemapMap_t>;

    explicit FirmwarePlugin(QObject* parent = nullptr);
    ~FirmwarePlugin() override;

    // Refusal text of guided-mode operations a firmware does not support; built at start-up.
    static QString guidedModeNotSupportedText();

    // A vehicle's side of the base behaviour, attached while this plugin serves the vehicle (before
    // prepareVehicle) and detached when the vehicle changes plugin or goes; side outlives it.
    void attachVehicle(Vehicle* vehicle, FirmwarePluginVehicle& side);
    void detachVehicle(Vehicle* vehicle);

    // What the plugin reads of the ground station where no vehicle is asked about (the plan-view
    // settings of supportedMissionCommands): given by the factory that makes it, empty until then.
    const GroundStationServices& services() const { return _services; }
    void setServices(const GroundStationServices& services) { _services = services; }

    // Objects made for a vehicle; the caller owns them.
    virtual AutoPilotPlugin* createAutoPilotPlugin(Vehicle* vehicle);
    // The base hands the vehicle a plain FirmwarePluginInstanceData; plugins hand their own.
    virtual void prepareVehicle(Vehicle* vehicle);

    virtual bool hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const;
    virtual QStringList flightModes(Vehicle* vehicle) const;
    virtual QString flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const;
    virtual bool setFlightMode(
        Vehicle* vehicle, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const;
    virtual bool useSetModeCommand() const { return false; }

    virtual QString pauseFlightMode() const { return QString(); }
    virtual QString missionFlightMode() const { return QString(); }
    virtual QString rtlFlightMode() const { return QString(); }
    virtual QString smartRTLFlightMode() const { return QString(); }
    virtual bool supportsSmartRTL() const { return false; }
    virtual QString landFlightMode() const { return QString(); }
    virtual QString takeoffFlightModeName() const { return QString(); }
    virtual QString motorDetectionFlightMode() const { return QString(); }
    virtual QString stabilizedFlightMode() const { return QString(); }
    virtual QString takeControlFlightMode() const { return QString(); }
    virtual bool isGuidedMode(Vehicle* vehicle) const;
    virtual QString gotoFlightMode() const { return QString(); }
    virtual QString followFlightMode() const { return QString(); }

    // Guided actions; the base only says they are not supported.
    virtual void setGuidedMode(Vehicle* vehicle, bool guidedMode);
    virtual void pauseVehicle(Vehicle* vehicle);
    virtual void guidedModeRTL(Vehicle* vehicle, bool smartRTL);
    virtual void guidedModeLand(Vehicle* vehicle);
    // Metres above the vehicle's current altitude.
    virtual void guidedModeTakeoff(Vehicle* vehicle, double takeoffAltRel);
    virtual void guidedModeChangeHeading(Vehicle* vehicle, const QGeoCoordinate& headingCoord);

    virtual double minimumTakeoffAltitudeMeters(Vehicle* vehicle) const;
    virtual double maximumHorizontalSpeedMultirotor(Vehicle* vehicle) const;
    virtual double maximumEquivalentAirspeed(Vehicle* vehicle) const;
    virtual double minimumEquivalentAirspeed(Vehicle* vehicle) const;
    virtual bool hasGripper(Vehicle* vehicle) const;
    virtual bool multiRotorSpeedLimitsAvailable(Vehicle* vehicle) const;
    virtual bool fixedWingAirSpeedLimitsAvailable(Vehicle* vehicle) const;

    virtual void startMission(Vehicle* vehicle);
    virtual void guidedModeGotoLocation(Vehicle* vehicle, const QGeoCoordinate& gotoCoord);
    virtual void guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle);
    virtual void guidedModeChangeGroundSpeedMetersSecond(Vehicle* vehicle, double groundspeed);
    virtual void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle* vehicle, double airspeedEquiv);

    virtual int defaultJoystickTxMode() const { return 2; }
    virtual bool supportsThrottleModeCenterZero() const { return true; }
    virtual bool supportsNegativeThrust(Vehicle* vehicle) const;
    virtual bool supportsRadio() const { return true; }
    virtual bool supportsJSButton() const { return false; }
    virtual bool supportsMotorInterference() const { return true; }

    // Every message of the vehicle's system, before anything else sees it; may rewrite it in place;
    // false drops it.
    virtual bool filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message);
    // Every message the vehicle sends, before it is serialised.
    virtual void adjustOutgoingMessage(Vehicle* vehicle, LinkInterface* link, mavlink_message_t* message);

    // True: the mission stores the home position as item 0.
    virtual bool missionHasHomeItem() const { return false; }

    virtual void parameterMetaDataVersion(const QString& metaDataFile, int& majorVersion, int& minorVersion) const;
    virtual QString _internalParameterMetaDataFile(Vehicle* vehicle) const;
    // The caller owns the result.
    virtual QObject* loadParameterMetaData(const QString& metaDataFile);
    // Owned by the metadata object.
    virtual FactMetaData* getMetaDataForFact(
        QObject* parameterMetaData, const QString& name, FactMetaData::ValueType type, int vehicleType);
    // Empty: no restriction.
    virtual QList<int> supportedMissionCommands(KVXMAVLink::VehicleClass_t vehicleClass) const;
    virtual QString missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const;
    virtual const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const;
    virtual int lastRemapMinorVersion(int majorVersion) const;

    virtual bool coaxialMotors(Vehicle* vehicle) const;
    virtual bool xConfigMotors(Vehicle* vehicle) const;
    virtual QString offlineEditingParamFile(Vehicle* vehicle) const;

    virtual QString brandImageIndoor(Vehicle* vehicle) const;
    virtual QString brandImageOutdoor(Vehicle* vehicle) const;
    virtual QString vehicleImageOpaque(Vehicle* vehicle) const;
    virtual QString vehicleImageOutline(Vehicle* vehicle) const;
    virtual QVariant mainStatusIndicatorContentItem(Vehicle* vehicle) const;
    // The same list object on every call, built on first use.
    virtual const QVariantList& toolIndicators(Vehicle* vehicle);
    virtual const QVariantList& modeIndicators(Vehicle* vehicle);

    virtual KVXCameraManager* createCameraManager(Vehicle* vehicle);
    virtual MavlinkCameraControl* createCameraControl(
        const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent = nullptr);
    // Name -> group; null for none.
    virtual QMap<QString, FactGroup*>* firmwareFactGroups() { return nullptr; }
    virtual void batteryConsumptionData(Vehicle* vehicle, int& mAhBattery, double& hoverAmps, double& cruiseAmps) const;
    virtual QString autoDisarmParameter(Vehicle* vehicle) const;
    virtual bool hasGimbal(Vehicle* vehicle, bool& rollSupported, bool& pitchSupported, bool& yawSupported) const;
    // The 16-bit custom mode of HIGH_LATENCY messages.
    virtual uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const;
    virtual void checkLatestStableFirmware(Vehicle* vehicle);
    virtual void adjustVehicleFactMetaData(int vehicleType, FactMetaData* metaData) const;
    virtual void sendGCSMotionReport(
        Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities);
    virtual QString totalFlightTimeText(Vehicle* vehicle) const;
    virtual Autotune* createAutotune(Vehicle* vehicle);
    // Null vehicle: the plugin's own table (its constructor). With a vehicle: the modes that vehicle
    // reported, kept in its instance data only.
    virtual void refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList);

    virtual QString _getLatestVersionFileUrl(Vehicle* vehicle) const;
    virtual void _versionFileDownloadFinished(const QString& remoteFile, const QString& localFile, Vehicle* vehicle);
    virtual QString _firmwareVersionPattern() const;
    virtual uint32_t firmwareCustomMode(uint32_t modeNumber) const { return modeNumber; }

    // Installs the plugin's custom-mode names (shared, not copied).
    void setModeNameMap(const FlightModeCustomModeMap& modeNames);
    // Null vehicle: rebuilds the plugin's own table; otherwise the vehicle's. Entries whose custom
    // mode already has a name take that name (also in the caller's list).
    void mergeAvailableFlightModes(Vehicle* vehicle, FlightModeList& modeList);
    // The vehicle's own modes once it reported any, else the plugin's table.
    const FlightModeList& availableFlightModes(Vehicle* vehicle) const;
    const FlightModeCustomModeMap& customModeNames(Vehicle* vehicle) const;

    // Blocking waits (up to about 3.9 s and 1.5 s) that process pending events other than user
    // input; false when the vehicle did not follow in time or went away meanwhile.
    bool setFlightModeAndWait(Vehicle* vehicle, const QString& flightMode);
    bool armVehicleAndWait(Vehicle* vehicle);

    // 1 when the vehicle's firmware is newer, 0 equal, -1 older; -1 with a warning for a text that is
    // not "major.minor.patch".
    int versionCompare(Vehicle* vehicle, const QString& compare) const;
    int versionCompare(Vehicle* vehicle, int major, int minor, int patch) const;

    static constexpr int setFlightModeAttempts = 3;
    static constexpr int setFlightModeChecks = 13;
    static constexpr int armChecks = 15;
    static constexpr int waitStepMsecs = 100;
    // The pause between two checks of those waits (tests lengthen it).
    void setWaitStepMsecs(int msecs) { _waitStepMsecs = msecs; }

signals:
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();

protected:
    FlightModeList _availableFlightModes;
    FlightModeCustomModeMap _customModeNames;

private:
    // Sleeps one wait step with events processed; false when the vehicle went away meanwhile.
    static bool _waitStep(QObject* vehicleGuard, int stepMsecs);
    // Null for a vehicle that attached none.
    FirmwarePluginVehicle* _vehicleSide(Vehicle* vehicle) const;

    QHash<const Vehicle*, FirmwarePluginVehicle*> _vehicleSides; // not owned
    GroundStationServices _services;
    int _waitStepMsecs = waitStepMsecs;

    QVariantList _toolIndicatorList;
    QVariantList _modeIndicatorList;
};
