#pragma once

// One MAVLink system as the ground station sees it: a live vehicle made by the multi-vehicle
// manager from the first HEARTBEAT of its system, or the one offline-editing vehicle used for
// planning without a connection. It is the QObject parent of its per-vehicle objects (link
// bookkeeping, parameters, the firmware plugin's per-vehicle data, the setup plug-in, the camera
// manager, the small telemetry services) and is itself its own telemetry fact group ("vehicle").
//
// Incoming messages go through its message dispatch (VehicleMessageDispatch), where its own
// telemetry and service handlers and those of its other parts are hooked in by message id;
// commands go through its command queue, message requests and rates through
// VehicleMessageRequests.
//
// Threading: GUI thread only. transmitOnLink and sendManualControl may be called from other threads
// (the joystick's): they read the primary link from a snapshot the GUI thread keeps under a mutex,
// count sent messages atomically, queue their change signals to the GUI thread and write through
// the link's thread-safe write; nothing else may.

#include "GroundStationServices.h"
#include "KVXMAVLink.h"
#include "KVXMapCircle.h"
#include "LinkConfiguration.h"
#include "VehicleFactGroup.h"
#include "VehicleServiceFactory.h"
#include "mavlink_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class AutoPilotPlugin;
class EventHandler;
class HealthAndArmingCheckReport;
class ImageProtocolManager;
class QImage;
class InitialConnectStateMachine;
class ComponentInformationManager;
class FTPManager;
class Autotune;
class FirmwarePlugin;
class FirmwarePluginInstanceData;
class VehicleFirmwarePluginInterface;
class KVXCameraManager;
class LinkInterface;
class MultiVehicleManager;
class ParameterManager;
class RemoteIDManager;
class QTimer;
class StatusTextHandler;
class SysStatusSensorInfo;
class TrajectoryPoints;
class QmlObjectListModel;
class VehicleCsvLogWriter;
class VehicleCommandQueue;
struct VehicleCommandRequest;
struct VehicleCommandResult;
class VehicleLinkManager;
class VehicleMessageDispatch;
class VehicleMessageRequests;
class VehicleServiceMessages;
class VehicleSetHomeByTerrain;
class VehicleTelemetryHandlers;
class VehicleMetadataServices;
class VehicleObjectAvoidance;
class MAVLinkLogManager;
class TelemetryServiceVehicle;
class GimbalController;
class VehicleTelemetryServiceInterface;

namespace events::parser {
class ParsedEvent;
}

Q_MOC_INCLUDE("AutoPilotPlugin.h")
Q_MOC_INCLUDE("Autotune.h")
Q_MOC_INCLUDE("KVXCameraManager.h")
Q_MOC_INCLUDE("GimbalController.h")
Q_MOC_INCLUDE("HealthAndArmingCheckReport.h")
Q_MOC_INCLUDE("ParameterManager.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")
Q_MOC_INCLUDE("RemoteIDManager.h")
Q_MOC_INCLUDE("SysStatusSensorInfo.h")
Q_MOC_INCLUDE("TrajectoryPoints.h")
Q_MOC_INCLUDE("VehicleLinkManager.h")
Q_MOC_INCLUDE("VehicleObjectAvoidance.h")
Q_MOC_INCLUDE("MAVLinkLogManager.h")

// How a message request (Vehicle::requestMessage) ended.
enum MessageRequestOutcome {
    OutcomeReceived = 0, // the message arrived; the handler gets it
    OutcomeCommandError = 1, // MAV_CMD_REQUEST_MESSAGE acknowledged with a failing result
    OutcomeCommandNoAck = 2, // no acknowledgement after all tries (or no link to send it on)
    OutcomeMessageTimeout = 3, // accepted, but the message did not follow in time
    OutcomeCommandBusy = 4, // another request to the same component is waiting, or this one was replaced
};

class Vehicle : public VehicleFactGroup
{
    Q_OBJECT

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(bool isOfflineEditingVehicle READ isOfflineEditingVehicle CONSTANT)
    Q_PROPERTY(bool px4Firmware READ px4Firmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool apmFirmware READ apmFirmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool genericFirmware READ genericFirmware CONSTANT)
    Q_PROPERTY(QString firmwareTypeString READ firmwareTypeString NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString vehicleTypeString READ vehicleTypeString NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool airship READ airship NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool fixedWing READ fixedWing NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool multiRotor READ multiRotor NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool vtol READ vtol NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool rover READ rover NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool sub READ sub NOTIFY vehicleTypeChanged)
    Q_PROPERTY(int firmwareMajorVersion READ firmwareMajorVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareMinorVersion READ firmwareMinorVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwarePatchVersion READ firmwarePatchVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareVersionType READ firmwareVersionType NOTIFY firmwareVersionChanged)
    Q_PROPERTY(bool armed READ armed WRITE setArmedShowError NOTIFY armedChanged)
    Q_PROPERTY(QString flightMode READ flightMode WRITE setFlightMode NOTIFY flightModeChanged)
    Q_PROPERTY(QStringList flightModes READ flightModes NOTIFY flightModesChanged)
    Q_PROPERTY(QVariantList toolIndicators READ toolIndicators NOTIFY toolIndicatorsChanged)
    Q_PROPERTY(QVariantList modeIndicators READ modeIndicators NOTIFY modeIndicatorsChanged)
    Q_PROPERTY(AutoPilotPlugin* autopilotPlugin READ autopilotPlugin CONSTANT)
    Q_PROPERTY(TrajectoryPoints* trajectoryPoints READ trajectoryPoints CONSTANT)
    Q_PROPERTY(QmlObjectListModel* cameraTriggerPoints READ cameraTriggerPoints CONSTANT)
    Q_PROPERTY(QVariantList staticCameraList READ staticCameraList CONSTANT)
    Q_PROPERTY(ParameterManager* parameterManager READ parameterManager CONSTANT)
    Q_PROPERTY(VehicleLinkManager* vehicleLinkManager READ vehicleLinkManager CONSTANT)
    Q_PROPERTY(VehicleObjectAvoidance* objectAvoidance READ objectAvoidance CONSTANT)
    Q_PROPERTY(Autotune* autotune READ autotune CONSTANT)
    Q_PROPERTY(RemoteIDManager* remoteIDManager READ remoteIDManager CONSTANT)
    Q_PROPERTY(MAVLinkLogManager* mavlinkLogManager READ mavlinkLogManager NOTIFY mavlinkLogManagerChanged)
    Q_PROPERTY(KVXCameraManager* cameraManager READ cameraManager NOTIFY cameraManagerChanged)
    Q_PROPERTY(GimbalController* gimbalController READ gimbalController CONSTANT)
    // The actuator configuration (Actuators), once the vehicle published actuator metadata; else null.
    Q_PROPERTY(QObject* actuators READ actuators NOTIFY actuatorsChanged)
    Q_PROPERTY(FactGroup* vehicle READ vehicleFactGroup CONSTANT)
    Q_PROPERTY(HealthAndArmingCheckReport* healthAndArmingCheckReport READ healthAndArmingCheckReport CONSTANT)
    Q_PROPERTY(bool isROIEnabled READ isROIEnabled NOTIFY isROIEnabledChanged)
    Q_PROPERTY(uint flowImageIndex READ flowImageIndex NOTIFY flowImageIndexChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(QString gitHash READ gitHash NOTIFY gitHashChanged)

    // Operations, state bookkeeping and accessors (VehicleOperations.cpp, VehicleState.cpp,
    // VehicleAccessors.cpp).
    Q_PROPERTY(bool guidedMode READ guidedMode WRITE setGuidedMode NOTIFY guidedModeChanged)
    Q_PROPERTY(bool vtolInFwdFlight READ vtolInFwdFlight WRITE setVtolInFwdFlight NOTIFY vtolInFwdFlightChanged)
    Q_PROPERTY(bool flying READ flying NOTIFY flyingChanged)
    Q_PROPERTY(bool joystickEnabled READ joystickEnabled WRITE setJoystickEnabled NOTIFY joystickEnabledChanged)
    Q_PROPERTY(QString prearmError READ prearmError WRITE setPrearmError NOTIFY prearmErrorChanged)
    Q_PROPERTY(int rcRSSI READ rcRSSI NOTIFY rcRSSIChanged)
    Q_PROPERTY(uint messagesReceived READ messagesReceived NOTIFY messagesReceivedChanged)
    Q_PROPERTY(uint messagesSent READ messagesSent NOTIFY messagesSentChanged)
    Q_PROPERTY(uint messagesLost READ messagesLost NOTIFY messagesLostChanged)
    Q_PROPERTY(quint64 mavlinkSentCount READ mavlinkSentCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(quint64 mavlinkReceivedCount READ mavlinkReceivedCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(quint64 mavlinkLossCount READ mavlinkLossCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(double mavlinkLossPercent READ mavlinkLossPercent NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(bool flightModeSetAvailable READ flightModeSetAvailable CONSTANT)
    Q_PROPERTY(bool pauseVehicleSupported READ pauseVehicleSupported CONSTANT)
    Q_PROPERTY(bool guidedModeSupported READ guidedModeSupported CONSTANT)
    Q_PROPERTY(bool orbitModeSupported READ orbitModeSupported CONSTANT)
    Q_PROPERTY(bool takeoffVehicleSupported READ takeoffVehicleSupported CONSTANT)
    Q_PROPERTY(bool roiModeSupported READ roiModeSupported CONSTANT)
    Q_PROPERTY(bool changeHeadingSupported READ changeHeadingSupported CONSTANT)
    Q_PROPERTY(QString missionFlightMode READ missionFlightMode CONSTANT)
    Q_PROPERTY(QString pauseFlightMode READ pauseFlightMode CONSTANT)
    Q_PROPERTY(QString rtlFlightMode READ rtlFlightMode CONSTANT)
    Q_PROPERTY(QString smartRTLFlightMode READ smartRTLFlightMode CONSTANT)
    Q_PROPERTY(QString landFlightMode READ landFlightMode CONSTANT)
    Q_PROPERTY(QString takeControlFlightMode READ takeControlFlightMode CONSTANT)
    Q_PROPERTY(QString followFlightMode READ followFlightMode CONSTANT)
    Q_PROPERTY(QString motorDetectionFlightMode READ motorDetectionFlightMode CONSTANT)
    Q_PROPERTY(QString stabilizedFlightMode READ stabilizedFlightMode CONSTANT)
    Q_PROPERTY(QString gotoFlightMode READ gotoFlightMode CONSTANT)
    Q_PROPERTY(bool supportsSmartRTL READ supportsSmartRTL CONSTANT)
    Q_PROPERTY(bool supportsThrottleModeCenterZero READ supportsThrottleModeCenterZero CONSTANT)
    Q_PROPERTY(bool supportsNegativeThrust READ supportsNegativeThrust CONSTANT)
    Q_PROPERTY(bool supportsRadio READ supportsRadio CONSTANT)
    Q_PROPERTY(bool supportsJSButton READ supportsJSButton CONSTANT)
    Q_PROPERTY(bool supportsMotorInterference READ supportsMotorInterference CONSTANT)
    Q_PROPERTY(bool coaxialMotors READ coaxialMotors CONSTANT)
    Q_PROPERTY(bool xConfigMotors READ xConfigMotors CONSTANT)
    Q_PROPERTY(bool hasGripper READ hasGripper CONSTANT)
    Q_PROPERTY(int motorCount READ motorCount CONSTANT)
    Q_PROPERTY(QString brandImageIndoor READ brandImageIndoor NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString brandImageOutdoor READ brandImageOutdoor NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString vehicleImageOpaque READ vehicleImageOpaque CONSTANT)
    Q_PROPERTY(QString vehicleImageOutline READ vehicleImageOutline CONSTANT)
    Q_PROPERTY(QVariant mainStatusIndicatorContentItem READ mainStatusIndicatorContentItem CONSTANT)
    Q_PROPERTY(QString hobbsMeter READ hobbsMeter NOTIFY hobbsMeterChanged)
    Q_PROPERTY(bool autoDisarm READ autoDisarm NOTIFY autoDisarmChanged)
    Q_PROPERTY(bool supportsTerrainFrame READ supportsTerrainFrame NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString firmwareVersionTypeString READ firmwareVersionTypeString NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareCustomMajorVersion READ firmwareCustomMajorVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(int firmwareCustomMinorVersion READ firmwareCustomMinorVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(int firmwareCustomPatchVersion READ firmwareCustomPatchVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(quint64 vehicleUID READ vehicleUID NOTIFY vehicleUIDChanged)
    Q_PROPERTY(QString vehicleUIDStr READ vehicleUIDStr NOTIFY vehicleUIDChanged)
    Q_PROPERTY(bool soloFirmware READ soloFirmware WRITE setSoloFirmware NOTIFY soloFirmwareChanged)
    Q_PROPERTY(CheckList checkListState READ checkListState WRITE setCheckListState NOTIFY checkListStateChanged)
    Q_PROPERTY(bool haveMRSpeedLimits READ haveMRSpeedLimits NOTIFY haveMRSpeedLimChanged)
    Q_PROPERTY(bool haveFWSpeedLimits READ haveFWSpeedLimits NOTIFY haveFWSpeedLimChanged)
    Q_PROPERTY(bool initialPlanRequestComplete READ initialPlanRequestComplete NOTIFY initialPlanRequestCompleteChanged)
    Q_PROPERTY(bool orbitActive READ orbitActive NOTIFY orbitActiveChanged)
    Q_PROPERTY(KVXMapCircle* orbitMapCircle READ orbitMapCircle CONSTANT)
    Q_PROPERTY(bool messageTypeNone READ messageTypeNone NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeNormal READ messageTypeNormal NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeWarning READ messageTypeWarning NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeError READ messageTypeError NOTIFY messageTypeChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)
    Q_PROPERTY(QString formattedMessages READ formattedMessages NOTIFY formattedMessagesChanged)
    Q_PROPERTY(SysStatusSensorInfo* sysStatusSensorInfo READ sysStatusSensorInfo CONSTANT)
    // Kept by the message handlers (VehicleTelemetryHandlers, VehicleMessageDispatch).
    Q_PROPERTY(int telemetryLRSSI READ telemetryLRSSI NOTIFY telemetryLRSSIChanged)
    Q_PROPERTY(int telemetryRRSSI READ telemetryRRSSI NOTIFY telemetryRRSSIChanged)
    Q_PROPERTY(uint telemetryRXErrors READ telemetryRXErrors NOTIFY telemetryRXErrorsChanged)
    Q_PROPERTY(uint telemetryFixed READ telemetryFixed NOTIFY telemetryFixedChanged)
    Q_PROPERTY(uint telemetryTXBuffer READ telemetryTXBuffer NOTIFY telemetryTXBufferChanged)
    Q_PROPERTY(int telemetryLNoise READ telemetryLNoise NOTIFY telemetryLNoiseChanged)
    Q_PROPERTY(int telemetryRNoise READ telemetryRNoise NOTIFY telemetryRNoiseChanged)
    Q_PROPERTY(bool landing READ landing NOTIFY landingChanged)
    Q_PROPERTY(QGeoCoordinate armedPosition READ armedPosition NOTIFY armedPositionChanged)
    // Position, home and the vehicle's state for the views (VehicleTelemetryHandlers, VehicleState.cpp).
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition NOTIFY homePositionChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY coordinateChanged)
    Q_PROPERTY(int sensorsPresentBits READ sensorsPresentBits NOTIFY sensorsPresentBitsChanged)
    Q_PROPERTY(int sensorsEnabledBits READ sensorsEnabledBits NOTIFY sensorsEnabledBitsChanged)
    Q_PROPERTY(int sensorsHealthBits READ sensorsHealthBits NOTIFY sensorsHealthBitsChanged)
    Q_PROPERTY(int sensorsUnhealthyBits READ sensorsUnhealthyBits NOTIFY sensorsUnhealthyBitsChanged)
    Q_PROPERTY(bool requiresGpsFix READ requiresGpsFix NOTIFY requiresGpsFixChanged)
    Q_PROPERTY(bool allSensorsHealthy READ allSensorsHealthy NOTIFY allSensorsHealthyChanged)
    Q_PROPERTY(bool readyToFlyAvailable READ readyToFlyAvailable NOTIFY readyToFlyAvailableChanged)
    Q_PROPERTY(bool readyToFly READ readyToFly NOTIFY readyToFlyChanged)
    Q_PROPERTY(bool initialConnectComplete READ isInitialConnectComplete NOTIFY initialConnectComplete)
    Q_PROPERTY(bool mavlinkSigning READ mavlinkSigning NOTIFY mavlinkSigningChanged)

public:
    // How a command ended, beside the acknowledgement's result.
    enum MavCmdResultFailureCode_t {
        FailureCodeAckResult = 0, // the outcome is the COMMAND_ACK's result
        FailureCodeNoResponse = 1, // no acknowledgement after all transmissions
        FailureCodeDuplicate = 2, // refused: the same command to the same component is still waiting
        FailureCodeCancelled = 3, // taken out unanswered: removed, or the queue or vehicle went away
    };
    Q_ENUM(MavCmdResultFailureCode_t)

    enum PIDTuningTelemetryMode {
        ModeDisabled = 0,
        ModeRateAndAttitude = 1,
        ModeVelocityAndPosition = 2,
        ModeAltitudeAndAirspeed = 3,
    };
    Q_ENUM(PIDTuningTelemetryMode)

    enum CheckList {
        CheckListNotSetup = 0,
        CheckListPassed = 1,
        CheckListFailed = 2,
    };
    Q_ENUM(CheckList)

    // The outcome of requestMessage; for outcomes other than OutcomeReceived the message is empty.
    using RequestMessageResultHandler = void (*)(
        void* resultHandlerData, int commandResult, MessageRequestOutcome outcome, const mavlink_message_t& message);

    // Live vehicle; only the multi-vehicle manager makes these. services: what the vehicle and its
    // parts use of the ground station (its system id, links, settings).
    Vehicle(const GroundStationServices& services, LinkInterface* link, int vehicleId, int defaultComponentId,
        int firmwareType, int vehicleType, QObject* parent = nullptr);
    // Offline-editing vehicle; firmware type -1 follows the offline-editing settings.
    Vehicle(const GroundStationServices& services, int firmwareType, int vehicleType, QObject* parent = nullptr);
    ~Vehicle() override;

    // Refusal text of guided-mode operations a vehicle's firmware does not support; built at start-up.
    static QString guidedModeNotSupportedText();

    // The ground station's side, as the vehicle was given it; its parts reach it through here.
    const GroundStationServices& services() const { return _services; }

    // Services of the areas above the vehicle (VehicleServiceFactory.h): the one made under key, or
    // null; service<T>() finds the one registered for class T (its class name is the key).
    QObject* service(const QByteArray& key) const;
    template <typename T> T* service() const { return qobject_cast<T*>(service(T::staticMetaObject.className())); }
    // Makes the service under key unless the vehicle has one already; the vehicle owns it and
    // deletes it, newest first, before any of its own parts.
    QObject* addService(const QByteArray& key, const VehicleServiceFactory& factory);
    int id() const { return _id; }
    int defaultComponentId() const { return _defaultComponentId; }
    bool isOfflineEditingVehicle() const { return _offlineEditingVehicle; }
    int firmwareType() const { return _firmwareType; }
    int vehicleType() const { return _vehicleType; }
    KVXMAVLink::VehicleClass_t vehicleClass() const { return KVXMAVLink::vehicleClassForMavType(_vehicleType); }
    bool px4Firmware() const { return _firmwareType == px4Autopilot; }
    bool apmFirmware() const { return _firmwareType == ardupilotAutopilot; }
    bool genericFirmware() const { return !px4Firmware() && !apmFirmware(); }
    QString firmwareTypeString() const;
    QString vehicleTypeString() const;
    bool airship() const { return KVXMAVLink::isAirship(_vehicleType); }
    bool fixedWing() const { return KVXMAVLink::isFixedWing(_vehicleType); }
    bool multiRotor() const { return KVXMAVLink::isMultiRotor(_vehicleType); }
    bool vtol() const { return KVXMAVLink::isVTOL(_vehicleType); }
    bool rover() const { return KVXMAVLink::isRoverBoat(_vehicleType); }
    bool sub() const { return KVXMAVLink::isSub(_vehicleType); }

    int firmwareMajorVersion() const { return _firmwareMajorVersion; }
    int firmwareMinorVersion() const { return _firmwareMinorVersion; }
    int firmwarePatchVersion() const { return _firmwarePatchVersion; }
    int firmwareVersionType() const { return _firmwareVersionType; }
    void setFirmwareVersion(int majorVersion, int minorVersion, int patchVersion, int versionType);
    Q_INVOKABLE int versionCompare(const QString& compare) const;
    Q_INVOKABLE int versionCompare(int major, int minor, int patch) const;

    FirmwarePlugin* firmwarePlugin() const { return _firmwarePlugin; }
    FirmwarePluginInstanceData* firmwarePluginInstanceData() const { return _firmwarePluginInstanceData; }
    // The vehicle becomes the parent of the plugin's per-vehicle data; data held before is deleted.
    void adoptFirmwarePluginData(FirmwarePluginInstanceData* data);

    AutoPilotPlugin* autopilotPlugin() const { return _autopilotPlugin; }
    TrajectoryPoints* trajectoryPoints() const { return _trajectoryPoints; }
    // Where the camera fired (CAMERA_FEEDBACK, captured CAMERA_IMAGE_CAPTURED): KVXQGeoCoordinate.
    QmlObjectListModel* cameraTriggerPoints() const { return _cameraTriggerPoints; }
    // The camera models survey planning knows; empty without a camera manager.
    QVariantList staticCameraList() const;
    ParameterManager* parameterManager() const { return _parameterManager; }
    VehicleLinkManager* vehicleLinkManager() const { return _vehicleLinkManager; }
    VehicleObjectAvoidance* objectAvoidance() const { return _objectAvoidance; }
    Autotune* autotune() const { return _autotune; }
    RemoteIDManager* remoteIDManager() const { return _remoteIDManager; }
    // The vehicle services of the telemetry area (VehicleTelemetryServices.cpp): the terrain protocol,
    // standard modes and log streaming are found with service<T>(); they and the three above reach
    // the vehicle through this interface.
    MAVLinkLogManager* mavlinkLogManager() const;
    TelemetryServiceVehicle* telemetryServiceVehicle() const;
    KVXCameraManager* cameraManager() const { return _cameraManager; }
    // The vehicle's gimbals (every vehicle has one controller).
    GimbalController* gimbalController() const { return _gimbalController; }
    FactGroup* vehicleFactGroup() { return this; }
    // A fact group the firmware plugin made for this vehicle alone; the caller keeps ownership.
    void addFirmwareFactGroup(FactGroup* group, const QString& name) { _addFactGroup(group, name); }
    // A fact group of one of the vehicle's services (a gimbal); the service keeps ownership, and the
    // vehicle forgets the group when it is destroyed.
    void addServiceFactGroup(FactGroup* group, const QString& name);
    HealthAndArmingCheckReport* healthAndArmingCheckReport() const { return _healthAndArmingCheckReport; }

    // The component's events metadata (the component-information download delivers it): its event
    // handler loads the definitions, the report learns the take-off and mission mode groups, and the
    // autopilot is asked to run its pre-arm checks so that it reports them.
    void loadEventsMetadata(uint8_t componentId, const QString& metadataFile);
    // The autopilot's actuator metadata (the component-information download delivers it): the
    // first file makes the actuator configuration through the hook, every file is loaded into it
    // (VehicleActuators.cpp). Without a hook nothing happens.
    void loadActuatorsMetadata(uint8_t componentId, const QString& metadataFile);
    QObject* actuators() const;
    void setActuatorsHook(const VehicleActuatorsHook& hook) { _actuatorsHook = hook; }
    static constexpr const char* actuatorsServiceKey = "Actuators";
    // The FTP client and the component information (VehicleMetadataServices.cpp).
    VehicleMetadataServices* metadataServices() const { return _metadataServices; }
    FTPManager* ftpManager() const;
    ComponentInformationManager* componentInformationManager() const;

    // Flight mode and arming as the vehicle last reported them (the HEARTBEAT handler sets them).
    uint8_t baseMode() const { return _baseMode; }
    uint32_t customMode() const { return _customMode; }
    void setBaseAndCustomMode(uint8_t baseMode, uint32_t customMode);
    QString flightMode() const;
    // Sends the change; the property follows when the vehicle reports the new mode.
    void setFlightMode(const QString& flightMode);
    QStringList flightModes() const;
    bool armed() const { return _armed; }
    void setArmedState(bool armed);
    // Sends MAV_CMD_COMPONENT_ARM_DISARM.
    void setArmed(bool armed, bool showError);
    void setArmedShowError(bool armed) { setArmed(armed, true); }
    // Flying as the firmware plugin judges it from the vehicle's heartbeats.
    bool flying() const { return _flying; }
    void setFlying(bool flying);

    QVariantList toolIndicators() const;
    QVariantList modeIndicators() const;

    double defaultCruiseSpeed() const { return _defaultCruiseSpeed; }
    double defaultHoverSpeed() const { return _defaultHoverSpeed; }
    bool capabilitiesKnown() const { return _capabilitiesKnown; }
    uint64_t capabilityBits() const { return _capabilityBits; }

    // Position and home as the vehicle reported them (invalid until known). The message handlers
    // keep them; the setters are how they (and the plan manager, for home) do so.
    QGeoCoordinate coordinate() const { return _coordinate; }
    double latitude() const { return _coordinate.latitude(); }
    double longitude() const { return _coordinate.longitude(); }
    void setCoordinate(const QGeoCoordinate& coordinate);
    QGeoCoordinate homePosition() const { return _homePosition; }
    void setHomePosition(const QGeoCoordinate& homePosition);
    // MAV_PROTOCOL_CAPABILITY bits from AUTOPILOT_VERSION; marks them known.
    void applyCapabilityBits(uint64_t capabilityBits);

    // The MAVLink version (times 100) this vehicle asked the links to use; 0 until it asked.
    unsigned requestedProtocolVersion() const { return _requestedProtocolVersion; }
    // Asks the multi-vehicle manager for a protocol version (the bring-up does this).
    void setRequestedProtocolVersion(unsigned version);

    // "Vehicle %1 " while two or more vehicles exist, else empty.
    QString speechPrefix() const;
    // Speaks the text lower-cased.
    static void say(const QString& text);

    bool isActiveVehicle() const { return _isActiveVehicle; }

    // Serialises the message (after the firmware plugin's last word) and hands it to the link;
    // false when the link is not connected.
    bool transmitOnLink(LinkInterface* link, mavlink_message_t message);

    // Commands through the vehicle's command queue (VehicleCommandQueue). A request with a result
    // handler reports to it alone (VehicleCommandRequest); the short forms have none: their outcome
    // goes to mavCommandResult and, with showError, to the message box.
    void sendCommandRequest(const VehicleCommandRequest& request);
    void sendCommandLong(int compId, int command, bool showError, float param1 = 0.0f, float param2 = 0.0f,
        float param3 = 0.0f, float param4 = 0.0f, float param5 = 0.0f, float param6 = 0.0f, float param7 = 0.0f);
    // x and y in degrees (as they stand for MAV_FRAME_MISSION).
    void sendCommandInt(int compId, int command, int frame, bool showError, float param1, float param2, float param3,
        float param4, double x, double y, float z);
    // From QML: COMMAND_LONG, every parameter narrowed to float.
    Q_INVOKABLE void sendCommand(int compId, int command, bool showError, double param1 = 0.0, double param2 = 0.0,
        double param3 = 0.0, double param4 = 0.0, double param5 = 0.0, double param6 = 0.0, double param7 = 0.0);
    // For commands some firmware versions lack: the fallback runs instead when the vehicle is known
    // not to support the command or answers MAV_RESULT_UNSUPPORTED.
    void sendCommandWithFallback(std::function<void()> fallback, int compId, int command, bool showError,
        float param1 = 0.0f, float param2 = 0.0f, float param3 = 0.0f, float param4 = 0.0f, float param5 = 0.0f,
        float param6 = 0.0f, float param7 = 0.0f);
    VehicleCommandQueue* commandQueue() const { return _commandQueue; }

    // MAV_CMD_REQUEST_MESSAGE for one message; the outcome arrives through resultHandler exactly
    // once unless the vehicle goes away first.
    void requestMessage(RequestMessageResultHandler resultHandler, void* resultHandlerData, int compId, int messageId,
        float param1 = 0.0f, float param2 = 0.0f, float param3 = 0.0f, float param4 = 0.0f, float param5 = 0.0f);
    // REQUEST_DATA_STREAM to the default component: once, or (sendMultiple) five times spread over
    // the 500 ms ticks of the repeated-message list.
    void requestDataStream(int streamId, uint16_t rateHz, bool sendMultiple = true);
    // MAV_CMD_SET_MESSAGE_INTERVAL (0: default rate, -1: disabled); the new interval is read back.
    void setMessageRateHz(uint8_t compId, uint16_t messageId, int rateHz);
    // Raises the messages the tuning charts need to 100 Hz, or puts them back (ModeDisabled).
    Q_INVOKABLE void setPIDTuningTelemetryMode(PIDTuningTelemetryMode mode);
    VehicleMessageRequests* messageRequests() const { return _messageRequests; }

    bool isROIEnabled() const { return _isROIEnabled; }

    // Images of the image transmission protocol (VehicleImageTransfer.cpp): the count of images
    // received, which also makes each image URL "image://KVXImages/<id>/<index>" new.
    uint flowImageIndex() const;
    ImageProtocolManager* imageProtocolManager() const { return _imageProtocolManager; }

    // The CSV telemetry log (VehicleCsvLog.cpp): the open file's name, empty while none is open.
    QString csvLogFileName() const;
    // The road of incoming messages; other handlers hook in through its addHandler.
    VehicleMessageDispatch* messageDispatch() const { return _messageDispatch; }
    VehicleTelemetryHandlers* telemetryHandlers() const { return _telemetryHandlers; }
    int telemetryLRSSI() const { return _telemetryLRSSI; }
    int telemetryRRSSI() const { return _telemetryRRSSI; }
    uint telemetryRXErrors() const { return _telemetryRXErrors; }
    uint telemetryFixed() const { return _telemetryFixed; }
    uint telemetryTXBuffer() const { return _telemetryTXBuffer; }
    int telemetryLNoise() const { return _telemetryLNoise; }
    int telemetryRNoise() const { return _telemetryRNoise; }
    bool landing() const { return _landing; }
    QGeoCoordinate armedPosition() const { return _armedPosition; }
    // SYS_STATUS sensor bits (MAV_SYS_STATUS_SENSOR); a HIGH_LATENCY2 link fills present and enabled
    // from its failure flags. Unhealthy: enabled and not healthy.
    uint32_t sensorsPresentBits() const { return _sensorsPresentBits; }
    uint32_t sensorsEnabledBits() const { return _sensorsEnabledBits; }
    uint32_t sensorsHealthBits() const { return _sensorsHealthBits; }
    uint32_t sensorsUnhealthyBits() const { return _sensorsUnhealthyBits; }
    // The vehicle has a GPS (present bit MAV_SYS_STATUS_SENSOR_GPS).
    bool requiresGpsFix() const;
    bool allSensorsHealthy() const { return _allSensorsHealthy; }
    // The autopilot reports its pre-arm check (MAV_SYS_STATUS_PREARM_CHECK enabled), and whether it passes.
    bool readyToFlyAvailable() const { return _readyToFlyAvailable; }
    bool readyToFly() const { return _readyToFly; }
    // The bring-up is not running (it has finished, or this vehicle has none).
    bool isInitialConnectComplete() const;
    // The primary link's channel signs what it sends.
    bool mavlinkSigning() const { return _mavlinkSigning; }
    // The bring-up (InitialConnectStateMachine, VehicleInitialConnect.cpp) and what it learns.
    InitialConnectStateMachine* initialConnectStateMachine() const { return _initialConnectStateMachine; }
    double loadProgress() const { return _loadProgress; }
    uint16_t vendorId() const { return _vendorId; }
    uint16_t productId() const { return _productId; }
    void setVendorAndProductId(uint16_t vendorId, uint16_t productId);
    QString gitHash() const { return _gitHash; }
    void setGitHash(const QString& gitHash);
    bool latestStableFirmwareChecked() const { return _latestStableFirmwareChecked; }
    void setLatestStableFirmwareChecked() { _latestStableFirmwareChecked = true; }

    // Closes the vehicle: all links are let go and the vehicle is removed.
    Q_INVOKABLE void closeVehicle();

    // --- Operations (VehicleOperations.cpp) ---
    Q_INVOKABLE void forceArm();
    Q_INVOKABLE void emergencyStop();
    Q_INVOKABLE void abortLanding(double climbOutAltitude);
    Q_INVOKABLE void landingGearDeploy();
    Q_INVOKABLE void landingGearRetract();
    Q_INVOKABLE void motorTest(int motor, int percent, int timeoutSecs, bool showError);
    // Accepted: every link is let go, and the vehicle returns with its next HEARTBEAT.
    Q_INVOKABLE void rebootVehicle();
    // Loads the plan file and uploads it to this vehicle (through the planning area's uploader).
    Q_INVOKABLE void sendPlan(const QString& planFile);
    Q_INVOKABLE void flashBootloader();
    Q_INVOKABLE void triggerSimpleCamera();
    // KVXMAVLink::GRIPPER_OPTIONS; any other value sends nothing.
    Q_INVOKABLE void sendGripperAction(int gripperOption);
    void startCalibration(KVXMAVLink::CalibrationType calibrationType);
    void stopCalibration(bool showError);
    void startUavcanConfiguration();
    void stopUavcanConfiguration();
    void sendLoggingStart();
    void sendLoggingStop();
    void startRadioPairing(float rcType, float rcSubType);
    Q_INVOKABLE void setCurrentMissionSequence(int seq);
    Q_INVOKABLE void guidedModeOrbit(const QGeoCoordinate& centerCoord, double radius, double amslAltitude);
    Q_INVOKABLE void guidedModeROI(const QGeoCoordinate& centerCoord);
    Q_INVOKABLE void stopGuidedModeROI();
    // MAV_CMD_DO_SET_HOME at the coordinate with the terrain height there, once the terrain answers.
    Q_INVOKABLE void doSetHome(const QGeoCoordinate& coord);
    Q_INVOKABLE void pauseVehicle();
    Q_INVOKABLE void guidedModeRTL(bool smartRTL);
    Q_INVOKABLE void guidedModeLand();
    Q_INVOKABLE void guidedModeTakeoff(double altitudeRelative);
    Q_INVOKABLE void guidedModeChangeAltitude(double altitudeChange, bool pauseVehicle);
    Q_INVOKABLE void guidedModeChangeGroundSpeedMetersSecond(double groundspeed);
    Q_INVOKABLE void guidedModeChangeEquivalentAirspeedMetersSecond(double airspeed);
    // Refused beyond FlyViewSettings::maxGoToLocationDistance.
    Q_INVOKABLE void guidedModeGotoLocation(const QGeoCoordinate& gotoCoord);
    Q_INVOKABLE void guidedModeChangeHeading(const QGeoCoordinate& headingCoord);
    Q_INVOKABLE void startMission();
    bool guidedMode() const;
    void setGuidedMode(bool guidedMode);
    Q_INVOKABLE void sendParamMapRC(
        const QString& paramName, double scale, double centerValue, int tuningID, double minValue, double maxValue);
    Q_INVOKABLE void clearAllParamMapRC();
    // Only over a secure (direct USB) primary link: the message carries the signing key.
    Q_INVOKABLE void sendSetupSigning();
    Q_INVOKABLE void setEstimatorOrigin(const QGeoCoordinate& centerCoord);
    // The joystick's own thread calls this directly; see the header comment of the class.
    void sendManualControl(float roll, float pitch, float yaw, float thrust, uint16_t buttons);
    Q_INVOKABLE void virtualTabletJoystickValue(double roll, double pitch, double yaw, double thrust);
    // Counters back to 0, without change signals.
    Q_INVOKABLE void resetCounters();
    Q_INVOKABLE void saveJoystickSettings();
    bool joystickEnabled() const { return _joystickEnabled; }
    void setJoystickEnabled(bool enabled);
    bool vtolInFwdFlight() const { return _vtolInFwdFlight; }
    unsigned messagesReceived() const { return _messagesReceived; }
    unsigned messagesSent() const { return _messagesSent.load(); }
    unsigned messagesLost() const { return _messagesLost; }

    // --- State bookkeeping (VehicleState.cpp) ---
    StatusTextHandler* statusTextHandler() const { return _statusTextHandler; }
    SysStatusSensorInfo* sysStatusSensorInfo() const { return _sysStatusSensorInfo; }
    QString prearmError() const { return _prearmError; }
    // Non-empty: cleared again after prearmErrorTimeoutMsecs.
    void setPrearmError(const QString& prearmError);
    // Tests shorten the pre-arm error's life and the window in which a repeated text is ignored.
    void setPrearmTiming(int errorTimeoutMsecs, int repeatWindowMsecs);
    int rcRSSI() const { return _rcRSSI; }
    bool orbitActive() const { return _orbitActive; }
    // The orbit the vehicle reports flying, for the map.
    KVXMapCircle* orbitMapCircle() { return &_orbitMapCircle; }
    // The HEARTBEAT's armed flag (and on ArduPilot SYS_STATUS): timers, trail and camera triggers.
    void _applyArmedState(bool armed);
    void _onCurrentMode(const mavlink_message_t& message);
    // The highest MAVLink version the vehicle reported (0: not reported); marks it known.
    void setMaxProtocolVersion(unsigned maxProtocolVersion);
    bool maxProtocolVersionKnown() const { return _maxProtocolVersionKnown; }
    unsigned maxProtocolVersion() const { return _maxProtocolVersion; }
    void _updateProtocolVersion();
    void setFirmwareCustomVersion(int majorVersion, int minorVersion, int patchVersion);
    int firmwareCustomMajorVersion() const { return _firmwareCustomMajorVersion; }
    int firmwareCustomMinorVersion() const { return _firmwareCustomMinorVersion; }
    int firmwareCustomPatchVersion() const { return _firmwareCustomPatchVersion; }
    quint64 vehicleUID() const { return _vehicleUID; }
    void setVehicleUID(quint64 uid);
    void setOfflineEditingDefaultComponentId(int defaultComponentId);
    bool initialPlanRequestComplete() const { return _initialPlanRequestComplete; }
    void setInitialPlanRequestComplete();
    void followOfflineVehicleSettings();
    void stopFollowingOfflineVehicleSettings();
    // The mission's current item and the coordinates of its items (invalid for items without a
    // position); the mission plan manager calls these on every change of its current index.
    void updateHeadingToNextWP(int currentIndex, const QList<QGeoCoordinate>& missionItemCoordinates);
    void updateMissionItemIndex(int currentIndex);
    quint64 mavlinkSentCount() const { return _mavlinkSentCount; }
    quint64 mavlinkReceivedCount() const { return _mavlinkReceivedCount; }
    quint64 mavlinkLossCount() const { return _mavlinkLossCount; }
    double mavlinkLossPercent() const { return _mavlinkLossPercent; }
    bool haveMRSpeedLimits() const { return _haveMRSpeedLimits; }
    bool haveFWSpeedLimits() const { return _haveFWSpeedLimits; }

    // --- Property accessors (VehicleAccessors.cpp) ---
    bool flightModeSetAvailable() const;
    bool pauseVehicleSupported() const;
    bool guidedModeSupported() const;
    bool orbitModeSupported() const;
    bool takeoffVehicleSupported() const;
    bool roiModeSupported() const;
    bool changeHeadingSupported() const;
    QString missionFlightMode() const;
    QString pauseFlightMode() const;
    QString rtlFlightMode() const;
    QString smartRTLFlightMode() const;
    QString landFlightMode() const;
    QString takeControlFlightMode() const;
    QString followFlightMode() const;
    QString motorDetectionFlightMode() const;
    QString stabilizedFlightMode() const;
    QString gotoFlightMode() const;
    bool supportsSmartRTL() const;
    bool supportsThrottleModeCenterZero() const;
    bool supportsNegativeThrust() const;
    bool supportsRadio() const;
    bool supportsJSButton() const;
    bool supportsMotorInterference() const;
    bool coaxialMotors() const;
    bool xConfigMotors() const;
    bool hasGripper() const;
    int motorCount() const;
    QString brandImageIndoor() const;
    QString brandImageOutdoor() const;
    QString vehicleImageOpaque() const;
    QString vehicleImageOutline() const;
    QVariant mainStatusIndicatorContentItem() const;
    QString hobbsMeter() const;
    bool autoDisarm() const;
    bool supportsTerrainFrame() const;
    QString firmwareVersionTypeString() const;
    QString vehicleUIDStr() const;
    Q_INVOKABLE QString vehicleClassInternalName() const;
    Q_INVOKABLE double minimumTakeoffAltitudeMeters() const;
    Q_INVOKABLE double maximumHorizontalSpeedMultirotor() const;
    Q_INVOKABLE double maximumEquivalentAirspeed() const;
    Q_INVOKABLE double minimumEquivalentAirspeed() const;
    bool soloFirmware() const { return _soloFirmware; }
    void setSoloFirmware(bool soloFirmware);
    CheckList checkListState() const { return _checkListState; }
    void setCheckListState(CheckList checkListState);
    bool messageTypeNone() const;
    bool messageTypeNormal() const;
    bool messageTypeWarning() const;
    bool messageTypeError() const;
    int messageCount() const;
    QString formattedMessages() const;
    Q_INVOKABLE void resetAllMessages();
    Q_INVOKABLE void resetErrorLevelMessages();
    Q_INVOKABLE void clearMessages();

    static constexpr int prearmErrorTimeoutMsecs = 35000;
    static constexpr int prearmRepeatWindowMsecs = 10000;
    static constexpr int flightTimeUpdateMsecs = 1000;
    static constexpr float forceArmDisarmMagic = 21196.0f; // MAV_CMD_COMPONENT_ARM_DISARM param2
    static constexpr float flashBootloaderMagic = 290876.0f; // MAV_CMD_FLASH_BOOTLOADER param5

    static constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
    static constexpr int ardupilotAutopilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
    static constexpr uint64_t capabilityMissionFence = 16384; // MAV_PROTOCOL_CAPABILITY_MISSION_FENCE
    static constexpr uint64_t capabilityMissionRally = 32768; // MAV_PROTOCOL_CAPABILITY_MISSION_RALLY
    static constexpr uint64_t capabilityTerrain = 512; // MAV_PROTOCOL_CAPABILITY_TERRAIN

signals:
    void firmwareTypeChanged();
    void vehicleTypeChanged();
    void firmwareVersionChanged();
    void armedChanged(bool armed);
    void flyingChanged(bool flying);
    void flightModeChanged(const QString& flightMode);
    void flightModesChanged();
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();
    void cameraManagerChanged();
    void actuatorsChanged();
    void capabilitiesKnownChanged(bool capabilitiesKnown);
    void capabilityBitsChanged(uint64_t capabilityBits);
    void coordinateChanged(const QGeoCoordinate& coordinate);
    void homePositionChanged(const QGeoCoordinate& homePosition);
    void defaultCruiseSpeedChanged(double cruiseSpeed);
    void defaultHoverSpeedChanged(double hoverSpeed);
    void requestProtocolVersion(unsigned version);
    void mavlinkMessageReceived(const mavlink_message_t& message);
    // The outcome of a command queued without a result handler (vehicleId: the MAVLink system id).
    void mavCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);
    void isROIEnabledChanged();
    void sensorsParametersResetAck(bool success);
    void loadProgressChanged(float value);
    void initialConnectComplete();
    void gitHashChanged(const QString& hash);
    void guidedModeChanged(bool guidedMode);
    void vtolInFwdFlightChanged(bool vtolInFwdFlight);
    void joystickEnabledChanged(bool joystickEnabled);
    void prearmErrorChanged(const QString& prearmError);
    void rcRSSIChanged(int rcRSSI);
    void remoteControlRSSIChanged(uint8_t rssi);
    void messagesReceivedChanged();
    void messagesSentChanged();
    void messagesLostChanged();
    void mavlinkStatusChanged();
    void hobbsMeterChanged();
    void autoDisarmChanged();
    void firmwareCustomVersionChanged();
    void vehicleUIDChanged();
    void soloFirmwareChanged(bool soloFirmware);
    void checkListStateChanged();
    void haveMRSpeedLimChanged();
    void haveFWSpeedLimChanged();
    void initialPlanRequestCompleteChanged(bool initialPlanRequestComplete);
    void orbitActiveChanged(bool orbitActive);
    void roiCoordChanged(const QGeoCoordinate& centerCoord);
    void messageTypeChanged();
    void messageCountChanged();
    void formattedMessagesChanged();
    void newFormattedMessage(const QString& formattedMessage);
    void textMessageReceived(int sysid, int componentid, int severity, const QString& text, const QString& description);
    // Every event of the "calibration" group, whatever its severity (-1: none).
    void calibrationEventReceived(
        int uasid, int componentid, int severity, std::shared_ptr<events::parser::ParsedEvent> event);
    void flowImageIndexChanged();
    // The log streaming service arrived (it is one of the vehicle's registered services).
    void mavlinkLogManagerChanged();
    void currentConfigChanged();

    void telemetryLRSSIChanged(int value);
    void telemetryRRSSIChanged(int value);
    void telemetryRXErrorsChanged(unsigned int value);
    void telemetryFixedChanged(unsigned int value);
    void telemetryTXBufferChanged(unsigned int value);
    void telemetryLNoiseChanged(int value);
    void telemetryRNoiseChanged(int value);
    void landingChanged(bool landing);
    void armedPositionChanged();
    void longitudeChanged(double longitude);
    void sensorsPresentBitsChanged(int sensorsPresentBits);
    void sensorsEnabledBitsChanged(int sensorsEnabledBits);
    void sensorsHealthBitsChanged(int sensorsHealthBits);
    void sensorsUnhealthyBitsChanged(int sensorsUnhealthyBits);
    void requiresGpsFixChanged();
    void allSensorsHealthyChanged(bool allSensorsHealthy);
    void readyToFlyAvailableChanged(bool readyToFlyAvailable);
    void readyToFlyChanged(bool readyToFly);
    void mavlinkSigningChanged();
    // RC_CHANNELS: the channel values (18, -1 where unused).
    void rcChannelsChanged(int channelCount, const QList<int>& pwmValues);
    void mavlinkMsgIntervalsChanged(uint8_t compId, uint16_t msgId, int32_t rateHz);
    // Log download (LOG_ENTRY, LOG_DATA: data points at the message's 90 bytes for the call only).
    void logEntry(uint32_t timeUtc, uint32_t size, uint16_t id, uint16_t numLogs, uint16_t lastLogNum);
    void logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t* data);
    void mavlinkSerialControl(uint8_t device, uint8_t flags, uint16_t timeout, uint32_t baudrate, QByteArray data);
    // Log streaming (LOGGING_DATA, LOGGING_DATA_ACKED, the latter acknowledged before it is handed on).
    void mavlinkLogData(Vehicle* vehicle, uint8_t targetSystem, uint8_t targetComponent, uint16_t sequence,
        uint8_t firstMessage, QByteArray data, bool acked);

public slots:
    // Sends MAV_CMD_DO_VTOL_TRANSITION unless the vehicle is already in that state.
    void setVtolInFwdFlight(bool vtolInFwdFlight);
    // Deletes every camera trigger point and empties the list: on arming, and when the mission
    // manager loads or sends a mission (connected where the plan services are made).
    void _clearCameraTriggerPoints();

protected:
    bool _isVehicleAttitudeSource(uint8_t systemId, uint8_t componentId) const override;

private slots:
    void _mavlinkMessageReceived(LinkInterface* link, mavlink_message_t message);
    void _activeVehicleChanged(Vehicle* vehicle);
    void _offlineFirmwareTypeSettingChanged(const QVariant& value);
    void _offlineVehicleTypeSettingChanged(const QVariant& value);
    void _offlineCruiseSpeedSettingChanged(const QVariant& value);
    void _offlineHoverSpeedSettingChanged(const QVariant& value);
    void _gotProgressUpdate(float value);
    void _sendKVXTimeToVehicle();
    void _textMessageReceived(int componentid, int severity, QString text, QString description);
    void _prearmErrorTimeout();
    void _remoteControlRSSIChanged(uint8_t rssi);
    void _updateDistanceHeadingToHome();
    void _updateDistanceToGCS();
    void _updateHomepoint();
    void _updateFlightTime();
    void _updateHobbsMeter();
    void _vehicleParamLoaded(bool ready);
    void _parametersReady(bool ready);
    void _mavlinkMessageStatus(
        int uasId, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss, float lossPercent);
    void _orbitTelemetryTimeout();
    void _errorMessageReceived(const QString& text);
    void _imageProtocolImageReady(const QImage& image);
    // One line of the CSV telemetry log, on the CSV log timer's tick.
    void _appendCsvRow();

private:
    void _commonSetUp();
    // The services registered with the vehicle's manager, made at the end of construction.
    void _addRegisteredServices();
    // The vehicle's owner, when a multi-vehicle manager made it.
    MultiVehicleManager* _multiVehicleManager() const;
    void _setUpInitialConnect();
    void _lookUpFirmwarePlugin();
    void _applySubmarineVideoDefault();
    void _updateMavlinkSigning();
    SharedLinkInterfacePtr _primaryLink() const;
    // Events (VehicleEvents.cpp): the handler of a component, made on first use.
    EventHandler& _eventHandler(uint8_t componentId);
    void _onParsedEvent(uint8_t componentId, std::unique_ptr<events::parser::ParsedEvent> event);
    void _updateHealthAndArmingChecks(uint8_t componentId);
    void _onCommandAck(const mavlink_message_t& message);
    // The outcome of a sendCommandWithFallback request: what it teaches of the firmware's commands.
    void _learnCommandSupport(
        const VehicleCommandResult& result, bool showError, const std::function<void()>& fallback);
    void _setUpImageTransfer();
    void _setUpTelemetryServices();
    void _startCsvLogTimer();
    void _openCsvLog();

    // Operations and state bookkeeping (VehicleOperations.cpp, VehicleState.cpp).
    void _setUpOperations();
    void _setUpStateBookkeeping();
    void _updateManualControlLink();
    void _speak(const QString& text);
    bool _sendOnPrimaryLink(const std::function<void(mavlink_message_t&, uint8_t systemId, uint8_t channel)>& pack);
    void _sendGuidedPositionCommand(int command, int frame, float param1, float param2, float param3, float param4,
        const QGeoCoordinate& coordinate, float altitude);

    friend class VehicleCommandQueue;
    friend class VehicleMessageDispatch;
    friend class VehicleMessageRequests;
    friend class VehicleServiceMessages;
    friend class VehicleTelemetryHandlers;

    const GroundStationServices _services;
    std::vector<std::pair<QByteArray, QPointer<QObject>>> _vehicleServices; // children, in the order made
    VehicleActuatorsHook _actuatorsHook;
    int _id = 0;
    int _defaultComponentId = 0;
    bool _offlineEditingVehicle = false;
    int _firmwareType = 0;
    int _vehicleType = 0;
    FirmwarePlugin* _firmwarePlugin = nullptr; // shared, not owned
    std::unique_ptr<VehicleFirmwarePluginInterface> _firmwarePluginSide; // attached to _firmwarePlugin
    QMetaObject::Connection _toolIndicatorsConnection;
    QMetaObject::Connection _modeIndicatorsConnection;
    FirmwarePluginInstanceData* _firmwarePluginInstanceData = nullptr; // child

    int _firmwareMajorVersion = 0;
    int _firmwareMinorVersion = 0;
    int _firmwarePatchVersion = 0;
    int _firmwareVersionType = 0;

    uint8_t _baseMode = 0;
    uint32_t _customMode = 0;
    bool _armed = false;
    bool _flying = false;
    double _defaultCruiseSpeed = 0;
    double _defaultHoverSpeed = 0;
    bool _capabilitiesKnown = false;
    uint64_t _capabilityBits = 0;
    QGeoCoordinate _coordinate;
    QGeoCoordinate _homePosition;
    unsigned _requestedProtocolVersion = 0;
    bool _isActiveVehicle = false;

    TrajectoryPoints* _trajectoryPoints = nullptr; // child, as every object below
    QmlObjectListModel* _cameraTriggerPoints = nullptr;
    VehicleLinkManager* _vehicleLinkManager = nullptr;
    ParameterManager* _parameterManager = nullptr;
    VehicleObjectAvoidance* _objectAvoidance = nullptr;
    Autotune* _autotune = nullptr;
    RemoteIDManager* _remoteIDManager = nullptr;
    VehicleTelemetryServiceInterface* _telemetryServiceVehicle = nullptr;
    AutoPilotPlugin* _autopilotPlugin = nullptr; // deleted explicitly in the destructor
    KVXCameraManager* _cameraManager = nullptr;
    GimbalController* _gimbalController = nullptr; // deleted explicitly in the destructor
    HealthAndArmingCheckReport* _healthAndArmingCheckReport = nullptr;
    std::map<uint8_t, EventHandler*> _eventHandlers; // children, one per component that has events
    VehicleCommandQueue* _commandQueue = nullptr;
    VehicleMessageRequests* _messageRequests = nullptr;
    bool _isROIEnabled = false;
    VehicleMetadataServices* _metadataServices = nullptr;

    InitialConnectStateMachine* _initialConnectStateMachine = nullptr; // child
    double _loadProgress = 0;
    uint16_t _vendorId = 0;
    uint16_t _productId = 0;
    QString _gitHash;
    bool _latestStableFirmwareChecked = false;
    // Operations and state bookkeeping.
    StatusTextHandler* _statusTextHandler = nullptr; // child
    SysStatusSensorInfo* _sysStatusSensorInfo = nullptr; // child
    bool _vtolInFwdFlight = false;
    bool _joystickEnabled = false;
    bool _soloFirmware = false;
    CheckList _checkListState = CheckListNotSetup;
    QString _prearmError;
    QTimer* _prearmErrorTimer = nullptr; // child
    std::map<QString, qint64> _recentPrearmTexts; // text -> monotonic msecs it was last taken
    int _prearmRepeatWindowMsecs = prearmRepeatWindowMsecs;
    int _rcRSSI = 255;
    double _rcRSSIStore = 255.0;
    QElapsedTimer _flightElapsedTimer;
    QElapsedTimer _monotonicClock; // started at construction
    QTimer* _flightTimeTimer = nullptr; // child
    bool _maxProtocolVersionKnown = false;
    unsigned _maxProtocolVersion = 0;
    uint32_t _targetCustomMode = 0;
    bool _targetCustomModeKnown = false;
    bool _orbitActive = false;
    KVXMapCircle _orbitMapCircle;
    bool _haveMRSpeedLimits = false;
    bool _haveFWSpeedLimits = false;
    bool _initialPlanRequestComplete = false;
    int _firmwareCustomMajorVersion = 0;
    int _firmwareCustomMinorVersion = 0;
    int _firmwareCustomPatchVersion = 0;
    quint64 _vehicleUID = 0;
    quint64 _mavlinkSentCount = 0;
    quint64 _mavlinkReceivedCount = 0;
    quint64 _mavlinkLossCount = 0;
    double _mavlinkLossPercent = 0;
    unsigned _messagesReceived = 0;
    std::atomic<unsigned> _messagesSent { 0 };
    unsigned _messagesLost = 0;
    // What the joystick thread may read: the primary link as the GUI thread last saw it.
    mutable std::mutex _manualControlMutex;
    WeakLinkInterfacePtr _manualControlLink;
    bool _manualControlHighLatency = false;
    uint8_t _manualControlSystemId = 255;
    QMetaObject::Connection _manualControlConfigConnection;
    ImageProtocolManager* _imageProtocolManager = nullptr;

    QTimer _csvLogTimer; // 1000 ms, started by the live constructor only
    VehicleCsvLogWriter* _csvLogWriter = nullptr; // child, made with the timer
    bool _csvLogOpenFailed = false; // the failure is logged once until an open succeeds
    // Kept by the message handlers.
    VehicleMessageDispatch* _messageDispatch = nullptr; // child, as the two below
    VehicleTelemetryHandlers* _telemetryHandlers = nullptr;
    VehicleServiceMessages* _serviceMessages = nullptr;
    VehicleSetHomeByTerrain* _setHomeByTerrain = nullptr; // child
    int _telemetryLRSSI = 0;
    int _telemetryRRSSI = 0;
    uint _telemetryRXErrors = 0;
    uint _telemetryFixed = 0;
    uint _telemetryTXBuffer = 0;
    int _telemetryLNoise = 0;
    int _telemetryRNoise = 0;
    bool _landing = false;
    QGeoCoordinate _armedPosition;
    uint32_t _sensorsPresentBits = 0;
    uint32_t _sensorsEnabledBits = 0;
    uint32_t _sensorsHealthBits = 0;
    uint32_t _sensorsUnhealthyBits = 0;
    bool _allSensorsHealthy = false;
    bool _readyToFlyAvailable = false;
    bool _readyToFly = false;
    bool _mavlinkSigning = false;
};
