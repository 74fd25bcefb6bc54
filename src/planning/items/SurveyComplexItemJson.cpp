// The survey's JSON object: version 5 written, versions 4 and 5 read over the transect base's
// object, versions 2 and 3 (separate "grid" and "camera" objects, no stored items) read and
// regenerated. Every reader checks the whole object before it sets anything, so a refused file
// leaves the remembered survey settings alone.
#include "SurveyComplexItem.h"

#include "JsonHelper.h"
#include "PlanAltitudeMode.h"
#include "SettingsFact.h"

#include <QtCore/QJsonArray>

#include <cmath>
#include <limits>

namespace {

// Both generations of objects share these two keys, but a version 2 survey may hold its item type
// directly under "type"; load() moves it before any check runs.
constexpr const char* typeKey = "type";
constexpr const char* complexItemTypeKey = "complexItemType";
constexpr const char* complexItemTypeValue = "ComplexItem";
constexpr const char* angleKey = "angle";
constexpr const char* flyAlternateTransectsKey = "flyAlternateTransects";
constexpr const char* splitConcavePolygonsKey = "splitConcavePolygons";
constexpr const char* entryLocationKey = "entryLocation";
constexpr const char* polygonKey = "polygon";

// Versions 2 and 3.
constexpr const char* gridKey = "grid";
constexpr const char* cameraKey = "camera";
constexpr const char* manualGridKey = "manualGrid";

// The returned view owns nothing and points at the caller's characters, so pass only strings that
// outlive its use, as the literals and constants here do.
QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// The four corners the transects can start from. Another number would generate as corner 0 and
// never come round again under "Rotate Entry Point".
bool isEntryLocation(double value)
{
    // NaN fails the comparisons, and a fraction fails the last test: 2.5 is refused because its
    // floor is 2. Whatever passes converts to int exactly.
    return value >= 0 && value <= 3 && value == std::floor(value);
}

} // namespace

// The survey's own values and the area go into the same object as the header, side by side, which
// is why the readers can hand the whole object to the polygon's readJson.
void SurveyComplexItem::_writeJsonObject(QJsonObject& complexObject)
{
    _saveWithHeader(complexObject, jsonVersion, jsonComplexItemTypeValue);
    complexObject[key(angleKey)] = _gridAngleFact->rawValue().toDouble();
    complexObject[key(flyAlternateTransectsKey)] = _flyAlternateTransectsFact->rawValue().toBool();
    complexObject[key(splitConcavePolygonsKey)] = _splitConcavePolygonsFact->rawValue().toBool();
    complexObject[key(entryLocationKey)] = _entryLocation;
    _surveyAreaPolygon.writeJson(complexObject);
}

// A preset is read as the current version, so it must carry splitConcavePolygons. The sequence
// number is a placeholder 0, and the final true keeps the area out of the load.
bool SurveyComplexItem::_loadPresetObject(const QJsonObject& presetObject, QString& errorString)
{
    return _loadCurrentObject(presetObject, 0, errorString, jsonVersion, true);
}

// Picks the reader by version. Versions 4 and 5 finish with a recalculation of the statistics,
// while versions 2 and 3 are first brought to one shape and end in a rebuild of the transects.
bool SurveyComplexItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    if (!JsonHelper::checkKeys(
            complexObject, { { JsonHelper::jsonVersionKey, QJsonValue::Double, true } }, errorString)) {
        return false;
    }
    // toInt() gives 0 for a number that is not whole, so a version of 4.5 becomes 0 and is refused
    // by the range check below.
    const int version = complexObject.value(key(JsonHelper::jsonVersionKey)).toInt();
    if (version < 2 || version > jsonVersion) {
        errorString = tr("Survey items do not support version %1").arg(version);
        return false;
    }
    if (version >= 4) {
        if (!_loadCurrentObject(complexObject, sequenceNumber, errorString, version, false)) {
            return false;
        }
        _recalcLoadedStatistics();
        return true;
    }

    // Works on a copy because the caller's object is const. A version 2 object with the survey
    // type under "type" is rewritten to the two-key form, so _loadLegacyObject needs only one type
    // check; a version 2 object already in that form passes through unchanged.
    QJsonObject legacy = complexObject;
    if (version == 2 && legacy.value(key(typeKey)).toString() == jsonComplexItemTypeValue) {
        legacy[key(typeKey)] = key(complexItemTypeValue);
        legacy[key(complexItemTypeKey)] = jsonComplexItemTypeValue;
    }
    if (!_loadLegacyObject(legacy, sequenceNumber, errorString)) {
        return false;
    }
    // This must come after _loadLegacyObject has returned true: by then every setting and the area
    // are in place and _holdRebuild is false again.
    _rebuildTransects();
    return true;
}

// Checks keys, item type, entry corner and polygon in that order, then hands the setters to
// _loadHoldingRebuild as a callback. With forPresets set, the polygon is neither required nor
// touched, so a preset changes the settings of a survey but not its area.
bool SurveyComplexItem::_loadCurrentObject(
    const QJsonObject& complexObject, int sequenceNumber, QString& errorString, int version, bool forPresets)
{
    QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { typeKey, QJsonValue::String, true },
        { complexItemTypeKey, QJsonValue::String, true },
        { entryLocationKey, QJsonValue::Double, true },
        { angleKey, QJsonValue::Double, true },
        { flyAlternateTransectsKey, QJsonValue::Bool, false },
    };
    // Version 4 objects are accepted without this key, and the setter below then leaves the
    // current split setting as it is.
    if (version == 5) {
        keyInfo.append({ splitConcavePolygonsKey, QJsonValue::Bool, true });
    }
    if (!JsonHelper::checkKeys(complexObject, keyInfo, errorString)
        || !_checkComplexItemType(complexObject, jsonComplexItemTypeValue, errorString)) {
        return false;
    }
    // Read as a double so that a fraction is caught here. With toInt(), 2.5 would turn into 0,
    // which is a valid corner, and the bad value would go unnoticed.
    const double entryLocation = complexObject.value(key(entryLocationKey)).toDouble();
    if (!isEntryLocation(entryLocation)) {
        errorString = tr("Invalid %1: %2").arg(key(entryLocationKey), QString::number(entryLocation));
        return false;
    }
    // The polygon is read aside: a refused object keeps the area it had.
    KVXMapPolygon polygon;
    if (!forPresets && !polygon.readJson(complexObject, true, errorString)) {
        return false;
    }

    // The callback captures by reference, including the local polygon, so it must run before this
    // function returns.
    return _loadHoldingRebuild(complexObject, sequenceNumber, forPresets, errorString, [&] {
        if (!forPresets) {
            // The old vertices are cleared and the new ones appended within one reset. The dirty
            // flag is cleared last, so that filling the area from a file does not leave it marked
            // as edited.
            _surveyAreaPolygon.beginReset();
            _surveyAreaPolygon.clear();
            _surveyAreaPolygon.appendVertices(polygon.pathCoordinates());
            _surveyAreaPolygon.endReset();
            _surveyAreaPolygon.setDirty(false);
        }
        _gridAngleFact->setRawValue(complexObject.value(key(angleKey)).toDouble());
        _flyAlternateTransectsFact->setRawValue(complexObject.value(key(flyAlternateTransectsKey)).toBool(false));
        if (version == 5) {
            _splitConcavePolygonsFact->setRawValue(complexObject.value(key(splitConcavePolygonsKey)).toBool(true));
        }
        // The conversion is exact because isEntryLocation() has already passed the value. A preset
        // sets the corner too.
        _entryLocation = complexObject.value(key(entryLocationKey)).toInt();
    });
}

// Runs in two halves: every check that can fail comes first, then the setters, which have no early
// exit. It does not generate transects; load() does that afterwards.
bool SurveyComplexItem::_loadLegacyObject(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    // The last field says whether a key is required. The camera is optional here because the need
    // for it depends on manualGrid, which is tested further down.
    const QList<JsonHelper::KeyValidateInfo> itemKeys = {
        { typeKey, QJsonValue::String, true },
        { complexItemTypeKey, QJsonValue::String, true },
        { polygonKey, QJsonValue::Array, true },
        { gridKey, QJsonValue::Object, true },
        { cameraKey, QJsonValue::Object, false },
        { "cameraTriggerDistance", QJsonValue::Double, true },
        { manualGridKey, QJsonValue::Bool, true },
        { "fixedValueIsAltitude", QJsonValue::Bool, true },
        { "hoverAndCapture", QJsonValue::Bool, false },
        { "refly90Degrees", QJsonValue::Bool, false },
        { "cameraTriggerInTurnaround", QJsonValue::Bool, false },
    };
    const QList<JsonHelper::KeyValidateInfo> gridKeys = {
        { "altitude", QJsonValue::Double, true },
        { "relativeAltitude", QJsonValue::Bool, true },
        { angleKey, QJsonValue::Double, true },
        { "spacing", QJsonValue::Double, true },
        { entryLocationKey, QJsonValue::Double, false },
        { "turnAroundDistance", QJsonValue::Double, true },
    };
    const QList<JsonHelper::KeyValidateInfo> cameraKeys = {
        { "groundResolution", QJsonValue::Double, true },
        { "imageFrontalOverlap", QJsonValue::Double, true },
        { "imageSideOverlap", QJsonValue::Double, true },
        { "sensorWidth", QJsonValue::Double, true },
        { "sensorHeight", QJsonValue::Double, true },
        { "resolutionWidth", QJsonValue::Double, true },
        { "resolutionHeight", QJsonValue::Double, true },
        { "focalLength", QJsonValue::Double, true },
        { "name", QJsonValue::String, true },
        { "orientationLandscape", QJsonValue::Bool, true },
        { "minTriggerInterval", QJsonValue::Double, false },
    };
    if (!JsonHelper::checkKeys(complexObject, itemKeys, errorString)
        || !_checkComplexItemType(complexObject, jsonComplexItemTypeValue, errorString)) {
        return false;
    }
    const QJsonObject grid = complexObject.value(key(gridKey)).toObject();
    if (!JsonHelper::checkKeys(grid, gridKeys, errorString)) {
        return false;
    }
    if (grid.contains(key(entryLocationKey))) {
        const double entryLocation = grid.value(key(entryLocationKey)).toDouble();
        if (!isEntryLocation(entryLocation)) {
            errorString = tr("Invalid %1: %2").arg(key(entryLocationKey), QString::number(entryLocation));
            return false;
        }
    }
    // A manual grid ignores any camera object that is present; otherwise the camera object must
    // exist and pass its own key check.
    const bool manualGrid = complexObject.value(key(manualGridKey)).toBool();
    QJsonObject camera;
    if (!manualGrid) {
        if (!complexObject.contains(key(cameraKey))) {
            errorString = tr("%1 but %2 object is missing").arg(QStringLiteral("manualGrid = false"), key(cameraKey));
            return false;
        }
        camera = complexObject.value(key(cameraKey)).toObject();
        // The side overlap may also arrive under the key "imageSizeOverlap". It is renamed before
        // the check, which demands "imageSideOverlap"; if both are present, the value of
        // "imageSizeOverlap" wins.
        if (camera.contains(QLatin1String("imageSizeOverlap"))) {
            camera[QLatin1String("imageSideOverlap")] = camera.value(QLatin1String("imageSizeOverlap"));
            camera.remove(QLatin1String("imageSizeOverlap"));
        }
        if (!JsonHelper::checkKeys(camera, cameraKeys, errorString)) {
            return false;
        }
        // Counts kept as int: a number that is not one, or beyond what an int holds, is the file's fault.
        for (const char* const name :
            { "imageFrontalOverlap", "imageSideOverlap", "resolutionWidth", "resolutionHeight" }) {
            // Converting a double beyond the range of int is undefined in C++, so 3000000000 is
            // refused here, before _applyLegacyCamera casts it. Negative numbers and fractions
            // pass.
            const double value = camera.value(QLatin1String(name)).toDouble();
            if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<int>::max())) {
                errorString = tr("%1 value out of range: %2").arg(QLatin1String(name), QString::number(value));
                return false;
            }
        }
    }
    // Reading into a local polygon is the last step that can fail, so the item's own area is still
    // untouched if the file is refused.
    KVXMapPolygon polygon;
    if (!polygon.readJson(complexObject, true, errorString)) {
        return false;
    }

    // The hold is set and cleared by hand in this function. A return added between here and the
    // line that clears it would leave the item held, so new checks belong above this point.
    _holdRebuild = true;
    setSequenceNumber(sequenceNumber);
    // Optional keys need an explicit default, otherwise the item would keep whatever value it had
    // before the load: both of these fall back to false, the turnaround trigger to true.
    hoverAndCapture()->setRawValue(complexObject.value(QLatin1String("hoverAndCapture")).toBool(false));
    refly90Degrees()->setRawValue(complexObject.value(QLatin1String("refly90Degrees")).toBool(false));
    cameraTriggerInTurnAround()->setRawValue(
        complexObject.value(QLatin1String("cameraTriggerInTurnaround")).toBool(true));
    _cameraCalc.valueSetIsDistance()->setRawValue(
        complexObject.value(QLatin1String("fixedValueIsAltitude")).toBool(true));

    _cameraCalc.setDistanceMode(grid.value(QLatin1String("relativeAltitude")).toBool(true)
            ? PlanAltitudeMode::Relative
            : PlanAltitudeMode::Absolute);
    _gridAngleFact->setRawValue(grid.value(key(angleKey)).toDouble());
    turnAroundDistance()->setRawValue(grid.value(QLatin1String("turnAroundDistance")).toDouble());
    // A grid without an entry corner starts from corner 1, not from the member's initial 0.
    _entryLocation = grid.contains(key(entryLocationKey)) ? grid.value(key(entryLocationKey)).toInt() : 1;
    _cameraCalc.distanceToSurface()->setRawValue(grid.value(QLatin1String("altitude")).toDouble());
    // Spacing and trigger distance are taken from the file for manual and camera grids alike. For
    // a manual grid they are the only source of these two figures, since its camera object is not
    // read.
    _cameraCalc.adjustedFootprintSide()->setRawValue(grid.value(QLatin1String("spacing")).toDouble());
    _cameraCalc.adjustedFootprintFrontal()->setRawValue(
        complexObject.value(QLatin1String("cameraTriggerDistance")).toDouble());
    if (manualGrid) {
        _cameraCalc.setCameraBrand(CameraCalc::canonicalManualCameraName());
    } else {
        _applyLegacyCamera(camera);
    }

    _surveyAreaPolygon.beginReset();
    _surveyAreaPolygon.clear();
    _surveyAreaPolygon.appendVertices(polygon.pathCoordinates());
    _surveyAreaPolygon.endReset();
    _surveyAreaPolygon.setDirty(false);
    _holdRebuild = false;
    return true;
}

// Expects a camera object that has passed the key and range checks in _loadLegacyObject. number()
// gives 0 for a missing key, so an unchecked object would set zeros without any error.
void SurveyComplexItem::_applyLegacyCamera(const QJsonObject& camera)
{
    auto number = [&camera](const char* name) { return camera.value(QLatin1String(name)).toDouble(); };
    _cameraCalc.landscape()->setRawValue(camera.value(QLatin1String("orientationLandscape")).toBool(true));
    // The cast drops the fraction instead of rounding, so an overlap of 70.6 becomes 70. The image
    // sizes below are cut the same way.
    _cameraCalc.frontalOverlap()->setRawValue(int(number("imageFrontalOverlap")));
    _cameraCalc.sideOverlap()->setRawValue(int(number("imageSideOverlap")));
    _cameraCalc.sensorWidth()->setRawValue(number("sensorWidth"));
    _cameraCalc.sensorHeight()->setRawValue(number("sensorHeight"));
    _cameraCalc.focalLength()->setRawValue(number("focalLength"));
    _cameraCalc.imageWidth()->setRawValue(int(number("resolutionWidth")));
    _cameraCalc.imageHeight()->setRawValue(int(number("resolutionHeight")));
    _cameraCalc.minTriggerInterval()->setRawValue(camera.value(QLatin1String("minTriggerInterval")).toDouble(0));
    _cameraCalc.imageDensity()->setRawValue(number("groundResolution"));
    // The legacy camera keys have no counterpart for this setting, so it is set outright;
    // otherwise its earlier value would carry over into the loaded survey.
    _cameraCalc.fixedOrientation()->setRawValue(false);
    _cameraCalc._applyLegacySurveyCameraName(camera.value(QLatin1String("name")).toString());
}
