// The mission controller's pattern items: made by name, inserted under the editor's rules with the
// defaults the photo patterns give the mission's camera section, and those defaults undone when
// the last survey or corridor scan goes.
#include "MissionController.h"

#include "CameraSection.h"
#include "ComplexMissionItem.h"
#include "CorridorScanComplexItem.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FixedWingLandingComplexItem.h"
#include "MissionSettingsItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "VTOLLandingComplexItem.h"
#include "Vehicle.h"

namespace {

// CameraSection takes the raw number; the undo in _removedPatternItem compares against this same
// constant, so the two stay in step.
constexpr int cameraModeSurvey = 2; // CAMERA_MODE_IMAGE_SURVEY
// Degrees, pointing straight down. The value is exact in a double, which is what lets
// _removedPatternItem test it with ==.
constexpr double surveyGimbalPitch = -90;

// The patterns that keep the camera defaults alive: while one of them is in the plan,
// _removedPatternItem undoes nothing.
bool isAreaPattern(const QString& patternName)
{
    return patternName == SurveyComplexItem::name || patternName == CorridorScanComplexItem::name;
}

// Wider than isAreaPattern by the structure scan, which receives the camera defaults and can be
// made from a file, but whose removal leaves the camera section as it is.
bool isPhotoPattern(const QString& patternName)
{
    return isAreaPattern(patternName) || patternName == StructureScanComplexItem::name;
}

// hasGimbal() reports each axis through its reference arguments. A gimbal that only rolls or yaws
// does not count, since the default to be set is a pitch.
bool gimbalPitchSupported(Vehicle* vehicle)
{
    bool roll = false;
    bool pitch = false;
    bool yaw = false;
    return vehicle->firmwarePlugin()->hasGimbal(vehicle, roll, pitch, yaw) && pitch;
}

} // namespace

ComplexMissionItem* MissionController::_newComplexMissionItem(const QString& itemName, const QString& kmlOrShpFile)
{
    // Each pattern item answers to its name here: the survey, corridor scan and structure scan
    // made over kmlOrShpFile, the fixed-wing and VTOL landings from the plan alone.
    if (itemName == SurveyComplexItem::name) {
        return new SurveyComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == CorridorScanComplexItem::name) {
        return new CorridorScanComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == StructureScanComplexItem::name) {
        return new StructureScanComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == FixedWingLandingComplexItem::name) {
        return new FixedWingLandingComplexItem(_masterController, _flyView);
    }
    if (itemName == VTOLLandingComplexItem::name) {
        return new VTOLLandingComplexItem(_masterController, _flyView);
    }
    // An unknown name yields null without a message; both insert methods test for it, log the name
    // and return null to their own caller.
    return nullptr;
}

VisualMissionItem* MissionController::insertComplexMissionItem(
    const QString& itemName, const QGeoCoordinate& mapCenterCoordinate, int visualItemIndex, bool makeCurrentItem)
{
    ComplexMissionItem* const newItem = _newComplexMissionItem(itemName, QString());
    if (!newItem) {
        qWarning() << "Internal error: Unknown complex item:" << itemName;
        return nullptr;
    }
    // Only the survey starts where the map is; the others keep their own first position.
    if (itemName == SurveyComplexItem::name) {
        newItem->setCoordinate(mapCenterCoordinate);
    }
    _insertComplexMissionItemWorker(mapCenterCoordinate, newItem, visualItemIndex, makeCurrentItem);
    return newItem;
}

VisualMissionItem* MissionController::insertComplexMissionItemFromKMLOrSHP(
    const QString& itemName, const QString& file, int visualItemIndex, bool makeCurrentItem)
{
    // A landing name gives null here without an item being built, so it ends in the same warning
    // as an unknown name.
    ComplexMissionItem* const newItem = isPhotoPattern(itemName) ? _newComplexMissionItem(itemName, file) : nullptr;
    if (!newItem) {
        qWarning() << "Internal error: Unknown complex item:" << itemName;
        return nullptr;
    }
    // The default-constructed coordinate is invalid: there is no map centre to hand on, because
    // the shape comes from the file.
    _insertComplexMissionItemWorker(QGeoCoordinate(), newItem, visualItemIndex, makeCurrentItem);
    return newItem;
}

// Shared end of both insert methods. The order matters: camera defaults first, then the sequence
// number, then the placing in the list, and only after that the signal connection and the closing
// steps.
void MissionController::_insertComplexMissionItemWorker(const QGeoCoordinate& mapCenterCoordinate,
    ComplexMissionItem* complexItem, int visualItemIndex, bool makeCurrentItem)
{
    const QString patternName = complexItem->patternName();
    if (isPhotoPattern(patternName)) {
        _applyPhotoPatternCameraDefaults();
    }
    complexItem->setSequenceNumber(_nextSequenceNumber());
    // The VTOL landing needs no placing by the operator.
    complexItem->setWizardMode(patternName != VTOLLandingComplexItem::name);
    _placeNewItem(complexItem, visualItemIndex);
    connect(complexItem, &VisualMissionItem::boundingCubeChanged, this, &MissionController::_complexBoundingBoxChanged);
    _finishInsertion(complexItem, mapCenterCoordinate, makeCurrentItem);
}

void MissionController::_applyPhotoPatternCameraDefaults()
{
    CameraSection* const cameraSection = _settingsItem->cameraSection();
    // Mode and gimbal are judged separately, and each is filled in only while unspecified. A mode
    // the operator has already specified therefore stays, while an unspecified gimbal still gets
    // its -90 degrees.
    if (cameraSection->cameraModeSupported() && !cameraSection->specifyCameraMode()) {
        cameraSection->setSpecifyCameraMode(true);
        cameraSection->cameraMode()->setRawValue(cameraModeSurvey);
    }
    if (gimbalPitchSupported(_controllerVehicle()) && !cameraSection->specifyGimbal()) {
        cameraSection->setSpecifyGimbal(true);
        cameraSection->gimbalPitch()->setRawValue(surveyGimbalPitch);
    }
}

// Expects the removed item to be out of _visualItems already; otherwise the scan below would find
// that item itself and keep the defaults. With a survey and a corridor scan in the plan, removing
// the survey changes nothing, and removing the corridor scan afterwards undoes the defaults.
void MissionController::_removedPatternItem(const QString& patternName)
{
    if (!isAreaPattern(patternName)) {
        return;
    }
    // Starts at 1 because index 0 holds the mission settings, not a pattern.
    for (int i = 1; i < _visualItems->count(); i++) {
        // Simple items are in the same list, so the cast result is tested before its pattern name
        // is read.
        const auto* const complexItem = _visualItems->objectAt<ComplexMissionItem*>(i);
        if (complexItem && isAreaPattern(complexItem->patternName())) {
            return;
        }
    }
    // Only what the pattern set and the operator left alone.
    CameraSection* const cameraSection = _settingsItem->cameraSection();
    // The defaults never set a yaw, so a yaw other than 0 marks the gimbal as the operator's.
    // Pitch -90 with yaw 45 stays specified; pitch -90 with yaw 0 is released.
    if (gimbalPitchSupported(_controllerVehicle()) && cameraSection->specifyGimbal()
        && cameraSection->gimbalPitch()->rawValue().toDouble() == surveyGimbalPitch
        && cameraSection->gimbalYaw()->rawValue().toDouble() == 0) {
        cameraSection->setSpecifyGimbal(false);
    }
    if (cameraSection->cameraModeSupported() && cameraSection->specifyCameraMode()
        && cameraSection->cameraMode()->rawValue().toInt() == cameraModeSurvey) {
        cameraSection->setSpecifyCameraMode(false);
    }
}
