// The Vehicle's state bookkeeping: status texts into pre-arm errors and announcements, RC signal
// strength, distances and headings, the flight timers, capabilities and the protocol version, and
// the small setters other parts of the system call.

#include "Vehicle.h"
#include "VehicleMessageDispatch.h"

#include "AppSettings.h"
#include "AudioOutput.h"
#include "EventHandler.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXPositionManager.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "StatusTextHandler.h"
#include "SysStatusSensorInfo.h"
#include "TrajectoryPoints.h"
#include "VehicleLinkManager.h"
#include "VideoSettings.h"
#include "mavlink_wire.h"
#include "msgs/current_mode.h"
#include "msgs/heartbeat.h"
#include "msgs/rc_channels.h"
#include "msgs/statustext.h"

#include <QtCore/QTimer>

#include <cmath>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr uint8_t baseModeSafetyArmed = 128; // MAV_MODE_FLAG_SAFETY_ARMED
constexpr uint64_t capabilityMavlink2 = 0x2000; // MAV_PROTOCOL_CAPABILITY_MAVLINK2
// Readings run from 0 to 100; this value lies outside them and marks both an unseeded store and a
// reading that cannot be shown.
constexpr int rssiUnknown = 255;
constexpr float rssiKeep = 0.9f; // the smoothing weight of the previous value, as a float
constexpr double headingToHomeMinimumMetres = 1.0;
constexpr double headingToNextWPMinimumMetres = 5.0;

double nan()
{
    return std::nan("");
}

} // namespace

// A status text makes a round trip: the dispatch hands STATUSTEXT to the handler, its
// textMessageReceived leads to _textMessageReceived, and that passes the accepted text back to the
// handler to be listed. The trajectory points, parameter manager, link manager and message
// dispatch are used here as they stand, so they have to exist before this call.
void Vehicle::_setUpStateBookkeeping()
{
    _statusTextHandler = new StatusTextHandler(this);
    connect(_statusTextHandler, &StatusTextHandler::messageTypeChanged, this, &Vehicle::messageTypeChanged);
    connect(_statusTextHandler, &StatusTextHandler::messageCountChanged, this, &Vehicle::messageCountChanged);
    connect(_statusTextHandler, &StatusTextHandler::newFormattedMessage, this, &Vehicle::newFormattedMessage);
    connect(_statusTextHandler, &StatusTextHandler::textMessageReceived, this,
        [this](MAV_COMPONENT componentId, MAV_SEVERITY severity, const QString& text, const QString& description) {
            _textMessageReceived(int(componentId), int(severity), text, description);
        });
    connect(_statusTextHandler, &StatusTextHandler::newErrorMessage, this, &Vehicle::_errorMessageReceived);
    _sysStatusSensorInfo = new SysStatusSensorInfo(this);

    _prearmErrorTimer = new QTimer(this);
    // Single shot: an error is cleared once after its time, and setPrearmError starts the timer
    // again for the next one.
    _prearmErrorTimer->setSingleShot(true);
    _prearmErrorTimer->setInterval(prearmErrorTimeoutMsecs);
    connect(_prearmErrorTimer, &QTimer::timeout, this, &Vehicle::_prearmErrorTimeout);
    _flightTimeTimer = new QTimer(this);
    _flightTimeTimer->setInterval(flightTimeUpdateMsecs);
    connect(_flightTimeTimer, &QTimer::timeout, this, &Vehicle::_updateFlightTime);

    connect(this, &Vehicle::coordinateChanged, this, &Vehicle::_updateDistanceHeadingToHome);
    connect(this, &Vehicle::coordinateChanged, this, &Vehicle::_updateDistanceToGCS);
    connect(this, &Vehicle::coordinateChanged, _trajectoryPoints, &TrajectoryPoints::_vehicleCoordinateChanged);
    connect(this, &Vehicle::homePositionChanged, this, &Vehicle::_updateDistanceHeadingToHome);
    // hobbsMeterChanged is also the request to refresh: _vehicleParamLoaded emits it, and this
    // connection then writes the new text into the fact.
    connect(this, &Vehicle::hobbsMeterChanged, this, &Vehicle::_updateHobbsMeter);
    if (KVXPositionManager* const position = KVXPositionManager::instance()) {
        connect(position, &KVXPositionManager::gcsPositionChanged, this, &Vehicle::_updateDistanceToGCS);
    }
    connect(_parameterManager, &ParameterManager::parametersReadyChanged, this, &Vehicle::_parametersReady);
    connect(_vehicleLinkManager, &VehicleLinkManager::primaryLinkChanged, this, &Vehicle::_updateMavlinkSigning);
    if (AppSettings* const settings = _services.settings() ? _services.settings()->appSettings() : nullptr) {
        // Queued: the links set their channels up from the new key first.
        connect(settings->mavlink2SigningKey(), &Fact::rawValueChanged, this, &Vehicle::_updateMavlinkSigning,
            Qt::QueuedConnection);
    }
    // Run once by hand, because the facts would otherwise hold their initial values until the
    // first position arrives; without valid positions they become NaN here.
    _updateDistanceHeadingToHome();
    _updateDistanceToGCS();

    // An offline editing vehicle has no radio and no messages to follow, so the connections and
    // message handlers below are left out for it.
    if (_offlineEditingVehicle) {
        return;
    }
    connect(this, &Vehicle::remoteControlRSSIChanged, this, &Vehicle::_remoteControlRSSIChanged);
    if (MultiVehicleManager* const manager = _multiVehicleManager()) {
        connect(
            manager, &MultiVehicleManager::parameterReadyVehicleAvailableChanged, this, &Vehicle::_vehicleParamLoaded);
    }
    if (MAVLinkProtocol* const protocol = _services.protocol()) {
        connect(protocol, &MAVLinkProtocol::mavlinkMessageStatus, this, &Vehicle::_mavlinkMessageStatus);
    }
    // HEARTBEAT (arming, modes), SYS_STATUS (sensors) and RC_CHANNELS (the receiver's rssi) reach
    // the bookkeeping through the telemetry handlers; these two are its own.
    _messageDispatch->addHandler(MAVLINK_MSG_ID_STATUSTEXT, this,
        [this](const mavlink_message_t& message) { _statusTextHandler->handleMessage(message); });
    _messageDispatch->addHandler(
        MAVLINK_MSG_ID_CURRENT_MODE, this, [this](const mavlink_message_t& message) { _onCurrentMode(message); });
}

// Reads the signing state from the MAVLink channel of the primary link. No link, or a link without
// a channel yet, counts as not signing, and the signal goes out only when the answer changes.
void Vehicle::_updateMavlinkSigning()
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    const mavlink_status_t* const status = link && link->mavlinkChannelIsSet()
        ? mavlink_get_channel_status(static_cast<mavlink_channel_t>(link->mavlinkChannel()))
        : nullptr;
    const bool signing = status && status->signing;
    if (signing != _mavlinkSigning) {
        _mavlinkSigning = signing;
        emit mavlinkSigningChanged();
    }
}

// --- Status texts ---

void Vehicle::_textMessageReceived(int componentid, int severity, QString text, QString description)
{
    // Dropped before anything else happens, so such a text is neither spoken nor signalled nor
    // listed, and it does not touch the pre-arm error.
    if (px4Firmware() && text.endsWith(QLatin1Char('\t'))) {
        qCDebug(VehicleLog) << "Dropping status text ending in a tab" << text;
        return;
    }

    // "PreArm" must match in case and counts at any severity. "preflight" matches in any case, but
    // only with a severity number of MAV_SEVERITY_CRITICAL or above.
    const bool prearm = text.startsWith(QLatin1String("PreArm"))
        || (text.startsWith(QLatin1String("preflight"), Qt::CaseInsensitive) && severity >= MAV_SEVERITY_CRITICAL);
    bool repeat = false;
    if (prearm) {
        // Handlers are kept per component, so only the component that sent the text decides. If
        // its events cover the health and arming checks, the text would report the same problem a
        // second time.
        const auto handler = _eventHandlers.find(uint8_t(componentid));
        if (handler != _eventHandlers.end() && handler->second->supportsHealthAndArmingChecks()) {
            qCDebug(VehicleLog) << "Dropping pre-arm text the events report already" << text;
            return;
        }
        // A monotonic clock: a change of the wall clock must neither silence nor repeat these.
        const qint64 now = _monotonicClock.elapsed();
        // Forgets texts whose window has passed, which keeps the map from growing with every
        // different text. The entry of the current text may stay, since the check below looks at
        // its age anyway. erase returns the next iterator, so the loop must not advance again
        // after it.
        for (auto it = _recentPrearmTexts.begin(); it != _recentPrearmTexts.end();) {
            it = now - it->second >= _prearmRepeatWindowMsecs && it->first != text ? _recentPrearmTexts.erase(it)
                                                                                   : std::next(it);
        }
        const auto recent = _recentPrearmTexts.find(text);
        // With a window of 10000 ms, a text stored at 5000 is a repeat at 14999 and counts as new
        // at 15000. A repeat does not renew the stored time, so a text that keeps coming is let
        // through once per window instead of being silenced for good.
        repeat = recent != _recentPrearmTexts.end() && now - recent->second < _prearmRepeatWindowMsecs;
        if (!repeat) {
            _recentPrearmTexts[text] = now;
            setPrearmError(text);
        }
    }

    // A leading '#' asks for speech whatever the severity, and is removed even from a repeat so
    // that it never shows in the list. Without the mark, texts from emergency down to notice are
    // spoken, as lower numbers are more severe; info and debug stay silent.
    if (text.startsWith(QLatin1Char('#'))) {
        text.remove(0, 1);
        if (!repeat) {
            _speak(text);
        }
    } else if (severity <= MAV_SEVERITY_NOTICE && !repeat) {
        _speak(text);
    }

    // Repeated pre-arm texts still get here: the window holds back only the speech and the pre-arm
    // error. The signal carries the plain text, while the handler expects it HTML-escaped.
    emit textMessageReceived(_id, componentid, severity, text, description);
    _statusTextHandler->handleHTMLEscapedTextMessage(static_cast<MAV_COMPONENT>(componentid),
        static_cast<MAV_SEVERITY>(severity), text.toHtmlEscaped(), description);
    // Only now does the list hold the new line: the handler announces a line before it keeps it, so
    // a view that read the list on that announcement would always miss the newest line.
    emit formattedMessagesChanged();
}

// With several vehicles connected, only the active one may bring its errors up before the
// operator.
void Vehicle::_errorMessageReceived(const QString& text)
{
    if (_isActiveVehicle) {
        KVXAppServices::showCriticalVehicleMessage(text);
    }
}

void Vehicle::_speak(const QString& text)
{
    if (AudioOutput* const audio = AudioOutput::instance()) {
        audio->say(text.toLower());
    }
}

// Starting a running timer begins its period anew, so the newest error stays for the full time. An
// empty text clears the error and needs no timer.
void Vehicle::setPrearmError(const QString& prearmError)
{
    _prearmError = prearmError;
    emit prearmErrorChanged(_prearmError);
    if (!_prearmError.isEmpty()) {
        _prearmErrorTimer->start();
    }
}

// The repeat window applies from the next pre-arm text on. Qt restarts a running timer when its
// interval is set, so an error already on display gets the whole new time.
void Vehicle::setPrearmTiming(int errorTimeoutMsecs, int repeatWindowMsecs)
{
    _prearmErrorTimer->setInterval(errorTimeoutMsecs);
    _prearmRepeatWindowMsecs = repeatWindowMsecs;
}

void Vehicle::_prearmErrorTimeout()
{
    _prearmError.clear();
    emit prearmErrorChanged(_prearmError);
}

// --- Radio, distances, headings ---

void Vehicle::_remoteControlRSSIChanged(uint8_t rssi)
{
    // Exponential smoothing: nine tenths of the old value plus a tenth of the new. From a store of
    // 80, a reading of 50 gives about 72 + 5 = 77. A reading above 100 shows as 255 and leaves the
    // store alone, so smoothing later resumes from the last good value.
    int rcRSSI = rssiUnknown;
    if (rssi <= 100) {
        // The first valid reading seeds the store; otherwise the average would start at 255 and
        // take many messages to come down.
        if (_rcRSSIStore == rssiUnknown) {
            _rcRSSIStore = rssi;
        }
        // The float weight is slightly below 0.9 once widened to double, so a steady 100 settles
        // just under 100 and is rounded up to 100, not to 101.
        _rcRSSIStore = _rcRSSIStore * double(rssiKeep) + rssi * 0.1;
        // Rounding up alone would keep a fading signal at 1 for a long time, because the average
        // only approaches zero; below 0.1 it is shown as 0.
        rcRSSI = _rcRSSIStore < 0.1 ? 0 : int(std::ceil(_rcRSSIStore));
    }
    if (rcRSSI != _rcRSSI) {
        _rcRSSI = rcRSSI;
        emit rcRSSIChanged(_rcRSSI);
    }
}

// Runs when either the vehicle or its home moves. Within a metre of home the direction would jump
// about with position noise, so the heading is NaN there while the distance is still given.
void Vehicle::_updateDistanceHeadingToHome()
{
    if (_coordinate.isValid() && _homePosition.isValid()) {
        const double distance = _coordinate.distanceTo(_homePosition);
        distanceToHome()->setRawValue(distance);
        headingToHome()->setRawValue(
            distance > headingToHomeMinimumMetres ? _coordinate.azimuthTo(_homePosition) : nan());
    } else {
        distanceToHome()->setRawValue(nan());
        headingToHome()->setRawValue(nan());
    }
}

// Follows both the vehicle's and the ground station's position; if either is missing or invalid,
// the distance is NaN.
void Vehicle::_updateDistanceToGCS()
{
    const KVXPositionManager* const position = KVXPositionManager::instance();
    const QGeoCoordinate gcs = position ? position->gcsPosition() : QGeoCoordinate();
    distanceToGCS()->setRawValue(_coordinate.isValid() && gcs.isValid() ? _coordinate.distanceTo(gcs) : nan());
}

// Any case without a usable direction gives NaN, so an old heading does not linger: an index
// outside the list, an unknown vehicle position, an invalid item, one at longitude 0, or one no
// more than 5 m away.
void Vehicle::updateHeadingToNextWP(int currentIndex, const QList<QGeoCoordinate>& missionItemCoordinates)
{
    double heading = nan();
    if (currentIndex >= 0 && currentIndex < missionItemCoordinates.count() && _coordinate.isValid()) {
        const QGeoCoordinate& item = missionItemCoordinates.at(currentIndex);
        if (item.isValid() && item.longitude() != 0 && _coordinate.distanceTo(item) > headingToNextWPMinimumMetres) {
            heading = _coordinate.azimuthTo(item);
        }
    }
    headingToNextWP()->setRawValue(heading);
}

void Vehicle::updateMissionItemIndex(int currentIndex)
{
    // A cleared current item (-1, as ArduPilot reports it) shows as no item, 0; written as -1 the
    // unsigned fact would refuse it and keep showing the previous item.
    if (currentIndex < 0) {
        missionItemIndex()->setRawValue(0);
        return;
    }
    // Where the firmware's mission has a home item at the front, the index is used as it is.
    // Without one it is moved up by one, so the first item, index 0, shows as 1, and 0 stays free
    // to mean no item.
    missionItemIndex()->setRawValue(currentIndex + (_firmwarePlugin->missionHasHomeItem() ? 0 : 1));
}

// Sends the ground station's position as the new home, provided the setting allows it, the
// firmware supports the command for this vehicle class and both positions are valid. A refusal is
// not shown to the operator, as the command goes out with showError false.
void Vehicle::_updateHomepoint()
{
    SettingsManager* const settings = _services.settings();
    FlyViewSettings* const flyView = settings ? settings->flyViewSettings() : nullptr;
    const KVXPositionManager* const position = KVXPositionManager::instance();
    if (!flyView || !position || !flyView->updateHomePosition()->rawValue().toBool()) {
        return;
    }
    if (!_firmwarePlugin->supportedMissionCommands(vehicleClass()).contains(MAV_CMD_DO_SET_HOME)) {
        return;
    }
    const QGeoCoordinate gcs = position->gcsPosition();
    if (!_coordinate.isValid() || !gcs.isValid()) {
        return;
    }
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_SET_HOME, false, 0, 0, 0, 0, float(gcs.latitude()),
        float(gcs.longitude()), float(gcs.altitude()));
}

// --- Arming and flight time ---

void Vehicle::_applyArmedState(bool armed)
{
    // A repeated report must do nothing: with each heartbeat passing through here, the flight time
    // and the trail would otherwise start over every time.
    if (armed == _armed) {
        return;
    }
    // Stored before the signal, so a slot that asks the vehicle already gets the new state.
    _armed = armed;
    emit armedChanged(_armed);
    if (!_armed) {
        // The trail stays on the map until the next arming. The video manager, above the vehicle,
        // stops the video on the active vehicle's armedChanged.
        _trajectoryPoints->stop();
        _flightTimeTimer->stop();
        SettingsManager* const settings = _services.settings();
        VideoSettings* const video = settings ? settings->videoSettings() : nullptr;
        // Writes to the setting itself, so the stream stays off after the next arming until
        // something enables it again.
        if (video && video->disableWhenDisarmed()->rawValue().toBool()) {
            video->streamEnabled()->setRawValue(false);
        }
        return;
    }
    // Flight time, distance, trail and camera points restart at arming and not at disarming, so
    // the last flight's values can still be read on the ground.
    _flightElapsedTimer.start();
    _flightTimeTimer->start();
    flightDistance()->setRawValue(0);
    flightTime()->setRawValue(0);
    _trajectoryPoints->start();
    _clearCameraTriggerPoints();
}

void Vehicle::_clearCameraTriggerPoints()
{
    // Deleted later: QML may still hold the points for this frame.
    _cameraTriggerPoints->clearAndDeleteContents();
}

void Vehicle::_updateFlightTime()
{
    // Integer division gives whole seconds: 1999 ms is shown as 1.
    flightTime()->setRawValue(double(_flightElapsedTimer.elapsed() / 1000));
}

void Vehicle::_updateHobbsMeter()
{
    hobbs()->setRawValue(_firmwarePlugin->totalFlightTimeText(this));
}

void Vehicle::_vehicleParamLoaded(bool ready)
{
    if (ready) {
        emit hobbsMeterChanged();
    }
}

// Can run more than once with ready false; the first run with ready true disconnects it, so the
// auto-disarm connection below is made a single time.
void Vehicle::_parametersReady(bool ready)
{
    _sendKVXTimeToVehicle();
    _sendKVXTimeToVehicle();
    if (ready) {
        disconnect(_parameterManager, &ParameterManager::parametersReadyChanged, this, &Vehicle::_parametersReady);
        const QString autoDisarmName = _firmwarePlugin->autoDisarmParameter(this);
        // The parameter's name depends on the firmware and may be empty. Later changes are passed
        // on through the connection, and the one signal sent by hand announces the value that is
        // already there.
        if (!autoDisarmName.isEmpty() && _parameterManager->parameterExists(-1, autoDisarmName)) {
            connect(_parameterManager->getParameter(-1, autoDisarmName), &Fact::rawValueChanged, this,
                &Vehicle::autoDisarmChanged);
            emit autoDisarmChanged();
        }
        // The initial-connect sequence follows the readiness itself (its parameter step).
    }
    // Asked again on every run, ready or not, as the answers may change once the parameters are
    // there.
    _haveMRSpeedLimits = _firmwarePlugin->multiRotorSpeedLimitsAvailable(this);
    _haveFWSpeedLimits = _firmwarePlugin->fixedWingAirSpeedLimitsAvailable(this);
    emit haveMRSpeedLimChanged();
    emit haveFWSpeedLimChanged();
}

void Vehicle::_mavlinkMessageStatus(
    int uasId, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss, float lossPercent)
{
    // The status signal is shared by all vehicles, so reports for other system ids are ignored
    // here.
    if (uasId != _id) {
        return;
    }
    _mavlinkSentCount = totalSent;
    _mavlinkReceivedCount = totalReceived;
    _mavlinkLossCount = totalLoss;
    _mavlinkLossPercent = double(lossPercent);
    emit mavlinkStatusChanged();
}

void Vehicle::_orbitTelemetryTimeout()
{
    _orbitActive = false;
    emit orbitActiveChanged(false);
}

void Vehicle::_onCurrentMode(const mavlink_message_t& message)
{
    mavlink_current_mode_t currentMode {};
    mavlink_decode_current_mode(&message, &currentMode);
    // Zero means that no intended mode was given, so a target learned earlier is kept.
    if (currentMode.intended_custom_mode != 0) {
        _targetCustomMode = currentMode.intended_custom_mode;
        _targetCustomModeKnown = true;
    }
}

// --- Capabilities and protocol version ---

void Vehicle::setMaxProtocolVersion(unsigned maxProtocolVersion)
{
    // The maximum version and the capabilities can arrive in either order. Both setters' results
    // are needed, so _updateProtocolVersion does nothing until the second is known.
    _maxProtocolVersion = maxProtocolVersion;
    _maxProtocolVersionKnown = true;
    _updateProtocolVersion();
}

void Vehicle::_updateProtocolVersion()
{
    if (!_maxProtocolVersionKnown || !_capabilitiesKnown) {
        return;
    }
    unsigned version = _maxProtocolVersion;
    // A maximum of 0 says nothing about the version, so the capability bit decides: 200 with it,
    // 100 without.
    if (version == 0) {
        version = (_capabilityBits & capabilityMavlink2) ? 200 : 100;
    }
    // Only ever lowered: a link once asked for MAVLink 1 must not be pushed back to 2.
    if (_requestedProtocolVersion == 0 || _requestedProtocolVersion > version) {
        _requestedProtocolVersion = version;
        emit requestProtocolVersion(version);
    }
}

// --- Setters ---

void Vehicle::setFirmwareCustomVersion(int majorVersion, int minorVersion, int patchVersion)
{
    _firmwareCustomMajorVersion = majorVersion;
    _firmwareCustomMinorVersion = minorVersion;
    _firmwareCustomPatchVersion = patchVersion;
    emit firmwareCustomVersionChanged();
}

void Vehicle::setVehicleUID(quint64 uid)
{
    _vehicleUID = uid;
    emit vehicleUIDChanged();
}

// Only an offline vehicle may be given its component id this way; on any other the call is logged
// and ignored.
void Vehicle::setOfflineEditingDefaultComponentId(int defaultComponentId)
{
    if (!_offlineEditingVehicle) {
        qCWarning(VehicleLog) << "Call to Vehicle::setOfflineEditingDefaultComponentId on vehicle which is not offline";
        return;
    }
    _defaultComponentId = defaultComponentId;
}

void Vehicle::setInitialPlanRequestComplete()
{
    _initialPlanRequestComplete = true;
    emit initialPlanRequestCompleteChanged(true);
}

// Besides connecting, this applies the present settings at once. The vehicle type is in place
// before the firmware slot is called by hand, so that slot runs with the new type.
void Vehicle::followOfflineVehicleSettings()
{
    AppSettings* const settings = _services.settings() ? _services.settings()->appSettings() : nullptr;
    if (!settings) {
        return;
    }
    // UniqueConnection lets this be called repeatedly without the slot running twice per change.
    // It works only with member function pointers, so a lambda could not take the slot's place.
    connect(settings->offlineEditingFirmwareClass(), &Fact::rawValueChanged, this,
        &Vehicle::_offlineFirmwareTypeSettingChanged, Qt::UniqueConnection);
    connect(settings->offlineEditingVehicleClass(), &Fact::rawValueChanged, this,
        &Vehicle::_offlineVehicleTypeSettingChanged, Qt::UniqueConnection);
    _vehicleType = settings->offlineEditingVehicleClass()->rawValue().toInt();
    emit vehicleTypeChanged();
    _offlineFirmwareTypeSettingChanged(settings->offlineEditingFirmwareClass()->rawValue());
}

// Each disconnect must name the same signal and slot as in followOfflineVehicleSettings. The type
// and firmware taken over last remain in force.
void Vehicle::stopFollowingOfflineVehicleSettings()
{
    AppSettings* const settings = _services.settings() ? _services.settings()->appSettings() : nullptr;
    if (!settings) {
        return;
    }
    disconnect(settings->offlineEditingFirmwareClass(), &Fact::rawValueChanged, this,
        &Vehicle::_offlineFirmwareTypeSettingChanged);
    disconnect(settings->offlineEditingVehicleClass(), &Fact::rawValueChanged, this,
        &Vehicle::_offlineVehicleTypeSettingChanged);
}
