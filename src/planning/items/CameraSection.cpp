/*
 * Turns camera and gimbal settings into mission items and recognises the same items when a list is
 * read back. appendSectionItems writes camera mode, gimbal and action in that order; scanSection
 * accepts them in whatever order they stand, takes them out of the list and sets the Facts from
 * their parameters. The scanners match on parameters as well as on the command, because an item
 * the section cannot hold has to stay in the list. Changes to the Facts and the two specify flags
 * run through slots that update the dirty flag, the item count and settingsSpecified.
 */
#include "CameraSection.h"

#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"

#include <QtCore/QtMath>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

KVX_LOGGING_CATEGORY(CameraSectionLog, "CameraSectionLog")

namespace {

// Command numbers as MAVLink defines them. The writers and the scanners share them, so a changed
// value alters both what is sent and what is recognised.
constexpr int mavCmdDoMountControl = 205;
constexpr int mavCmdDoSetCamTriggDist = 206;
constexpr int mavCmdSetCameraMode = 530;
constexpr int mavCmdImageStartCapture = 2000;
constexpr int mavCmdImageStopCapture = 2001;
constexpr int mavCmdVideoStartCapture = 2500;
constexpr int mavCmdVideoStopCapture = 2501;
// These items carry settings and no position, so they use MAVLink's mission frame, which has no
// coordinate meaning.
constexpr int mavFrameMission = 2;
constexpr double mavMountModeMavlinkTargeting = 2;
constexpr double videoStatusFrequency = 0.2; // Hz of CAMERA_CAPTURE_STATUS while recording

// Read from the resource on the first call and kept for the life of the program, so all sections
// share one map.
const FactMetaDataMap& cameraSectionMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraSection.FactMetaData.json"), nullptr);
    return metaData;
}

// Builds an item in the mission frame from params 1 to 7, which sit at params[0] to params[6].
MissionItem* settingItem(int seqNum, int command, const std::array<double, 7>& params, QObject* parent)
{
    return new MissionItem(seqNum, command, mavFrameMission, params[0], params[1], params[2], params[3], params[4],
        params[5], params[6], true, false, parent);
}

// The simple item at the index when it carries the command, else null.
const MissionItem* commandAt(QmlObjectListModel* visualItems, int index, int command)
{
    // Testing the upper end here lets scanStopPhotoItems ask for scanIndex + 1 on the last item
    // and get null.
    if (index >= visualItems->count()) {
        return nullptr;
    }
    auto* const item = visualItems->objectAt<SimpleMissionItem*>(index);
    if (!item || item->missionItem().command() != command) {
        return nullptr;
    }
    return &item->missionItem();
}

// An interval the section's whole-second count holds as it stands: a fraction or a number past the
// count would go back out changed, so such an item is left as the plain item it is.
bool wholeSeconds(double interval)
{
    // NaN fails the first comparison and infinity the second. So 10 passes, while 0, 2.5 and
    // 4294967296 do not.
    return interval >= 1 && interval <= double(std::numeric_limits<uint32_t>::max())
        && std::floor(interval) == interval;
}

void removeAt(QmlObjectListModel* visualItems, int index)
{
    // Deletion waits for the event loop, so a pointer to the item still held further up the call
    // stack does not dangle at once.
    visualItems->removeAt(index)->deleteLater();
}

} // namespace

CameraSection::CameraSection(PlanItemContext* masterController, QObject* parent)
    : Section(masterController, parent)
    , _gimbalYawFact(0, QStringLiteral("GimbalYaw"), FactMetaData::valueTypeDouble)
    , _gimbalPitchFact(0, QStringLiteral("GimbalPitch"), FactMetaData::valueTypeDouble)
    , _cameraActionFact(0, QStringLiteral("CameraAction"), FactMetaData::valueTypeDouble)
    , _cameraPhotoIntervalDistanceFact(0, QStringLiteral("CameraPhotoIntervalDistance"), FactMetaData::valueTypeDouble)
    , _cameraPhotoIntervalTimeFact(0, QStringLiteral("CameraPhotoIntervalTime"), FactMetaData::valueTypeUint32)
    , _cameraModeFact(0, QStringLiteral("CameraMode"), FactMetaData::valueTypeUint32)
{
    // Metadata is set before any signal is connected, so nothing it changes in the Facts marks a
    // new section dirty.
    for (Fact* fact : { &_gimbalYawFact, &_gimbalPitchFact, &_cameraActionFact, &_cameraPhotoIntervalDistanceFact,
             &_cameraPhotoIntervalTimeFact, &_cameraModeFact }) {
        _initFact(*fact);
    }

    connect(this, &CameraSection::specifyGimbalChanged, this, &CameraSection::_specifyChanged);
    connect(this, &CameraSection::specifyCameraModeChanged, this, &CameraSection::_specifyChanged);
    connect(&_cameraActionFact, &Fact::valueChanged, this, &CameraSection::_cameraActionChanged);
    // Angles count only while the gimbal is specified, so they pass through _dirtyIfSpecified; the
    // interval, distance and mode Facts mark the section dirty on any change.
    connect(&_gimbalPitchFact, &Fact::valueChanged, this, &CameraSection::_dirtyIfSpecified);
    connect(&_gimbalYawFact, &Fact::valueChanged, this, &CameraSection::_dirtyIfSpecified);
    connect(&_cameraPhotoIntervalDistanceFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    connect(&_cameraPhotoIntervalTimeFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    connect(&_cameraModeFact, &Fact::valueChanged, this, &CameraSection::_setDirty);
    connect(this, &CameraSection::specifyGimbalChanged, this, &CameraSection::_setDirty);
    connect(this, &CameraSection::specifyCameraModeChanged, this, &CameraSection::_setDirty);
    connect(&_gimbalYawFact, &Fact::valueChanged, this, &CameraSection::_updateSpecifiedGimbalYaw);
    connect(&_gimbalPitchFact, &Fact::valueChanged, this, &CameraSection::_updateSpecifiedGimbalPitch);
}

CameraSection::~CameraSection() = default;

// A Fact finds its metadata by its own name, so the names given in the constructor must match the
// keys of the JSON file. A name without metadata is only logged, and the Fact goes on without it.
void CameraSection::_initFact(Fact& fact)
{
    if (FactMetaData* const metaData = cameraSectionMetaData().value(fact.name())) {
        fact.setMetaData(metaData, true);
    } else {
        qCWarning(CameraSectionLog) << "no metadata for" << fact.name();
    }
}

// A mode already specified counts as supported with no vehicle asked, so a mode taken from a plan
// stays valid whatever the firmware lists. Otherwise a vehicle and its firmware plugin must both
// exist and the plugin must list the command.
bool CameraSection::cameraModeSupported() const
{
    if (_specifyCameraMode) {
        return true;
    }
    const Vehicle* const vehicle = _controllerVehicle();
    return vehicle && vehicle->firmwarePlugin()
        && vehicle->firmwarePlugin()
               ->supportedMissionCommands(KVXMAVLink::VehicleClassGeneric)
               .contains(mavCmdSetCameraMode);
}

// The flag changes before the signals go out, since the slots and getters they lead to read it.
// Both angle signals follow because specifiedGimbalYaw and specifiedGimbalPitch switch between NaN
// and the Fact's value with the flag.
void CameraSection::setSpecifyGimbal(bool specifyGimbal)
{
    if (_specifyGimbal != specifyGimbal) {
        _specifyGimbal = specifyGimbal;
        emit specifyGimbalChanged(specifyGimbal);
        emit specifiedGimbalYawChanged(specifiedGimbalYaw());
        emit specifiedGimbalPitchChanged(specifiedGimbalPitch());
    }
}

void CameraSection::setSpecifyCameraMode(bool specifyCameraMode)
{
    if (_specifyCameraMode != specifyCameraMode) {
        _specifyCameraMode = specifyCameraMode;
        emit specifyCameraModeChanged(specifyCameraMode);
    }
}

double CameraSection::specifiedGimbalYaw() const
{
    return _specifyGimbal ? _gimbalYawFact.rawValue().toDouble() : qQNaN();
}

double CameraSection::specifiedGimbalPitch() const
{
    return _specifyGimbal ? _gimbalPitchFact.rawValue().toDouble() : qQNaN();
}

void CameraSection::setAvailable(bool available)
{
    if (_available != available) {
        _available = available;
        emit availableChanged(available);
    }
}

void CameraSection::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

// Must agree with the number of items appendSectionItems adds. Stopping photos takes two items, so
// mode, gimbal and StopTakingPhotos together give 1 + 1 + 2 = 4.
int CameraSection::itemCount() const
{
    int count = (_specifyCameraMode ? 1 : 0) + (_specifyGimbal ? 1 : 0);
    const int action = _cameraActionValue();
    if (action == StopTakingPhotos) {
        count += 2;
    } else if (action != CameraActionNone) {
        count++;
    }
    return count;
}

// seqNum enters as the first free number and leaves as the one after the section: starting at 5
// with a gimbal setting and StopTakingPhotos, the items get 5, 6 and 7 and seqNum ends at 8. Mode
// and gimbal come before the action, so they are commanded before a capture starts.
void CameraSection::appendSectionItems(QList<MissionItem*>& items, QObject* missionItemParent, int& seqNum)
{
    const double nan = qQNaN();
    if (_specifyCameraMode) {
        items.append(settingItem(seqNum++, mavCmdSetCameraMode,
            { 0, _cameraModeFact.rawValue().toDouble(), nan, nan, nan, nan, nan }, missionItemParent));
    }
    if (_specifyGimbal) {
        items.append(settingItem(seqNum++, mavCmdDoMountControl,
            { _gimbalPitchFact.rawValue().toDouble(), 0, _gimbalYawFact.rawValue().toDouble(), 0, 0, 0,
                mavMountModeMavlinkTargeting },
            missionItemParent));
    }
    switch (_cameraActionValue()) {
    case TakePhotosIntervalTime:
        items.append(settingItem(seqNum++, mavCmdImageStartCapture,
            { 0, double(_cameraPhotoIntervalTimeFact.rawValue().toInt()), 0, nan, nan, nan, nan }, missionItemParent));
        break;
    case TakePhotoIntervalDistance:
        // Param 3 at 1 asks for a first shot at once; _scanAction expects the same 1.
        items.append(settingItem(seqNum++, mavCmdDoSetCamTriggDist,
            { _cameraPhotoIntervalDistanceFact.rawValue().toDouble(), 0, 1, 0, 0, 0, 0 }, missionItemParent));
        break;
    case StopTakingPhotos:
        appendStopPhotoItems(items, seqNum, missionItemParent);
        break;
    case TakeVideo:
        items.append(settingItem(seqNum++, mavCmdVideoStartCapture,
            { 0, videoStatusFrequency, nan, nan, nan, nan, nan }, missionItemParent));
        break;
    case StopTakingVideo:
        appendStopVideoItem(items, seqNum, missionItemParent);
        break;
    case TakePhoto:
        // An interval of 0 with a total of 1 means a single photo; _scanAction tells it from a
        // timed capture by these two parameters.
        items.append(settingItem(seqNum++, mavCmdImageStartCapture, { 0, 0, 1, 0, nan, nan, nan }, missionItemParent));
        break;
    default:
        break;
    }
}

// Photos may be running by distance or by time, and each has its own stop: a trigger distance of 0
// ends the first, the stop-capture command the second. Keep the order, since scanStopPhotoItems
// looks for the pair in exactly this one.
void CameraSection::appendStopPhotoItems(QList<MissionItem*>& items, int& seqNum, QObject* parent)
{
    const double nan = qQNaN();
    items.append(settingItem(seqNum++, mavCmdDoSetCamTriggDist, { 0, 0, 0, 0, 0, 0, 0 }, parent));
    items.append(settingItem(seqNum++, mavCmdImageStopCapture, { 0, nan, nan, nan, nan, nan, nan }, parent));
}

void CameraSection::appendStopVideoItem(QList<MissionItem*>& items, int& seqNum, QObject* parent)
{
    const double nan = qQNaN();
    items.append(settingItem(seqNum++, mavCmdVideoStopCapture, { 0, nan, nan, nan, nan, nan, nan }, parent));
}

// Recognises the pair from appendStopPhotoItems: a distance trigger with all seven parameters 0,
// directly followed by a stop capture with param 1 at 0. Half a pair is no match and nothing is
// removed.
bool CameraSection::scanStopPhotoItems(QmlObjectListModel* visualItems, int scanIndex, bool removeScannedItems)
{
    const MissionItem* const first = commandAt(visualItems, scanIndex, mavCmdDoSetCamTriggDist);
    if (!first) {
        return false;
    }
    for (int i = 1; i <= 7; i++) {
        if (first->param(i) != 0) {
            return false;
        }
    }
    const MissionItem* const second = commandAt(visualItems, scanIndex + 1, mavCmdImageStopCapture);
    if (!second || second->param1() != 0) {
        return false;
    }
    if (removeScannedItems) {
        // The second item moves down to scanIndex once the first is gone, so the same index
        // removes both.
        removeAt(visualItems, scanIndex);
        removeAt(visualItems, scanIndex);
    }
    return true;
}

// Beyond the command only param 1 decides; the NaN parameters that appendStopVideoItem writes are
// not compared.
bool CameraSection::scanStopVideoItem(QmlObjectListModel* visualItems, int scanIndex, bool removeScannedItems)
{
    const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdVideoStopCapture);
    if (!item || item->param1() != 0) {
        return false;
    }
    if (removeScannedItems) {
        removeAt(visualItems, scanIndex);
    }
    return true;
}

// Takes a mount command only if pitch and yaw are all it sets: params 2, 4, 5 and 6 must be 0 and
// param 7 the targeting mode. The section has nowhere to keep other values, so they would be lost
// when the item is written again.
bool CameraSection::_scanGimbal(QmlObjectListModel* visualItems, int scanIndex)
{
    const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdDoMountControl);
    if (!item || item->param2() != 0 || item->param4() != 0 || item->param5() != 0 || item->param6() != 0
        || item->param7() != mavMountModeMavlinkTargeting) {
        return false;
    }
    // Both angles are copied before removeAt gives the item up for deletion.
    const double pitch = item->param1();
    const double yaw = item->param3();
    removeAt(visualItems, scanIndex);
    // Turning the flag on first announces the angles the Facts held before; setting the Facts then
    // announces the new ones.
    setSpecifyGimbal(true);
    _gimbalPitchFact.setRawValue(pitch);
    _gimbalYawFact.setRawValue(yaw);
    return true;
}

// Accepts modes 0, 1 and 2, with param 1 at 0 and param 3 NaN as appendSectionItems writes it. An
// item with 0 in param 3 is therefore left in the list.
bool CameraSection::_scanCameraMode(QmlObjectListModel* visualItems, int scanIndex)
{
    const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdSetCameraMode);
    if (!item || item->param1() != 0 || !(item->param2() == 0 || item->param2() == 1 || item->param2() == 2)
        || !qIsNaN(item->param3())) {
        return false;
    }
    const double mode = item->param2();
    removeAt(visualItems, scanIndex);
    setSpecifyCameraMode(true);
    _cameraModeFact.setRawValue(mode);
    return true;
}

// Drops the matched item and sets the action, which through _cameraActionChanged also updates the
// item count and settingsSpecified. Whatever the caller needs from the item has to be read before
// this call.
void CameraSection::_takeAction(QmlObjectListModel* visualItems, int scanIndex, CameraAction action)
{
    removeAt(visualItems, scanIndex);
    _cameraActionFact.setRawValue(int(action));
}

// Tests the item against the written form of each action and returns at the first match. A camera
// command with parameters outside those forms falls through and stays in the list.
bool CameraSection::_scanAction(QmlObjectListModel* visualItems, int scanIndex)
{
    if (const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdImageStartCapture)) {
        if (item->param1() == 0 && item->param2() == 0 && item->param3() == 1) {
            _takeAction(visualItems, scanIndex, TakePhoto);
            return true;
        }
        // A total of 0 in param 3 means no limit. Params 2 and 3 of 5 and 0 become a five-second
        // interval, while 5 and 10, a series of ten photos, has no matching action and is passed
        // over.
        if (item->param1() == 0 && wholeSeconds(item->param2()) && item->param3() == 0) {
            const double interval = item->param2();
            _takeAction(visualItems, scanIndex, TakePhotosIntervalTime);
            _cameraPhotoIntervalTimeFact.setRawValue(interval);
            return true;
        }
    }
    if (scanStopPhotoItems(visualItems, scanIndex, true)) {
        _cameraActionFact.setRawValue(int(StopTakingPhotos));
        return true;
    }
    if (const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdDoSetCamTriggDist)) {
        // The distance must be above 0, so the all-zero trigger item that stops photos cannot be
        // taken for a distance interval.
        if (item->param1() > 0 && item->param2() == 0 && item->param3() == 1 && item->param4() == 0
            && item->param5() == 0 && item->param6() == 0 && item->param7() == 0) {
            const double distance = item->param1();
            _takeAction(visualItems, scanIndex, TakePhotoIntervalDistance);
            _cameraPhotoIntervalDistanceFact.setRawValue(distance);
            return true;
        }
    }
    if (const MissionItem* const item = commandAt(visualItems, scanIndex, mavCmdVideoStartCapture)) {
        if (item->param1() == 0 && item->param2() == videoStatusFrequency) {
            _takeAction(visualItems, scanIndex, TakeVideo);
            return true;
        }
    }
    if (scanStopVideoItem(visualItems, scanIndex, true)) {
        _cameraActionFact.setRawValue(int(StopTakingVideo));
        return true;
    }
    return false;
}

bool CameraSection::scanSection(QmlObjectListModel* visualItems, int scanIndex)
{
    // A section that is not available leaves the list alone, and the camera commands stay in it as
    // ordinary items.
    if (!_available || scanIndex >= visualItems->count()) {
        return false;
    }
    bool gimbalFound = false;
    bool actionFound = false;
    bool modeFound = false;
    // scanIndex stays put because a match is removed and the next item moves into its place. With
    // waypoint, camera mode, gimbal, photo and waypoint scanned from index 1, three items are
    // taken and the second waypoint, now at index 1, ends the loop. Each kind is taken once, so a
    // second gimbal command ends it too.
    while (scanIndex < visualItems->count()) {
        if (!gimbalFound && _scanGimbal(visualItems, scanIndex)) {
            gimbalFound = true;
        } else if (!actionFound && _scanAction(visualItems, scanIndex)) {
            actionFound = true;
        } else if (!modeFound && _scanCameraMode(visualItems, scanIndex)) {
            modeFound = true;
        } else {
            break;
        }
    }
    _settingsSpecified = gimbalFound || actionFound || modeFound;
    // Sent even if the value is the same as before; the setters called in the loop may already
    // have announced it.
    emit settingsSpecifiedChanged(_settingsSpecified);
    return _settingsSpecified;
}

void CameraSection::_setDirty()
{
    setDirty(true);
}

// Sends the count without comparing it: going from TakePhoto to TakeVideo announces the same
// number again.
void CameraSection::_setDirtyAndUpdateItemCount()
{
    emit itemCountChanged(itemCount());
    setDirty(true);
}

// While the gimbal is not specified the reported angle is NaN whatever the Fact holds, so an edit
// leaves nothing to announce.
void CameraSection::_updateSpecifiedGimbalYaw()
{
    if (_specifyGimbal) {
        emit specifiedGimbalYawChanged(specifiedGimbalYaw());
    }
}

void CameraSection::_updateSpecifiedGimbalPitch()
{
    if (_specifyGimbal) {
        emit specifiedGimbalPitchChanged(specifiedGimbalPitch());
    }
}

void CameraSection::_specifyChanged()
{
    _setDirtyAndUpdateItemCount();
    _updateSettingsSpecified();
}

void CameraSection::_cameraActionChanged()
{
    _setDirtyAndUpdateItemCount();
    _updateSettingsSpecified();
}

// One flag stands for three settings, so clearing the gimbal while a camera action is still set
// leaves it true and sends no signal.
void CameraSection::_updateSettingsSpecified()
{
    const bool settingsSpecified = _specifyGimbal || _specifyCameraMode || _cameraActionValue() != CameraActionNone;
    if (settingsSpecified != _settingsSpecified) {
        _settingsSpecified = settingsSpecified;
        emit settingsSpecifiedChanged(settingsSpecified);
    }
}

void CameraSection::_dirtyIfSpecified()
{
    if (_specifyGimbal) {
        setDirty(true);
    }
}
