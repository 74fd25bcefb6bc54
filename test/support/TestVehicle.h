#pragma once

// kvx_test_vehicle: a scripted MAVLink vehicle for end-to-end tests. It speaks MAVLink through the
// project's own codec over a real UDP socket on 127.0.0.1, so a test drives the real link, the
// receive path and the Vehicle exactly as a flight controller would.
//
// Life cycle
//   TestVehicle vehicle;                        // system 1, component 1, PX4 quadrotor, MAVLink 2
//   vehicle.setAutopilot(3); vehicle.setVehicleType(1);   // identity before or after start
//   QVERIFY(vehicle.start());                   // binds 127.0.0.1, port 0 (read back: port())
//   vehicle.setTarget(QHostAddress::LocalHost, gcsPort);  // where it sends; without a target it
//                                               // answers the address of the last datagram heard
//   vehicle.startHeartbeats(1000);              // HEARTBEAT now and every interval; stopHeartbeats()
//
// Sending
//   sendHeartbeat()                             // one HEARTBEAT with the current identity and mode
//   send(mavlink_pack_sys_status, fields...)    // any generated pack function; the vehicle puts its
//                                               // own system and component id on the message
//   sendMessage(message)                        // a message packed by the test on packChannel with
//                                               // any ids (another component, system 0, ...); the
//                                               // vehicle frames it with its own sequence numbers
//   sendMessageLater(msecs, message) / schedule(msecs, function)   // scripted timings, relative to
//                                               // the call; never sleep in a test
//   sendBytes(bytes)                            // raw, for broken frames
//   Outgoing frames are MAVLink 2 unless setMavlink1(true).
//   setNextSequence(seq)                        // the sequence number of the next frame, for gaps
//
// Recording (every frame the ground station sends, with its time)
//   received()                                  // all frames in arrival order: msecs since start()
//   receivedOf(msgid) / receivedCount(msgid)    // and the message
//   clearReceived()
//   signal messageReceived(message) for QSignalSpy / QTRY_* waits
//
// Deterministic faults
//   dropOutgoing(msgid, nth, count)             // the nth (1-based) frame of that id the vehicle
//                                               // sends, and the count-1 after it, are not sent
//   dropOutgoingIf(predicate, count)            // the next count frames the predicate picks
//   dropIncoming(msgid, nth, count) / dropIncomingIf(predicate, count)   // frames the responders
//                                               // never see (still recorded, marked dropped)
//
// Responders (small, on by default, each extended by the issue that needs more)
//   commands()    COMMAND_LONG / COMMAND_INT -> COMMAND_ACK (MAV_RESULT_ACCEPTED unless scripted)
//   parameters()  PARAM_REQUEST_LIST / PARAM_REQUEST_READ / PARAM_SET -> PARAM_VALUE
//   mission()     mission, fence and rally download and upload (MISSION_* protocol)
//   ftp()         MAVLink FTP reads of in-memory files
//   events()      REQUEST_EVENT -> EVENT or RESPONSE_EVENT_ERROR; sendEvent / current sequence
//   logs()        onboard logs: LOG_REQUEST_LIST, LOG_REQUEST_DATA, LOG_ERASE, LOG_REQUEST_END
//   shell()       the system shell on SERIAL_CONTROL device 10 (scripted answers, chunked output)
//   streams()     messages sent at chosen rates, changed by MAV_CMD_SET_MESSAGE_INTERVAL (none
//                 until addStream; the commands responder still acknowledges)
//   setRespondersEnabled(false) silences them all; each also has setEnabled.
//   TestVehicleImageTransfer(vehicle).sendImage(type, width, height, bytes, payload) sends an image
//   with the image transmission protocol (handshake, then ENCAPSULATED_DATA packets).
//   TestVehicleStandardModes(vehicle) answers AVAILABLE_MODES requests from a list of modes;
//   TestVehicleLogStreaming(vehicle) streams LOGGING_DATA(_ACKED) once logging starts.
//   TestVehicleCalibration(vehicle) answers PX4's calibration commands and plays scripted status texts.
//   TestVehicleCamera(vehicle, 100) is a MAVLink camera component: heartbeats, camera messages on
//   request or on cue, dropped requests, and every COMMAND_LONG addressed to it recorded.
//   TestVehicleGimbal(vehicle, 1, 154) is a gimbal manager (component 1) with its device (154):
//   manager information, status and device attitude on request or on cue, commands recorded.
//
// ArduPilot
//   setArduPilot(vehicleType)                   // autopilot 3 (MAV_AUTOPILOT_ARDUPILOTMEGA) and type
//   commands().setFollowsModeAndArming(true)    // accepted MAV_CMD_DO_SET_MODE changes the mode and
//                                               // MAV_CMD_COMPONENT_ARM_DISARM the armed flag, each
//                                               // reported with a HEARTBEAT before the COMMAND_ACK;
//                                               // a SET_MODE message (PX4's way) likewise
//   dataStreamRequests()                        // every REQUEST_DATA_STREAM received, in order
//   TestVehicleAPMCalibration(vehicle)          // plays the accelerometer and compass calibrations
//
// Threading: GUI thread only (the socket lives on it); one instance per simulated system.

#include "mavlink_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <memory>
#include <utility>

class QUdpSocket;
class TestVehicleCommands;
class TestVehicleEvents;
class TestVehicleFtp;
class TestVehicleLogs;
class TestVehicleMission;
class TestVehicleParameters;
class TestVehicleShell;
class TestVehicleStreams;

class TestVehicle : public QObject
{
    Q_OBJECT

public:
    struct Frame {
        qint64 msecs = 0; // since start()
        mavlink_message_t message;
        bool dropped = false; // hidden from the responders by a drop rule
    };
    using MessagePredicate = std::function<bool(const mavlink_message_t& message)>;

    // The channel tests pack messages on before handing them to sendMessage; the ground station
    // never uses it (its links take channels 1 to 15).
    static constexpr uint8_t packChannel = 0;

    explicit TestVehicle(QObject* parent = nullptr);
    ~TestVehicle() override;

    // Binds 127.0.0.1 on the port (0: any free one).
    bool start(quint16 port = 0);
    quint16 port() const;
    void setTarget(const QHostAddress& address, quint16 port);

    uint8_t systemId() const { return _systemId; }
    void setSystemId(uint8_t systemId) { _systemId = systemId; }
    uint8_t componentId() const { return _componentId; }
    void setComponentId(uint8_t componentId) { _componentId = componentId; }
    uint8_t autopilot() const { return _autopilot; }
    void setAutopilot(uint8_t autopilot) { _autopilot = autopilot; }
    uint8_t vehicleType() const { return _vehicleType; }
    void setVehicleType(uint8_t vehicleType) { _vehicleType = vehicleType; }
    void setMode(uint8_t baseMode, uint32_t customMode);
    uint8_t baseMode() const { return _baseMode; }
    uint32_t customMode() const { return _customMode; }
    void setArduPilot(uint8_t vehicleType)
    {
        _autopilot = 3;
        _vehicleType = vehicleType;
    }
    void setSystemStatus(uint8_t systemStatus) { _systemStatus = systemStatus; }
    void setMavlink1(bool mavlink1);
    void setNextSequence(uint8_t sequence) { _txStatus.current_tx_seq = sequence; }

    void sendHeartbeat();
    void startHeartbeats(int intervalMsecs = 1000);
    void stopHeartbeats();
    bool heartbeatsRunning() const { return _heartbeatTimer.isActive(); }

    void sendMessage(mavlink_message_t message);
    void sendMessageLater(int msecs, const mavlink_message_t& message);
    void schedule(int msecs, std::function<void()> step);
    void sendBytes(const QByteArray& bytes);

    // Packs with the vehicle's own ids: send(mavlink_pack_attitude, timeBootMs, roll, ...).
    template <typename... Fields, typename... Args>
    void send(uint16_t (*pack)(uint8_t, uint8_t, uint8_t, mavlink_message_t*, Fields...), Args&&... args)
    {
        mavlink_message_t message {};
        pack(_systemId, _componentId, packChannel, &message, std::forward<Args>(args)...);
        sendMessage(message);
    }

    const QList<Frame>& received() const { return _received; }
    QList<Frame> receivedOf(uint32_t msgid) const;
    int receivedCount(uint32_t msgid) const;
    void clearReceived() { _received.clear(); }
    qint64 elapsedMsecs() const { return _clock.isValid() ? _clock.elapsed() : 0; }
    int sentCount(uint32_t msgid) const;

    struct DataStreamRequest {
        uint8_t streamId = 0;
        uint16_t rateHz = 0;
        bool start = false;
    };
    QList<DataStreamRequest> dataStreamRequests() const;

    void dropOutgoing(uint32_t msgid, int nth, int count = 1);
    void dropOutgoingIf(MessagePredicate predicate, int count = 1);
    void dropIncoming(uint32_t msgid, int nth, int count = 1);
    void dropIncomingIf(MessagePredicate predicate, int count = 1);

    TestVehicleCommands& commands() { return *_commands; }
    TestVehicleParameters& parameters() { return *_parameters; }
    TestVehicleMission& mission() { return *_mission; }
    TestVehicleFtp& ftp() { return *_ftp; }
    TestVehicleEvents& events() { return *_events; }
    TestVehicleLogs& logs() { return *_logs; }
    TestVehicleShell& shell() { return *_shell; }
    TestVehicleStreams& streams() { return *_streams; }
    void setRespondersEnabled(bool enabled);

    // True when the message is addressed to this vehicle (or broadcast) by its target fields.
    bool isForMe(const mavlink_message_t& message) const;

signals:
    void messageReceived(const mavlink_message_t& message);
    void messageSent(const mavlink_message_t& message);

private:
    struct DropRule {
        MessagePredicate predicate;
        int skip = 0; // matching frames let through before the drops start
        int remaining = 0;
    };

    void _readDatagrams();
    void _handleMessage(const mavlink_message_t& message);
    static bool _applyDropRules(QList<DropRule>& rules, const mavlink_message_t& message);

    QUdpSocket* _socket = nullptr; // child
    QHostAddress _targetAddress;
    quint16 _targetPort = 0;
    QElapsedTimer _clock;
    QTimer _heartbeatTimer;

    uint8_t _systemId = 1;
    uint8_t _componentId = 1;
    uint8_t _autopilot = 12; // MAV_AUTOPILOT_PX4
    uint8_t _vehicleType = 2; // MAV_TYPE_QUADROTOR
    uint8_t _baseMode = 0;
    uint32_t _customMode = 0;
    uint8_t _systemStatus = 4; // MAV_STATE_ACTIVE

    mavlink_status_t _txStatus {};
    mavlink_status_t _rxStatus {};
    mavlink_message_t _rxBuffer {};

    QList<Frame> _received;
    QList<uint32_t> _sentIds;
    QList<DropRule> _outgoingDrops;
    QList<DropRule> _incomingDrops;

    std::unique_ptr<TestVehicleCommands> _commands;
    std::unique_ptr<TestVehicleParameters> _parameters;
    std::unique_ptr<TestVehicleMission> _mission;
    std::unique_ptr<TestVehicleFtp> _ftp;
    std::unique_ptr<TestVehicleEvents> _events;
    std::unique_ptr<TestVehicleLogs> _logs;
    std::unique_ptr<TestVehicleShell> _shell;
    std::unique_ptr<TestVehicleStreams> _streams;
};
