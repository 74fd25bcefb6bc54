/*
 * Finds the gimbals behind a vehicle's gimbal managers and steers the active one. Incoming
 * messages fill an entry keyed by manager component and device id, and _checkComplete() requests
 * what is still lacking until information, status and attitude have all arrived; only then is the
 * gimbal listed and published. Control calls act on _activeGimbal, mostly through
 * _tryGetGimbalControl(), and end in _sendToActiveGimbal(). Rates differ from angles in that a
 * timer repeats them until both are zero. Discovery has no timer of its own: it advances only when
 * a message comes in.
 */
#include "GimbalController.h"

#include "Fact.h"
#include "Gimbal.h"
#include "GimbalControllerSettings.h"
#include "GimbalVehicle.h"
#include "KVXLoggingCategory.h"
#include "QmlObjectListModel.h"
#include "mavlink_wire.h"
#include "msgs/gimbal_device_attitude_status.h"
#include "msgs/gimbal_manager_information.h"
#include "msgs/gimbal_manager_status.h"
#include "msgs/heartbeat.h"

#include <algorithm>
#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(GimbalLog, "GimbalLog")

namespace {

constexpr int commandSetMessageInterval = 511; // MAV_CMD_SET_MESSAGE_INTERVAL
constexpr int commandRequestMessage = 512; // MAV_CMD_REQUEST_MESSAGE
constexpr int commandPitchYaw = 1000; // MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW
constexpr int commandConfigure = 1001; // MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE
constexpr int gcsComponentId = 190; // MAV_COMP_ID_MISSIONPLANNER
// Device ids 1 to 6 are gimbals attached to their manager; above that a device id is the MAVLink
// component id of the gimbal device itself.
constexpr uint8_t lastAttachedDeviceId = 6;
// The last two status requests ask for a slow stream rather than the default rate.
constexpr float slowStatusIntervalUsecs = 5000000.0f;
constexpr int badAttitudeWarningMsecs = 10000;
constexpr float radToDeg = 57.29578f;

// NaN: a parameter left unset.
const float notSet = std::numeric_limits<float>::quiet_NaN();

struct EulerAngles {
    float roll = 0;
    float pitch = 0;
    float yaw = 0;
};

// Radians, from the quaternion (w, x, y, z) through its rotation matrix; the matrix elements are
// computed in double and kept as float, the angles in float.
EulerAngles eulerFromQuaternion(const float (&q)[4])
{
    const double w = q[0];
    const double x = q[1];
    const double y = q[2];
    const double z = q[3];
    const auto m01 = float(2.0 * (x * y - w * z));
    const auto m02 = float(2.0 * (x * z + w * y));
    const auto m00 = float(w * w + x * x - y * y - z * z);
    const auto m10 = float(2.0 * (x * y + w * z));
    const auto m11 = float(w * w - x * x + y * y - z * z);
    const auto m12 = float(2.0 * (y * z - w * x));
    const auto m20 = float(2.0 * (x * z - w * y));
    const auto m21 = float(2.0 * (y * z + w * x));
    const auto m22 = float(w * w - x * x - y * y + z * z);

    constexpr float halfPi = float(M_PI / 2.0);
    EulerAngles angles;
    // A unit quaternion may round just past 1 here.
    angles.pitch = std::asin(std::clamp(-m20, -1.0f, 1.0f));
    if (std::fabs(angles.pitch - halfPi) < 0.001f || std::fabs(angles.pitch + halfPi) < 0.001f) {
        angles.roll = 0;
        angles.yaw = std::atan2(m12 - m01, m02 + m11);
    } else {
        angles.roll = std::atan2(m21, m22);
        // For q = (0.7071, 0, 0, 0.7071), a quarter turn about z, m10 is 2 * w * z = 1 and m00 is
        // w * w - z * z = 0, so yaw is atan2(1, 0), or 90 degrees, while roll and pitch stay 0.
        angles.yaw = std::atan2(m10, m00);
    }
    return angles;
}

// Whether a yaw with these flags is relative to north (the device's and the manager's flags have
// the same bits): the frame flags decide, and without them the yaw lock.
bool yawInEarthFrame(uint32_t flags)
{
    if (flags & GimbalController::FlagYawInVehicleFrame) {
        return false;
    }
    if (flags & GimbalController::FlagYawInEarthFrame) {
        return true;
    }
    return (flags & GimbalController::FlagYawLock) != 0;
}

} // namespace

// The vehicle must not be null, since the methods use it without a check. The parameter is empty
// after the move, so the connection below has to go through _vehicle. The resend timer is only set
// up here; sendRate() starts it.
GimbalController::GimbalController(std::unique_ptr<GimbalVehicle> vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(std::move(vehicle))
    , _gimbals(new QmlObjectListModel(this))
{
    _rateSenderTimer.setInterval(defaultRateResendMsecs);
    connect(&_rateSenderTimer, &QTimer::timeout, this, &GimbalController::_rateSenderTimeout);
    connect(_vehicle.get(), &GimbalVehicle::messageReceived, this, &GimbalController::_mavlinkMessageReceived);
}

// _potentialGimbals holds each gimbal from its first message on, complete or not, so deleting
// through it reaches those that never got into _gimbals. The list and the active pointer are
// emptied first so that neither refers to a deleted gimbal.
GimbalController::~GimbalController()
{
    _rateSenderTimer.stop();
    _activeGimbal = nullptr;
    _gimbals->clear();
    for (const auto& entry : _potentialGimbals) {
        delete entry.second;
    }
    _potentialGimbals.clear();
}

// Refusing null means that an active gimbal, once there is one, can be replaced but not unset
// before destruction. The control methods still check for null, because there is none until the
// first gimbal completes.
void GimbalController::setActiveGimbal(Gimbal* gimbal)
{
    if (!gimbal) {
        qCDebug(GimbalLog) << "setActiveGimbal: refusing a null gimbal";
        return;
    }
    if (gimbal == _activeGimbal) {
        return;
    }
    _activeGimbal = gimbal;
    emit activeGimbalChanged();
}

// --- Discovery ---

void GimbalController::_mavlinkMessageReceived(const mavlink_message_t& message)
{
    // Messages that come earlier are dropped, not queued. Nothing is lost for good, as discovery
    // starts from whichever message arrives next.
    if (!_vehicle->parametersReady()) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION:
        _handleGimbalManagerInformation(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS:
        _handleGimbalManagerStatus(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS:
        _handleGimbalDeviceAttitudeStatus(message);
        break;
    default:
        break;
    }
}

void GimbalController::_handleHeartbeat(const mavlink_message_t& message)
{
    // The first heartbeat of a component creates its entry. A heartbeat does not show whether its
    // sender manages gimbals, so each sender is asked, and requestsLeft ends the asking for those
    // that never answer.
    PotentialManager& manager = _potentialManagers[message.compid];
    if (!manager.informationReceived && manager.requestsLeft > 0) {
        _requestGimbalInformation(message.compid);
        --manager.requestsLeft;
    }
}

void GimbalController::_handleGimbalManagerInformation(const mavlink_message_t& message)
{
    mavlink_gimbal_manager_information_t information {};
    mavlink_decode_gimbal_manager_information(&message, &information);
    if (information.gimbal_device_id == 0) {
        qCWarning(GimbalLog).nospace() << "_handleGimbalManagerInformation for invalid gimbal device: "
                                       << int(information.gimbal_device_id)
                                       << ", from component id: " << int(message.compid);
        return;
    }
    const GimbalKey key(message.compid, information.gimbal_device_id);
    // One manager may announce several devices, and each gets its own gimbal under its own key.
    // The manager's flag set below stops the requests made on heartbeats, while the gimbal's flag
    // stops those of _checkComplete().
    Gimbal* const gimbal = _gimbalFor(key);
    gimbal->managerCompid()->setRawValue(int(message.compid));
    gimbal->deviceId()->setRawValue(int(information.gimbal_device_id));
    gimbal->informationReceived = true;
    _potentialManagers[message.compid].informationReceived = true;
    _checkComplete(gimbal, key);
}

void GimbalController::_handleGimbalManagerStatus(const mavlink_message_t& message)
{
    mavlink_gimbal_manager_status_t status {};
    mavlink_decode_gimbal_manager_status(&message, &status);
    if (status.gimbal_device_id == 0) {
        return;
    }
    const GimbalKey key(message.compid, status.gimbal_device_id);
    Gimbal* const gimbal = _gimbalFor(key);

    // Status may come before information, in which case the new gimbal still has 0 for both ids
    // and takes them from here. An id that is already set is kept; a mismatch is only logged.
    const uint deviceId = gimbal->deviceId()->rawValue().toUInt();
    if (deviceId == 0) {
        gimbal->deviceId()->setRawValue(int(status.gimbal_device_id));
    } else if (deviceId != status.gimbal_device_id) {
        qCWarning(GimbalLog).nospace() << "conflicting GIMBAL_MANAGER_STATUS.gimbal_device_id: "
                                       << int(status.gimbal_device_id);
    }
    const uint managerCompid = gimbal->managerCompid()->rawValue().toUInt();
    if (managerCompid == 0) {
        gimbal->managerCompid()->setRawValue(int(message.compid));
    } else if (managerCompid != message.compid) {
        qCWarning(GimbalLog).nospace() << "conflicting GIMBAL_MANAGER_STATUS compid: " << int(message.compid);
    }
    gimbal->statusReceived = true;

    // Control counts as ours only if system and component both match. With a gcsSystemId() of 255,
    // a primary of 255/190 is ours and 255/191 is another's; if either id is 0 and it is not ours,
    // nobody has control and both flags are false.
    const bool haveControl
        = status.primary_control_sysid == _vehicle->gcsSystemId() && status.primary_control_compid == gcsComponentId;
    const bool othersHaveControl
        = !haveControl && status.primary_control_sysid != 0 && status.primary_control_compid != 0;
    gimbal->setGimbalHaveControl(haveControl);
    gimbal->setGimbalOthersHaveControl(othersHaveControl);
    _checkComplete(gimbal, key);
}

void GimbalController::_handleGimbalDeviceAttitudeStatus(const mavlink_message_t& message)
{
    mavlink_gimbal_device_attitude_status_t attitude {};
    mavlink_decode_gimbal_device_attitude_status(&message, &attitude);

    GimbalKey key;
    if (attitude.gimbal_device_id > lastAttachedDeviceId) {
        return;
    }
    if (attitude.gimbal_device_id != 0) {
        key = GimbalKey(message.compid, attitude.gimbal_device_id);
    } else {
        // From a MAVLink gimbal device: its manager is the one that named it.
        const auto found = std::find_if(_potentialGimbals.cbegin(), _potentialGimbals.cend(),
            [&message](const auto& entry) { return entry.second->deviceId()->rawValue().toUInt() == message.compid; });
        if (found == _potentialGimbals.cend()) {
            return;
        }
        key = GimbalKey(found->first.first, message.compid);
    }

    // A NaN would pass through the clamp and the trigonometry into the facts. The check comes
    // before _gimbalFor(), so a bad quaternion neither creates a gimbal nor counts as a received
    // attitude.
    const bool finite
        = std::all_of(std::begin(attitude.q), std::end(attitude.q), [](float v) { return std::isfinite(v); });
    if (!finite) {
        // One timer serves all gimbals, so a device that streams bad attitudes logs at most one
        // warning in ten seconds.
        if (!_sinceBadAttitudeWarning.isValid() || _sinceBadAttitudeWarning.elapsed() >= badAttitudeWarningMsecs) {
            _sinceBadAttitudeWarning.start();
            qCWarning(GimbalLog).nospace()
                << "GIMBAL_DEVICE_ATTITUDE_STATUS refused: quaternion not finite, from component id: "
                << int(message.compid);
        }
        return;
    }

    Gimbal* const gimbal = _gimbalFor(key);
    gimbal->setRetracted((attitude.flags & FlagRetract) != 0);
    gimbal->setYawLock((attitude.flags & FlagYawLock) != 0);

    const EulerAngles angles = eulerFromQuaternion(attitude.q);
    const float roll = angles.roll * radToDeg;
    const float pitch = angles.pitch * radToDeg;
    const float yaw = angles.yaw * radToDeg;
    gimbal->absoluteRoll()->setRawValue(roll);
    gimbal->absolutePitch()->setRawValue(pitch);

    const double heading = _vehicle->heading();
    if (yawInEarthFrame(attitude.flags)) {
        // A yaw of -170 at heading 100 gives -270, which becomes 90 relative to the vehicle. One
        // correction is enough for headings from 0 to 360: the lowest difference, -180 - 360 =
        // -540, becomes -180.
        double bodyYaw = yaw - heading;
        if (bodyYaw < -180.0) {
            bodyYaw += 360.0;
        }
        gimbal->absoluteYaw()->setRawValue(yaw);
        gimbal->bodyYaw()->setRawValue(float(bodyYaw));
    } else {
        // The reverse case: heading 350 with a yaw of 30 gives 380, which becomes 20. The highest
        // sum, 360 + 180 = 540, becomes 180, so here too a single correction will do.
        double absoluteYaw = heading + yaw;
        if (absoluteYaw > 180.0) {
            absoluteYaw -= 360.0;
        }
        gimbal->bodyYaw()->setRawValue(yaw);
        gimbal->absoluteYaw()->setRawValue(float(absoluteYaw));
    }
    gimbal->attitudeReceived = true;
    _checkComplete(gimbal, key);
}

// Looks the gimbal up or creates it with ids still at 0; the caller or a later message fills them
// in. Entries are not removed before the destructor, so the returned pointer stays valid for the
// controller's lifetime.
Gimbal* GimbalController::_gimbalFor(const GimbalKey& key)
{
    const auto found = _potentialGimbals.find(key);
    if (found != _potentialGimbals.end()) {
        return found->second;
    }
    auto* const gimbal = new Gimbal(this);
    _potentialGimbals.emplace(key, gimbal);
    return gimbal;
}

// Called after each accepted gimbal message. It sends the requests that are still due, each kind
// within its own budget, and completes the gimbal once all three parts are there. A lost answer is
// asked for again only when another message for this gimbal arrives.
void GimbalController::_checkComplete(Gimbal* gimbal, const GimbalKey& key)
{
    if (gimbal->complete) {
        return;
    }
    if (!gimbal->informationReceived && gimbal->informationRequestsLeft > 0) {
        _requestGimbalInformation(key.first);
        --gimbal->informationRequestsLeft;
    }
    // _sinceStatusRequest is shared, so a request for one gimbal also holds back those for the
    // others until the interval has passed. A request held back this way does not use up the
    // budget.
    if (!gimbal->statusReceived && gimbal->statusRequestsLeft > 0
        && (!_sinceStatusRequest.isValid() || _sinceStatusRequest.elapsed() > _statusRequestIntervalMsecs)) {
        _sinceStatusRequest.start();
        _requestGimbalStatus(gimbal, key);
        --gimbal->statusRequestsLeft;
    }
    if (!gimbal->attitudeReceived && gimbal->attitudeRequestsLeft > 0) {
        // Attitude waits for the information. Returning here skips nothing, as the gimbal cannot
        // be complete without either of them.
        if (!gimbal->informationReceived) {
            return;
        }
        if (key.second != 0) {
            _requestGimbalAttitude(key);
            --gimbal->attitudeRequestsLeft;
        }
    }
    if (!gimbal->informationReceived || !gimbal->statusReceived || !gimbal->attitudeReceived) {
        return;
    }
    // Set before anything is announced, so a later message, or a call back into this method from a
    // slot, returns at the top and cannot append or publish the gimbal twice.
    gimbal->complete = true;
    // The first gimbal to complete becomes active by itself; later ones leave the choice as it is.
    // The signal goes out before the gimbal is in the list.
    if (!_activeGimbal) {
        _activeGimbal = gimbal;
        emit activeGimbalChanged();
    }
    _gimbals->append(gimbal);
    _vehicle->publishFactGroup(gimbal, QStringLiteral("gimbal%1%2").arg(key.first).arg(key.second));
    qCDebug(GimbalLog) << "Gimbal complete: manager" << int(key.first) << "device" << int(key.second);
}

void GimbalController::_requestGimbalInformation(uint8_t componentId)
{
    _vehicle->sendCommand(componentId, commandRequestMessage, false,
        { float(MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION), 0, 0, 0, 0, 0, 0 });
}

void GimbalController::_requestGimbalStatus(Gimbal* gimbal, const GimbalKey& key)
{
    // The count is read before the caller lowers it: with 6, 5, 4 and 3 left the default rate (0)
    // is requested, with 2 and 1 left one message every 5 seconds.
    const float interval = gimbal->statusRequestsLeft > 2 ? 0.0f : slowStatusIntervalUsecs;
    _vehicle->sendCommand(key.first, commandSetMessageInterval, false,
        { float(MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS), interval, 0, 0, 0, 0, 0 });
}

void GimbalController::_requestGimbalAttitude(const GimbalKey& key)
{
    // An attached device has no component id of its own, so its manager is asked: key (1, 3) sends
    // to component 1, key (1, 154) to component 154.
    const uint8_t target = key.second <= lastAttachedDeviceId ? key.first : key.second;
    _vehicle->sendCommand(target, commandSetMessageInterval, false,
        { float(MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS), 0, 0, 0, 0, 0, 0 });
}

// --- Control ---

bool GimbalController::_tryGetGimbalControl()
{
    // Returns true when a command may be sent, which is not proof of control. If another system
    // has control, the user is asked through the popup signal and the command is dropped, not kept
    // for later.
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "No active gimbal: command not sent";
        return false;
    }
    if (_activeGimbal->gimbalOthersHaveControl()) {
        qCDebug(GimbalLog) << "Another system controls the gimbal: command not sent";
        emit showAcquireGimbalControlPopup();
        return false;
    }
    if (!_activeGimbal->gimbalHaveControl()) {
        // The command follows at once; the manager's status tells later whether control was given.
        acquireGimbalControl();
    }
    return true;
}

void GimbalController::acquireGimbalControl()
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "acquireGimbalControl: no active gimbal";
        return;
    }
    // The -1 pair leaves the secondary controller as it is, and the unused parameters are NaN. The
    // gimbal's control flags do not change here but with the next manager status, so commands sent
    // before that repeat this request.
    _sendToActiveGimbal(
        commandConfigure, true, float(_vehicle->gcsSystemId()), float(gcsComponentId), -1, -1, notSet, notSet);
}

void GimbalController::releaseGimbalControl()
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "releaseGimbalControl: no active gimbal";
        return;
    }
    // Here -3 asks the manager to remove us from primary control if we hold it. As with acquiring,
    // the flags follow only with the next status.
    _sendToActiveGimbal(commandConfigure, true, -3, -3, -1, -1, notSet, notSet);
}

void GimbalController::sendPitchBodyYaw(float pitch, float yaw, bool showError)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    // An angle replaces a running rate. If the timer went on, its next tick would send a rate
    // again and pull the gimbal off the requested angle.
    _rateSenderTimer.stop();
    _activeGimbal->absolutePitch()->setRawValue(0);
    _activeGimbal->setYawRate(0);
    _sendPitchYaw(pitch, yaw, notSet, notSet, FlagRollLock | FlagPitchLock | FlagYawInVehicleFrame, showError);
}

void GimbalController::sendPitchAbsoluteYaw(float pitch, float yaw, bool showError)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    // Brings a yaw that is up to one turn outside back into -180 to 180: 350 becomes -10 and -190
    // becomes 170. Callers may therefore pass heading plus body yaw without wrapping it.
    if (yaw > 180.0f) {
        yaw -= 360.0f;
    }
    if (yaw < -180.0f) {
        yaw += 360.0f;
    }
    _rateSenderTimer.stop();
    _activeGimbal->absolutePitch()->setRawValue(0);
    _activeGimbal->setYawRate(0);
    _sendPitchYaw(
        pitch, yaw, notSet, notSet, FlagRollLock | FlagPitchLock | FlagYawLock | FlagYawInEarthFrame, showError);
}

// Sends the stored rates of both axes in one command. While either is nonzero the timer calls this
// again at each interval; when both are zero the stop is sent and the timer ends.
void GimbalController::sendRate()
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    // The lock last reported by the device is sent along, so that turning the gimbal does not
    // change its yaw mode.
    const uint32_t flags = FlagRollLock | FlagPitchLock | (_activeGimbal->yawLock() ? FlagYawLock : 0u);
    const bool stopping = _activeGimbal->pitchRate() == 0.0f && _activeGimbal->yawRate() == 0.0f;
    // Before the send: a refusal may be reported before the send returns.
    if (stopping) {
        _rateSenderTimer.stop();
    } else {
        _rateSenderTimer.start();
    }
    // Stays empty for a nonzero rate, which needs no handler: if it is refused, the running timer
    // sends the current rates again anyway.
    GimbalVehicle::CommandHandler stopRefused;
    if (stopping) {
        // The queue refuses a rate while the previous one still waits for its answer: a refused stop
        // would leave the gimbal turning, so it goes again at the next tick.
        stopRefused = [this](int, int failureCode) {
            // The rates are checked again because the answer may come later, when the user has
            // already started a new movement. If both are still zero, the timer's next tick runs
            // sendRate(), which stops the timer and sends the stop once more.
            if (failureCode == GimbalVehicle::failureDuplicate && _activeGimbal && _activeGimbal->pitchRate() == 0.0f
                && _activeGimbal->yawRate() == 0.0f) {
                _rateSenderTimer.start();
            }
        };
    }
    _sendToActiveGimbal(commandPitchYaw, false, notSet, notSet, _activeGimbal->pitchRate(), _activeGimbal->yawRate(),
        float(flags), 0, stopRefused);
}

void GimbalController::_rateSenderTimeout()
{
    sendRate();
}

void GimbalController::toggleGimbalRetracted(bool set)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    _sendFlagsOnly(set ? FlagRetract : 0u);
}

void GimbalController::toggleGimbalYawLock(bool set)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    // The yaw flag also decides which yaw _sendFlagsOnly() sends: the one relative to north when
    // locking, the one relative to the vehicle when unlocking.
    _sendFlagsOnly(FlagRollLock | FlagPitchLock | (set ? FlagYawLock : 0u));
}

void GimbalController::gimbalYawLock(bool yawLock)
{
    toggleGimbalYawLock(yawLock);
}

void GimbalController::centerGimbal()
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "centerGimbal: no active gimbal";
        return;
    }
    sendPitchBodyYaw(0, 0, true);
}

float GimbalController::_joystickSpeed() const
{
    GimbalControllerSettings* const settings = _vehicle->settings();
    return settings ? settings->joystickButtonsSpeed()->rawValue().toFloat() : 20.0f;
}

// Stores the rate and leaves the sending to sendRate(), which adds the rate of the other axis.
// With the fallback speed of 20, direction -1 gives -20. The null check has to come first because
// the rate is written before sendRate() makes its own check.
void GimbalController::gimbalPitchStart(int direction)
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "gimbalPitchStart: no active gimbal";
        return;
    }
    _activeGimbal->setPitchRate(float(direction) * _joystickSpeed());
    sendRate();
}

void GimbalController::gimbalYawStart(int direction)
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "gimbalYawStart: no active gimbal";
        return;
    }
    _activeGimbal->setYawRate(float(direction) * _joystickSpeed());
    sendRate();
}

void GimbalController::gimbalPitchStop()
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "gimbalPitchStop: no active gimbal";
        return;
    }
    // Only this axis is cleared. If yaw is still turning at 20, sendRate() sends pitch 0 with yaw
    // 20 and keeps the timer running; the final stop comes when yaw is cleared too.
    _activeGimbal->setPitchRate(0);
    sendRate();
}

void GimbalController::gimbalYawStop()
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "gimbalYawStop: no active gimbal";
        return;
    }
    _activeGimbal->setYawRate(0);
    sendRate();
}

void GimbalController::gimbalOnScreenControl(
    float panpct, float tiltpct, bool clickAndPoint, bool clickAndDrag, bool, bool, bool, bool)
{
    if (!_activeGimbal) {
        qCDebug(GimbalLog) << "gimbalOnScreenControl: no active gimbal";
        return;
    }
    GimbalControllerSettings* const settings = _vehicle->settings();
    const float pitchNow = _activeGimbal->absolutePitch()->rawValue().toFloat();
    const float yawNow = _activeGimbal->bodyYaw()->rawValue().toFloat();
    float pitch = 0;
    float yaw = 0;
    // A point is scaled by half the field of view: panpct 0.5 at 70 degrees adds 17.5 degrees. A
    // drag takes a tenth of the slide speed: 0.5 at speed 30 adds 1.5 degrees. If both flags are
    // set, the point wins; with neither, nothing is sent.
    if (clickAndPoint) {
        const float hfov = settings ? settings->CameraHFov()->rawValue().toFloat() : 70.0f;
        const float vfov = settings ? settings->CameraVFov()->rawValue().toFloat() : 70.0f;
        pitch = pitchNow + tiltpct * vfov * 0.5f;
        yaw = yawNow + panpct * hfov * 0.5f;
    } else if (clickAndDrag) {
        const float speed = settings ? settings->CameraSlideSpeed()->rawValue().toFloat() : 30.0f;
        pitch = pitchNow + tiltpct * speed * 0.1f;
        yaw = yawNow + panpct * speed * 0.1f;
    } else {
        return;
    }
    // The target was built on the yaw relative to the vehicle, so a locked gimbal needs the
    // heading added: 350 + 30 = 380, which sendPitchAbsoluteYaw() turns into 20.
    if (_activeGimbal->yawLock()) {
        sendPitchAbsoluteYaw(pitch, float(_vehicle->heading()) + yaw, false);
    } else {
        sendPitchBodyYaw(pitch, yaw, false);
    }
}

void GimbalController::_sendPitchYaw(
    float pitch, float yaw, float pitchRate, float yawRate, uint32_t flags, bool showError)
{
    _sendToActiveGimbal(commandPitchYaw, showError, pitch, yaw, pitchRate, yawRate, float(flags), 0);
}

// The command always carries angles, so the present attitude is sent as the target and only the
// mode changes. With heading 350 and the gimbal 30 degrees to the right, a yaw lock sends 20 and
// an unlock sends 30. Callers must have checked _activeGimbal.
void GimbalController::_sendFlagsOnly(uint32_t flags)
{
    const float yaw = yawInEarthFrame(flags) ? _activeGimbal->absoluteYaw()->rawValue().toFloat()
                                             : _activeGimbal->bodyYaw()->rawValue().toFloat();
    _sendPitchYaw(_activeGimbal->absolutePitch()->rawValue().toFloat(), yaw, notSet, notSet, flags, true);
}

// The last step of each control command. The manager component is the addressee, and the device id
// goes in the seventh parameter to tell apart gimbals that share a manager. _activeGimbal must not
// be null.
void GimbalController::_sendToActiveGimbal(int command, bool showError, float param1, float param2, float param3,
    float param4, float param5, float param6, const GimbalVehicle::CommandHandler& handler)
{
    const int managerCompid = _activeGimbal->managerCompid()->rawValue().toInt();
    const auto deviceId = _activeGimbal->deviceId()->rawValue().toFloat();
    _vehicle->sendCommand(
        managerCompid, command, showError, { param1, param2, param3, param4, param5, param6, deviceId }, this, handler);
}
