#pragma once

// The vehicle's gimbals, over the MAVLink gimbal protocol version 2 from the ground station's side.
// Discovery: every component that sends a heartbeat is asked for GIMBAL_MANAGER_INFORMATION; each
// (manager component, device id) named by a manager's information, status or a device's attitude
// becomes a Gimbal, which is asked for what it still lacks and, once information, status and
// attitude have all arrived, is listed in gimbals, published as the vehicle's fact group
// "gimbal<manager><device>" and, when none is yet, made the active gimbal. Control: angles, rates,
// retract and yaw lock go to the active gimbal's manager, after taking control of the gimbal when
// the ground station does not hold it; when another system holds it, nothing is sent and
// showAcquireGimbalControlPopup asks the operator. The joystick's gimbal actions land on the slots.
//
// Nothing is done until the vehicle's parameters are ready: earlier messages are ignored. Requests
// are bounded: 6 information requests per heartbeating component, and per gimbal 3 information,
// 6 status (at most one per second for this controller) and 3 attitude requests.
//
// Threading: GUI thread only. Owned by its vehicle; QML never takes ownership.

#include "mavlink_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class Gimbal;
class GimbalVehicle;
class QmlObjectListModel;

Q_MOC_INCLUDE("Gimbal.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class GimbalController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Gimbal* activeGimbal READ activeGimbal WRITE setActiveGimbal NOTIFY activeGimbalChanged)
    Q_PROPERTY(QmlObjectListModel* gimbals READ gimbals CONSTANT)

public:
    // Gimbal manager flags (GIMBAL_MANAGER_FLAGS) the controller sends and reads.
    enum ManagerFlags : uint32_t {
        FlagRetract = 1,
        FlagRollLock = 4,
        FlagPitchLock = 8,
        FlagYawLock = 16,
        FlagYawInVehicleFrame = 32,
        FlagYawInEarthFrame = 64,
    };

    static constexpr int defaultRateResendMsecs = 500;
    static constexpr int defaultStatusRequestIntervalMsecs = 1000;

    explicit GimbalController(std::unique_ptr<GimbalVehicle> vehicle, QObject* parent = nullptr);
    ~GimbalController() override;

    Gimbal* activeGimbal() const { return _activeGimbal; }
    // Null is refused (logged); the current one changes nothing.
    void setActiveGimbal(Gimbal* gimbal);
    QmlObjectListModel* gimbals() const { return _gimbals; }

    // Pan and tilt are fractions of the video, -1 to 1, right and up positive. A click points the
    // gimbal by the fields of view, a drag moves it by the slide speed; only the first four
    // arguments are used.
    Q_INVOKABLE void gimbalOnScreenControl(float panpct, float tiltpct, bool clickAndPoint, bool clickAndDrag,
        bool rateControl, bool retract = false, bool neutral = false, bool yawlock = false);
    // Degrees; the yaw relative to the vehicle's heading.
    Q_INVOKABLE void sendPitchBodyYaw(float pitch, float yaw, bool showError = true);
    // Degrees; the yaw relative to north, sent within -180 to 180.
    Q_INVOKABLE void sendPitchAbsoluteYaw(float pitch, float yaw, bool showError = true);
    Q_INVOKABLE void toggleGimbalRetracted(bool set = false);
    Q_INVOKABLE void toggleGimbalYawLock(bool set = false);
    Q_INVOKABLE void acquireGimbalControl();
    Q_INVOKABLE void releaseGimbalControl();
    // The active gimbal's pitchRate and yawRate, repeated every 500 ms until both are 0.
    Q_INVOKABLE void sendRate();

    // The protocol's intervals; tests shorten them.
    void setRateResendInterval(int msecs) { _rateSenderTimer.setInterval(msecs); }
    void setStatusRequestInterval(int msecs) { _statusRequestIntervalMsecs = msecs; }

public slots:
    // The joystick's gimbal actions.
    void gimbalYawLock(bool yawLock);
    void centerGimbal();
    void gimbalPitchStart(int direction);
    void gimbalYawStart(int direction);
    void gimbalPitchStop();
    void gimbalYawStop();

signals:
    void activeGimbalChanged();
    // A command was not sent because another system controls the gimbal.
    void showAcquireGimbalControlPopup();

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t& message);
    void _rateSenderTimeout();

private:
    // (manager component id, device id)
    using GimbalKey = std::pair<uint8_t, uint8_t>;

    struct PotentialManager {
        unsigned requestsLeft = 6;
        bool informationReceived = false;
    };

    void _handleHeartbeat(const mavlink_message_t& message);
    void _handleGimbalManagerInformation(const mavlink_message_t& message);
    void _handleGimbalManagerStatus(const mavlink_message_t& message);
    void _handleGimbalDeviceAttitudeStatus(const mavlink_message_t& message);
    Gimbal* _gimbalFor(const GimbalKey& key);
    void _checkComplete(Gimbal* gimbal, const GimbalKey& key);

    void _requestGimbalInformation(uint8_t componentId);
    void _requestGimbalStatus(Gimbal* gimbal, const GimbalKey& key);
    void _requestGimbalAttitude(const GimbalKey& key);

    // May the active gimbal be commanded now? Takes control first where needed.
    bool _tryGetGimbalControl();
    // DO_GIMBAL_MANAGER_PITCHYAW to the active gimbal with its device id as param 7.
    void _sendPitchYaw(float pitch, float yaw, float pitchRate, float yawRate, uint32_t flags, bool showError);
    void _sendFlagsOnly(uint32_t flags);
    void _sendToActiveGimbal(int command, bool showError, float param1, float param2, float param3, float param4,
        float param5, float param6, const std::function<void(int, int)>& handler = {});
    float _joystickSpeed() const;

    std::unique_ptr<GimbalVehicle> _vehicle;
    Gimbal* _activeGimbal = nullptr;
    QTimer _rateSenderTimer;
    std::map<uint8_t, PotentialManager> _potentialManagers;
    std::map<GimbalKey, Gimbal*> _potentialGimbals; // children
    QmlObjectListModel* _gimbals = nullptr; // child; the complete gimbals, in order of completion
    // This controller's last status request: one vehicle's gimbals never hold back another's.
    QElapsedTimer _sinceStatusRequest;
    int _statusRequestIntervalMsecs = defaultStatusRequestIntervalMsecs;
    QElapsedTimer _sinceBadAttitudeWarning;
};
