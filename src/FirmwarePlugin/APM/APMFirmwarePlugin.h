#pragma once

// What every ArduPilot vehicle shares, whatever its frame: flight modes by ArduPilot's custom-mode
// numbers set with MAV_CMD_DO_SET_MODE, guided actions with ArduPilot's commands, the telemetry
// streams and their re-request when they stop, the corrections of ArduPilot's MAVLink habits in
// both directions (APMFirmwarePluginMessages.cpp), parameter metadata by vehicle class and firmware
// version, ArduPilot's mission commands and toolbar pages, the follow-me report and the Solo video
// link handshake.
//
// Never made by itself: the factory makes one ArduCopter, ArduPlane, ArduRover or ArduSub plugin
// and hands it to every vehicle of that kind. Each kind installs its own modes; the base names four
// of them by ArduCopter's numbers (3 Auto, 4 Guided, 6 RTL, 21 Smart RTL), which each kind
// translates with firmwareCustomMode. Per-vehicle state lives in APMFirmwarePluginInstanceData.
//
// Threading: GUI thread, except adjustOutgoingMessage, which runs on the thread that sends; what it
// reads of the plugin is guarded by _componentsMutex, and its re-encoding by _outgoingAdjustMutex.

#include "FirmwarePlugin.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

class APMFirmwarePluginInstanceData;
class QTcpSocket;

class APMFirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    ~APMFirmwarePlugin() override;

    AutoPilotPlugin* createAutoPilotPlugin(Vehicle* vehicle) override;
    void prepareVehicle(Vehicle* vehicle) override;

    bool hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const override;
    QStringList flightModes(Vehicle* vehicle) const override;
    QString flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const override;
    bool setFlightMode(
        Vehicle* vehicle, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const override;
    bool useSetModeCommand() const override { return true; }
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString smartRTLFlightMode() const override;
    QString gotoFlightMode() const override;
    bool isGuidedMode(Vehicle* vehicle) const override;

    void setGuidedMode(Vehicle* vehicle, bool guidedMode) override;
    void pauseVehicle(Vehicle* vehicle) override;
    void guidedModeRTL(Vehicle* vehicle, bool smartRTL) override;
    void guidedModeTakeoff(Vehicle* vehicle, double altitudeRelative) override;
    void guidedModeChangeHeading(Vehicle* vehicle, const QGeoCoordinate& headingCoord) override;
    void startMission(Vehicle* vehicle) override;
    void guidedModeGotoLocation(Vehicle* vehicle, const QGeoCoordinate& gotoCoord) override;
    void guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle) override;
    void guidedModeChangeGroundSpeedMetersSecond(Vehicle* vehicle, double groundspeed) override;
    void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle* vehicle, double airspeed) override;

    double minimumTakeoffAltitudeMeters(Vehicle* vehicle) const override;
    double maximumHorizontalSpeedMultirotor(Vehicle* vehicle) const override;
    double maximumEquivalentAirspeed(Vehicle* vehicle) const override;
    double minimumEquivalentAirspeed(Vehicle* vehicle) const override;
    bool hasGripper(Vehicle* vehicle) const override;
    bool multiRotorSpeedLimitsAvailable(Vehicle* vehicle) const override;
    bool fixedWingAirSpeedLimitsAvailable(Vehicle* vehicle) const override;
    QString totalFlightTimeText(Vehicle* vehicle) const override;

    bool filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message) override;
    void adjustOutgoingMessage(Vehicle* vehicle, LinkInterface* link, mavlink_message_t* message) override;
    bool missionHasHomeItem() const override { return true; }

    void parameterMetaDataVersion(const QString& metaDataFile, int& majorVersion, int& minorVersion) const override;
    QString _internalParameterMetaDataFile(Vehicle* vehicle) const override;
    QObject* loadParameterMetaData(const QString& metaDataFile) override;
    FactMetaData* getMetaDataForFact(
        QObject* parameterMetaData, const QString& name, FactMetaData::ValueType type, int vehicleType) override;
    QList<int> supportedMissionCommands(KVXMAVLink::VehicleClass_t vehicleClass) const override;
    QString missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const override;

    QString brandImageIndoor(Vehicle* vehicle) const override;
    QString brandImageOutdoor(Vehicle* vehicle) const override;
    QVariant mainStatusIndicatorContentItem(Vehicle* vehicle) const override;
    const QVariantList& toolIndicators(Vehicle* vehicle) override;

    void sendGCSMotionReport(
        Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities) override;

    QString _getLatestVersionFileUrl(Vehicle* vehicle) const override;
    QString _firmwareVersionPattern() const override;

    // The name of the vehicle kind's guided mode.
    virtual QString guidedModeName() const;
    // Creates the vehicle's instance data when missing and asks for its telemetry streams.
    virtual void initTelemetryStreams(Vehicle* vehicle);
    virtual bool performGuidedTakeoff(Vehicle* vehicle, double altitudeRelative);

    // Whether (system, component) is ArduPilot code, as its heartbeats said.
    bool isArduPilotComponent(int systemId, int componentId) const;

    // The ArduPilot base's modes by ArduCopter's numbers.
    static constexpr uint32_t sharedAutoMode = 3;
    static constexpr uint32_t sharedGuidedMode = 4;
    static constexpr uint32_t sharedRtlMode = 6;
    static constexpr uint32_t sharedSmartRtlMode = 21;
    // Identifies no mode in firmwareCustomMode.
    static constexpr uint32_t noCustomMode = uint32_t(-1);

    // Telemetry silence after which the streams are asked for again (10 s); tests shorten it.
    static void setTelemetrySilenceMsecs(int msecs);
    static int telemetrySilenceMsecs();
    // Where the Solo handshake connects (the Solo controller, port 5502); tests use 127.0.0.1.
    static void setSoloControllerAddress(const QHostAddress& address, quint16 port);

protected:
    APMFirmwarePlugin();

    // The vehicle's ArduPilot data, or null.
    static APMFirmwarePluginInstanceData* instanceData(Vehicle* vehicle);
    // The name the installed map gives the kind's custom mode of a shared id, else the default.
    QString _sharedModeName(uint32_t sharedId, const QString& defaultName) const;
    // The map's name of a custom mode, else the default.
    QString _modeName(uint32_t customMode, const QString& defaultName) const;
    // Each kind's constructor: its names, map and list; flags as the kind sets them.
    void _installModes(const FlightModeList& modes, bool fixedWing, bool multiRotor);
    static void _setFlags(FlightModeList& modes, bool fixedWing, bool multiRotor);

    bool _parameterExists(Vehicle* vehicle, const QString& name) const;
    // NaN when missing.
    double _parameterValue(Vehicle* vehicle, const QString& name) const;

    QString _guidedModeDefaultName;
    QString _rtlModeDefaultName;
    QString _smartRtlModeDefaultName;
    QString _autoModeDefaultName;

private slots:
    void _artooSocketError(QAbstractSocket::SocketError socketError);

private:
    void _startSoloHandshake(Vehicle* vehicle);
    void _sendCommand(Vehicle* vehicle, int command, bool showError, float p1 = 0, float p2 = 0, float p3 = 0,
        float p4 = 0, float p5 = 0, float p6 = 0, float p7 = 0);

    // Message fix-ups (APMFirmwarePluginMessages.cpp).
    void _handleIncomingHeartbeat(Vehicle* vehicle, const mavlink_message_t& message);
    void _handleIncomingParamValue(Vehicle* vehicle, mavlink_message_t* message);
    void _handleRCChannels(Vehicle* vehicle, mavlink_message_t* message);
    void _handleRCChannelsRaw(Vehicle* vehicle, mavlink_message_t* message);
    void _handleStatusText(Vehicle* vehicle, mavlink_message_t* message);
    void _adjustOutgoingParamSet(LinkInterface* link, mavlink_message_t* message);

    // system id -> (component id -> ArduPilot code); written on the GUI thread, read also by the
    // outgoing hook on the sender's thread.
    mutable QMutex _componentsMutex;
    QMap<int, QMap<int, bool>> _ardupilotComponents;
    QMutex _outgoingAdjustMutex;

    QVariantList _apmToolIndicatorList;
    // The one Solo handshake socket; it belongs to the vehicle that made it.
    QPointer<QTcpSocket> _soloSocket;
};
