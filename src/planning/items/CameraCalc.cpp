/*
 * Ties the distance to the surface and the image resolution together through the camera's optics,
 * and derives the ground footprint of a photo and the spacing left after overlap. Changes to the
 * facts drive it: guards refuse bad numbers, then _recalcTriggerDistance updates the results,
 * while a new camera name first copies the optics from that camera's record. The flag
 * _disableRecalc, shared by these handlers and by loading, keeps their own writes from setting off
 * further calculations. A stored section is read in two steps: checkJson upgrades and checks it
 * without touching the object, then loadChecked writes the facts.
 */
#include "CameraCalc.h"

#include "CameraMetaData.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXNumericHelpers.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

#include <cmath>
#include <memory>

namespace {

constexpr const char* versionKey = "version";
constexpr const char* cameraNameName = "CameraName";
constexpr const char* valueSetIsDistanceName = "ValueSetIsDistance";
constexpr const char* distanceToSurfaceName = "DistanceToSurface";
constexpr const char* imageDensityName = "ImageDensity";
constexpr const char* frontalOverlapName = "FrontalOverlap";
constexpr const char* sideOverlapName = "SideOverlap";
constexpr const char* adjustedFootprintSideName = "AdjustedFootprintSide";
constexpr const char* adjustedFootprintFrontalName = "AdjustedFootprintFrontal";
constexpr const char* distanceModeKey = "DistanceMode";
// Older sections.
constexpr const char* cameraSpecTypeKey = "CameraSpecType";
constexpr const char* distanceToSurfaceRelativeKey = "DistanceToSurfaceRelative";

// Wraps the characters without copying them, so the name must outlive the result; the constants
// above are literals and do.
QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

} // namespace

CameraCalc::CameraCalc(PlanItemContext* masterController, const QString& settingsGroup, QObject* parent)
    : CameraOptics(settingsGroup, parent)
    , _metaDataMap(FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraCalc.FactMetaData.json"), this))
{
    // Keeps the QML engine from taking ownership and garbage collecting the object when it is
    // handed to QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Without a context or a vehicle no camera records are known, and a camera name other than the
    // manual or custom one then falls back to the custom camera.
    if (masterController) {
        _distanceMode = masterController->globalAltitudeModeDefault();
        if (const Vehicle* const vehicle = masterController->controllerVehicle()) {
            for (const QVariant& record : vehicle->staticCameraList()) {
                if (const CameraMetaData* const camera = record.value<CameraMetaData*>()) {
                    // Only the pointer is kept, so the records must live as long as they are used
                    // here.
                    _knownCameraList.append(camera);
                }
            }
        }
    }

    auto make = [this, &settingsGroup](const char* name) {
        return PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, key(name), this);
    };
    _cameraNameFact = make(cameraNameName);
    _valueSetIsDistanceFact = make(valueSetIsDistanceName);
    _distanceToSurfaceFact = make(distanceToSurfaceName);
    _imageDensityFact = make(imageDensityName);
    _frontalOverlapFact = make(frontalOverlapName);
    _sideOverlapFact = make(sideOverlapName);
    _adjustedFootprintSideFact = make(adjustedFootprintSideName);
    _adjustedFootprintFrontalFact = make(adjustedFootprintFrontalName);

    for (Fact* fact : { static_cast<Fact*>(_valueSetIsDistanceFact), static_cast<Fact*>(_distanceToSurfaceFact),
             static_cast<Fact*>(_imageDensityFact), static_cast<Fact*>(_frontalOverlapFact),
             static_cast<Fact*>(_sideOverlapFact), static_cast<Fact*>(_adjustedFootprintSideFact),
             static_cast<Fact*>(_adjustedFootprintFrontalFact), static_cast<Fact*>(_cameraNameFact) }) {
        connect(fact, &Fact::valueChanged, this, &CameraCalc::_setDirty);
    }
    connect(this, &CameraCalc::distanceModeChanged, this, &CameraCalc::_setDirty);
    connect(_cameraNameFact, &Fact::valueChanged, this, &CameraCalc::_cameraNameChanged);
    connect(_cameraNameFact, &Fact::valueChanged, this, &CameraCalc::isManualCameraChanged);
    connect(_cameraNameFact, &Fact::valueChanged, this, &CameraCalc::isCustomCameraChanged);
    // Before the recalculation sees them: a spacing, resolution or overlap that is no number, or
    // out of range, would make the patterns step forever or divide by it. Such a value is refused,
    // the last good one stays, and the operator is told why.
    for (Fact* fact : { static_cast<Fact*>(_distanceToSurfaceFact), static_cast<Fact*>(_imageDensityFact) }) {
        _guardValue(fact, GuardPositive);
    }
    // 0 stands for one transect through the middle, or for no photos.
    for (Fact* fact :
        { static_cast<Fact*>(_adjustedFootprintSideFact), static_cast<Fact*>(_adjustedFootprintFrontalFact) }) {
        _guardValue(fact, GuardNotNegative);
    }
    for (Fact* fact : { static_cast<Fact*>(_frontalOverlapFact), static_cast<Fact*>(_sideOverlapFact) }) {
        _guardValue(fact, GuardPercent);
    }
    // Qt runs slots in the order they were connected, so these connections must stay below the
    // guards. The adjusted footprints are missing from the list because they are results of the
    // calculation; for a manual camera, which is not calculated, they are values in their own
    // right.
    for (Fact* fact : { static_cast<Fact*>(_distanceToSurfaceFact), static_cast<Fact*>(_imageDensityFact),
             static_cast<Fact*>(_frontalOverlapFact), static_cast<Fact*>(_sideOverlapFact), sensorWidth(),
             sensorHeight(), imageWidth(), imageHeight(), focalLength(), landscape() }) {
        connect(fact, &Fact::rawValueChanged, this, &CameraCalc::_recalcTriggerDistance);
    }

    // The two cameras without a record come first, under their translated names; then each brand
    // once, in the order of the records.
    _cameraBrandList << xlatManualCameraName() << xlatCustomCameraName();
    for (const CameraMetaData* camera : std::as_const(_knownCameraList)) {
        if (!_cameraBrandList.contains(camera->brand)) {
            _cameraBrandList.append(camera->brand);
        }
    }

    _cameraNameChanged();
    // Reads the name from the fact again, as the call above may have replaced an unknown name with
    // the custom camera.
    _setBrandModelFromCameraName(_cameraNameFact->rawValue().toString());
    // The writes above may have marked the object dirty through the connections; a new object must
    // not start out as changed.
    setDirty(false);
}

CameraCalc::~CameraCalc() = default;

// Watches a fact and puts the last accepted value back when a new one is out of range or not
// finite. With a distance of 50, entering -3 fails the test, 50 is written back, and that write
// passes through the same handler and is accepted. The fact's value at the time of the call is
// taken as the first good one without a test.
void CameraCalc::_guardValue(Fact* fact, Guard guard)
{
    // Shared so that the value outlasts each call: the handler is a const lambda, which could not
    // change a plain captured copy.
    auto lastGood = std::make_shared<double>(fact->rawValue().toDouble());
    connect(fact, &Fact::rawValueChanged, this, [this, fact, guard, lastGood](const QVariant& value) {
        const double number = value.toDouble();
        // An overlap of 100 is let through and gives a spacing of 0. One of 120 would give a
        // negative spacing: (100 - 120) / 100 of a 50 m footprint is -10 m.
        const bool inRange = guard == GuardPositive ? number > 0
            : guard == GuardNotNegative             ? number >= 0
                                                    : number >= 0 && number <= 100;
        // The finite test is needed for infinity, which passes the two open-ended ranges; NaN
        // already fails each comparison.
        if (std::isfinite(number) && inRange) {
            *lastGood = number;
            return;
        }
        const QString name = fact->shortDescription().isEmpty() ? fact->name() : fact->shortDescription();
        const QString reason = guard == GuardPositive ? tr("%1 must be a number greater than 0.").arg(name)
            : guard == GuardNotNegative               ? tr("%1 must be a number, 0 or more.").arg(name)
                                                      : tr("%1 must be a number from 0 to 100 (percent).").arg(name);
        fact->setRawValue(*lastGood);
        KVXAppServices::showAppMessage(tr("%1 The value %2 is kept.").arg(reason).arg(*lastGood));
    });
}

// The untranslated name is what the fact holds and what the camera kind is compared with, so the
// answer does not depend on the language of the user interface.
QString CameraCalc::canonicalManualCameraName()
{
    return QStringLiteral("Manual (no camera specs)");
}

QString CameraCalc::canonicalCustomCameraName()
{
    return QStringLiteral("Custom Camera");
}

// For display in the brand list only. The text is written out again because Qt's translation tools
// collect the literals passed to tr from the source.
QString CameraCalc::xlatManualCameraName() const
{
    return tr("Manual (no camera specs)");
}

QString CameraCalc::xlatCustomCameraName() const
{
    return tr("Custom Camera");
}

bool CameraCalc::isManualCamera() const
{
    return _cameraNameFact->rawValue().toString() == canonicalManualCameraName();
}

bool CameraCalc::isCustomCamera() const
{
    return _cameraNameFact->rawValue().toString() == canonicalCustomCameraName();
}

Fact* CameraCalc::cameraName() const
{
    return _cameraNameFact;
}

Fact* CameraCalc::valueSetIsDistance() const
{
    return _valueSetIsDistanceFact;
}

Fact* CameraCalc::distanceToSurface() const
{
    return _distanceToSurfaceFact;
}

Fact* CameraCalc::imageDensity() const
{
    return _imageDensityFact;
}

Fact* CameraCalc::frontalOverlap() const
{
    return _frontalOverlapFact;
}

Fact* CameraCalc::sideOverlap() const
{
    return _sideOverlapFact;
}

Fact* CameraCalc::adjustedFootprintSide() const
{
    return _adjustedFootprintSideFact;
}

Fact* CameraCalc::adjustedFootprintFrontal() const
{
    return _adjustedFootprintFrontalFact;
}

// Changes only the mode; the distance keeps its number and is not converted to the new reference.
void CameraCalc::setDistanceMode(int distanceMode)
{
    if (_distanceMode != distanceMode) {
        _distanceMode = distanceMode;
        emit distanceModeChanged(distanceMode);
    }
}

void CameraCalc::_setDirty()
{
    setDirty(true);
}

// Returns null for the manual and custom cameras too, unless a record bears such a name, so
// callers deal with those two first.
const CameraMetaData* CameraCalc::_knownCamera(const QString& canonicalName) const
{
    for (const CameraMetaData* camera : _knownCameraList) {
        if (camera->canonicalName == canonicalName) {
            return camera;
        }
    }
    return nullptr;
}

// Computes the missing one of distance and resolution, then the footprint and the spacing. A
// manual camera has no optics to calculate with, so its distance and spacings stay as set.
void CameraCalc::_recalcTriggerDistance()
{
    if (_disableRecalc || isManualCamera()) {
        return;
    }
    // The writes below change facts that are connected to this very method; without the flag each
    // of them would start the calculation again.
    _disableRecalc = true;
    const double focalLength = this->focalLength()->rawValue().toDouble(); // mm
    const double sensorWidth = this->sensorWidth()->rawValue().toDouble(); // mm
    const double sensorHeight = this->sensorHeight()->rawValue().toDouble(); // mm
    const double imageWidth = this->imageWidth()->rawValue().toDouble(); // px
    const double imageHeight = this->imageHeight()->rawValue().toDouble(); // px
    const double imageDensity = _imageDensityFact->rawValue().toDouble(); // cm/px
    // A zero here would divide by zero or give an empty footprint. The flag has to be released on
    // this way out too, or no later change would be calculated.
    if (focalLength <= 0 || sensorWidth <= 0 || sensorHeight <= 0 || imageWidth <= 0 || imageHeight <= 0
        || imageDensity <= 0) {
        _disableRecalc = false;
        return;
    }

    // The 100 turns metres into centimetres; the widths decide whatever the orientation.
    if (_valueSetIsDistanceFact->rawValue().toBool()) {
        const double distance = _distanceToSurfaceFact->rawValue().toDouble();
        // For example, 100 m with a sensor 10 mm wide, images 5000 px wide and a focal length of
        // 20 mm gives 100 * 10 * 100 / (5000 * 20) = 1 cm/px.
        _imageDensityFact->setRawValue(distance * sensorWidth * 100.0 / (imageWidth * focalLength));
    } else {
        // The inverse of the formula above: 1 cm/px with the same camera gives 1 * 5000 * 20 / (10
        // * 100) = 100 m.
        _distanceToSurfaceFact->setRawValue(imageDensity * imageWidth * focalLength / (sensorWidth * 100.0));
    }

    // Read back from the fact, since it may have just been written and its guard may have refused
    // the number.
    const double density = _imageDensityFact->rawValue().toDouble();
    const double previousSide = _imageFootprintSide;
    const double previousFrontal = _imageFootprintFrontal;
    // Side is across the flight path and frontal along it. At 1 cm/px, an image of 5000 by 4000 px
    // covers 50 m to the side and 40 m ahead in landscape, and 40 m by 50 m otherwise.
    if (landscape()->rawValue().toBool()) {
        _imageFootprintSide = density * imageWidth / 100.0;
        _imageFootprintFrontal = density * imageHeight / 100.0;
    } else {
        _imageFootprintSide = density * imageHeight / 100.0;
        _imageFootprintFrontal = density * imageWidth / 100.0;
    }
    // Spacing is the part of the footprint that does not overlap: 70 percent side overlap on 50 m
    // leaves 30 / 100 * 50 = 15 m between transects, and 80 percent frontal overlap on 40 m leaves
    // 8 m between photos.
    _adjustedFootprintSideFact->setRawValue(
        (100.0 - _sideOverlapFact->rawValue().toDouble()) / 100.0 * _imageFootprintSide);
    _adjustedFootprintFrontalFact->setRawValue(
        (100.0 - _frontalOverlapFact->rawValue().toDouble()) / 100.0 * _imageFootprintFrontal);

    // Only real changes: a refused value put back recalculates to what was there.
    if (!nanAwareFuzzyEqual(previousSide, _imageFootprintSide)) {
        emit imageFootprintSideChanged(_imageFootprintSide);
    }
    if (!nanAwareFuzzyEqual(previousFrontal, _imageFootprintFrontal)) {
        emit imageFootprintFrontalChanged(_imageFootprintFrontal);
    }
    _disableRecalc = false;
}

// Brings the optics in line with the camera name. A known camera copies its record, an unknown one
// becomes the custom camera, and the custom and manual cameras keep the optics they find. During a
// normal load the flag stops it at once, so the optics stored in the plan are not replaced by the
// record's.
void CameraCalc::_cameraNameChanged()
{
    if (_disableRecalc) {
        return;
    }
    const QString name = _cameraNameFact->rawValue().toString();
    if (name != canonicalManualCameraName() && name != canonicalCustomCameraName()) {
        const CameraMetaData* const camera = _knownCamera(name);
        if (!camera) {
            // Runs this handler again, on the custom path; the optics stay as they are.
            _cameraNameFact->setRawValue(canonicalCustomCameraName());
            return;
        }
        // Each optics write would otherwise calculate with half of the old camera and half of the
        // new; one calculation at the end takes them all together.
        _disableRecalc = true;
        sensorWidth()->setRawValue(camera->sensorWidth);
        sensorHeight()->setRawValue(camera->sensorHeight);
        // Converting a negative double to unsigned is undefined in C++, so it is raised to 0
        // first; the calculation then stops at its zero check.
        imageWidth()->setRawValue(uint(qMax(0.0, camera->imageWidth)));
        imageHeight()->setRawValue(uint(qMax(0.0, camera->imageHeight)));
        focalLength()->setRawValue(camera->focalLength);
        landscape()->setRawValue(camera->landscape);
        fixedOrientation()->setRawValue(camera->fixedOrientation);
        minTriggerInterval()->setRawValue(camera->minTriggerInterval);
        _disableRecalc = false;
    } else {
        // These two limits belong to a camera record, and without one none applies.
        fixedOrientation()->setRawValue(false);
        minTriggerInterval()->setRawValue(0);
        // Resolution cannot be turned into a distance without optics, so a manual camera has to be
        // set by distance.
        if (name == canonicalManualCameraName() && !_valueSetIsDistanceFact->rawValue().toBool()) {
            _valueSetIsDistanceFact->setRawValue(true);
        }
    }
    // The distance mode is left as it is: an absolute distance turned relative without conversion
    // would put the vehicle hundreds of metres off its planned height.
    _recalcTriggerDistance();
}

// Sets the brand, model and model list shown for a canonical name without writing the name fact. A
// name with no record is shown as the brand itself, with an empty model. The model list is rebuilt
// last because it is filtered by the new brand.
void CameraCalc::_setBrandModelFromCameraName(const QString& name)
{
    _cameraBrand = name;
    _cameraModel.clear();
    _cameraModelList.clear();
    if (name == canonicalManualCameraName()) {
        _cameraBrand = xlatManualCameraName();
    } else if (name == canonicalCustomCameraName()) {
        _cameraBrand = xlatCustomCameraName();
    } else if (const CameraMetaData* const camera = _knownCamera(name)) {
        _cameraBrand = camera->brand;
        _cameraModel = camera->model;
    }
    emit cameraBrandChanged();
    emit cameraModelChanged();
    _rebuildCameraModelList();
}

void CameraCalc::_rebuildCameraModelList()
{
    _cameraModelList.clear();
    for (const CameraMetaData* camera : std::as_const(_knownCameraList)) {
        if (camera->brand == _cameraBrand) {
            _cameraModelList.append(camera->model);
        }
    }
    emit cameraModelListChanged();
}

void CameraCalc::setCameraBrand(const QString& cameraBrand)
{
    if (cameraBrand == _cameraBrand) {
        return;
    }
    // The brand list shows the two cameras without a record by their translated names; the fact
    // holds the untranslated ones, by which the camera kind is told.
    QString newName = cameraBrand;
    if (cameraBrand == xlatManualCameraName()) {
        newName = canonicalManualCameraName();
    } else if (cameraBrand == xlatCustomCameraName()) {
        newName = canonicalCustomCameraName();
    }
    _cameraBrand = cameraBrand;
    _cameraModel.clear();
    // Picks the first model of the brand, so that the name fact gets a full camera name and not
    // just a brand. In a language without a translation the manual and custom names get here too,
    // since both forms are then equal; if no record matches, the name stays as it is.
    if (newName == cameraBrand) {
        for (const CameraMetaData* camera : std::as_const(_knownCameraList)) {
            if (camera->brand == cameraBrand) {
                newName = camera->canonicalName;
                _cameraModel = camera->model;
                break;
            }
        }
    }
    emit cameraBrandChanged();
    emit cameraModelChanged();
    _rebuildCameraModelList();
    // Written last: the change runs _cameraNameChanged and other listeners, which then find the
    // new brand and model in place.
    _cameraNameFact->setRawValue(newName);
}

void CameraCalc::setCameraModel(const QString& cameraModel)
{
    if (cameraModel == _cameraModel) {
        return;
    }
    _cameraModel = cameraModel;
    emit cameraModelChanged();
    // The brand is compared as well, because two brands may share a model name. Without a match
    // the name fact, and with it the optics, stays unchanged.
    for (const CameraMetaData* camera : std::as_const(_knownCameraList)) {
        if (camera->brand == _cameraBrand && camera->model == _cameraModel) {
            _cameraNameFact->setRawValue(camera->canonicalName);
            break;
        }
    }
}

void CameraCalc::setCameraModelList(const QStringList& cameraModelList)
{
    if (_cameraModelList != cameraModelList) {
        _cameraModelList = cameraModelList;
        emit cameraModelListChanged();
    }
}

// Maps a name from a plan to the one used inside. Canonical names pass unchanged, and a translated
// manual or custom name is recognised only in the language now in use. A camera may also be found
// by its deprecated translated name; whatever matches nothing becomes the custom camera, so the
// result is never empty.
QString CameraCalc::_validCanonicalCameraName(const QString& name) const
{
    if (name == canonicalCustomCameraName() || name == canonicalManualCameraName()) {
        return name;
    }
    if (name == xlatManualCameraName()) {
        return canonicalManualCameraName();
    }
    if (name == xlatCustomCameraName()) {
        return canonicalCustomCameraName();
    }
    for (const CameraMetaData* camera : _knownCameraList) {
        if (camera->canonicalName == name || camera->deprecatedTranslatedName == name) {
            return camera->canonicalName;
        }
    }
    return canonicalCustomCameraName();
}

void CameraCalc::_applyLegacySurveyCameraName(const QString& name)
{
    _disableRecalc = true;
    const QString canonical = _validCanonicalCameraName(name);
    _cameraNameFact->setRawValue(name);
    _disableRecalc = false;
    _setBrandModelFromCameraName(canonical);
}

// Works on a copy and fills checked only on success, so a refused section leaves both the object
// and the caller's result untouched. The upgrades run in order: version 0 passes through both
// steps, version 1 only through the second, and the key checks then see the current layout in each
// case.
bool CameraCalc::checkJson(
    const QJsonObject& json, bool deprecatedFollowTerrain, QJsonObject& checked, QString& errorString) const
{
    QJsonObject v = json;
    // A version that is no whole number is no version this reader knows, not "no version".
    const double storedVersion = v.value(key(versionKey)).toDouble(0);
    // A missing version reads as 0 and takes the full upgrade; 3, -1 and 1.5 are refused.
    if (storedVersion > 2 || storedVersion < 0 || storedVersion != std::floor(storedVersion)) {
        errorString = tr("CameraCalc section version %1 not supported").arg(QString::number(storedVersion));
        return false;
    }
    const int version = int(storedVersion);
    if (version == 0) {
        // Types 1 and 0 had no camera name of their own and get the custom and manual one. With
        // another type, or none, the name already in the section is kept.
        const int specType = v.value(key(cameraSpecTypeKey)).toInt(-1);
        if (specType == 1) {
            v.insert(key(cameraNameName), canonicalCustomCameraName());
        } else if (specType == 0) {
            v.insert(key(cameraNameName), canonicalManualCameraName());
        }
        v.remove(key(cameraSpecTypeKey));
    }
    if (version < 2) {
        int distanceMode = PlanAltitudeMode::Absolute;
        // Following terrain wins over the relative flag: a section with both set becomes
        // CalcAboveTerrain, and one with neither is absolute.
        if (deprecatedFollowTerrain) {
            distanceMode = PlanAltitudeMode::CalcAboveTerrain;
        } else if (v.value(key(distanceToSurfaceRelativeKey)).toBool(false)) {
            distanceMode = PlanAltitudeMode::Relative;
        }
        v.insert(key(distanceModeKey), distanceMode);
        v.remove(key(distanceToSurfaceRelativeKey));
    }

    static const QList<JsonHelper::KeyValidateInfo> requiredKeys = {
        { cameraNameName, QJsonValue::String, true },
        { adjustedFootprintSideName, QJsonValue::Double, true },
        { adjustedFootprintFrontalName, QJsonValue::Double, true },
        { distanceToSurfaceName, QJsonValue::Double, true },
        { distanceModeKey, QJsonValue::Double, true },
    };
    if (!JsonHelper::checkKeys(v, requiredKeys, errorString)) {
        return false;
    }
    // Only the modes a pattern flies: the mission-wide "mixed", "none" or a number no mode has would
    // leave the pattern without a flight path and send its items in a frame of its own choosing.
    const double distanceMode = v.value(key(distanceModeKey)).toDouble();
    // Written as a negated range so that a NaN, for which each comparison is false, would be
    // refused as well.
    if (!(distanceMode >= PlanAltitudeMode::Relative && distanceMode <= PlanAltitudeMode::TerrainFrame)
        || distanceMode != std::floor(distanceMode)) {
        errorString = tr("Invalid %1: %2").arg(key(distanceModeKey), QString::number(distanceMode));
        return false;
    }
    const QString canonical = _validCanonicalCameraName(v.value(key(cameraNameName)).toString());
    v.insert(key(cameraNameName), canonical);
    // A manual camera is saved without optics, overlaps and resolution, so these keys are required
    // only for the other cameras.
    if (canonical != canonicalManualCameraName()) {
        static const QList<JsonHelper::KeyValidateInfo> cameraKeys = {
            { valueSetIsDistanceName, QJsonValue::Bool, true },
            { imageDensityName, QJsonValue::Double, true },
            { frontalOverlapName, QJsonValue::Double, true },
            { sideOverlapName, QJsonValue::Double, true },
        };
        if (!JsonHelper::checkKeys(v, cameraKeys, errorString) || !CameraOptics::checkJson(v, errorString)) {
            return false;
        }
    }
    // The copy now has the current layout and is marked so, which keeps it from being upgraded
    // again if it is checked once more.
    v.insert(key(versionKey), jsonVersion);
    checked = v;
    return true;
}

// Expects the result of checkJson, since keys are read here without testing for their presence.
// The guards work even while the calculation is off, so a stored distance of 0 is still refused
// with a message and the former value kept.
void CameraCalc::loadChecked(const QJsonObject& checked, bool forPresets)
{
    // A normal load takes the stored results as they stand; a preset recalculates at every write,
    // its optics (written last) winning over the camera record's.
    _disableRecalc = !forPresets;
    const QString canonical = checked.value(key(cameraNameName)).toString();
    _cameraNameFact->setRawValue(canonical);
    setDistanceMode(checked.value(key(distanceModeKey)).toInt());
    _adjustedFootprintSideFact->setRawValue(checked.value(key(adjustedFootprintSideName)).toDouble());
    _adjustedFootprintFrontalFact->setRawValue(checked.value(key(adjustedFootprintFrontalName)).toDouble());
    _distanceToSurfaceFact->setRawValue(checked.value(key(distanceToSurfaceName)).toDouble());
    // Asks about the camera just written above, so the name has to be set first.
    if (!isManualCamera()) {
        _valueSetIsDistanceFact->setRawValue(checked.value(key(valueSetIsDistanceName)).toBool());
        _frontalOverlapFact->setRawValue(checked.value(key(frontalOverlapName)).toDouble());
        _sideOverlapFact->setRawValue(checked.value(key(sideOverlapName)).toDouble());
        _imageDensityFact->setRawValue(checked.value(key(imageDensityName)).toDouble());
        QString unused;
        CameraOptics::load(checked, unused);
    }
    _disableRecalc = false;
    // The name handler does not set the brand and model, so they are brought in line here, once
    // the flag is released.
    _setBrandModelFromCameraName(canonical);
}

// Nothing is changed when the check fails; errorString then holds the reason.
bool CameraCalc::load(const QJsonObject& json, bool deprecatedFollowTerrain, QString& errorString, bool forPresets)
{
    QJsonObject checked;
    if (!checkJson(json, deprecatedFollowTerrain, checked, errorString)) {
        return false;
    }
    loadChecked(checked, forPresets);
    return true;
}

// Writes the keys that checkJson requires. For a manual camera the optics, overlaps and resolution
// are left out, matching the shorter list of keys checked for it.
void CameraCalc::save(QJsonObject& json) const
{
    json.insert(key(versionKey), jsonVersion);
    json.insert(key(adjustedFootprintSideName), _adjustedFootprintSideFact->rawValue().toDouble());
    json.insert(key(adjustedFootprintFrontalName), _adjustedFootprintFrontalFact->rawValue().toDouble());
    json.insert(key(distanceToSurfaceName), _distanceToSurfaceFact->rawValue().toDouble());
    json.insert(key(distanceModeKey), _distanceMode);
    json.insert(key(cameraNameName), _cameraNameFact->rawValue().toString());
    if (!isManualCamera()) {
        CameraOptics::save(json);
        json.insert(key(valueSetIsDistanceName), _valueSetIsDistanceFact->rawValue().toBool());
        json.insert(key(imageDensityName), _imageDensityFact->rawValue().toDouble());
        json.insert(key(frontalOverlapName), _frontalOverlapFact->rawValue().toDouble());
        json.insert(key(sideOverlapName), _sideOverlapFact->rawValue().toDouble());
    }
}
