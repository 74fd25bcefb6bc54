/*
 * Keeps eight camera optics values as settings-backed facts and moves them to and from JSON. The
 * constructor creates the facts from one metadata map and one settings group, and the accessors,
 * load and save then use those same objects for as long as the owner lives. Loading runs in two
 * stages: checkJson judges the whole object without touching a fact, and load writes the facts
 * only once that has passed. Saving writes the same keys with the same JSON types, which is what
 * checkJson expects when the object is read back.
 */
#include "CameraOptics.h"

#include "JsonHelper.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"

#include <QtQml/QQmlEngine>

#include <cmath>
#include <limits>

namespace {

// Each name serves both as the fact's name in the metadata map and as its JSON key, so renaming
// one also makes load refuse objects saved under the old key.
constexpr const char* sensorWidthName = "SensorWidth";
constexpr const char* sensorHeightName = "SensorHeight";
constexpr const char* imageWidthName = "ImageWidth";
constexpr const char* imageHeightName = "ImageHeight";
constexpr const char* focalLengthName = "FocalLength";
constexpr const char* landscapeName = "Landscape";
constexpr const char* fixedOrientationName = "FixedOrientation";
constexpr const char* minTriggerIntervalName = "MinTriggerInterval";

} // namespace

CameraOptics::CameraOptics(const QString& settingsGroup, QObject* parent)
    : QObject(parent)
    , _metaDataMap(FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraOptics.FactMetaData.json"), this))
{
    // Held by value in its owner: QML must never take it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The metadata map must be filled before this point, which the initializer list ensures. The
    // pointers set from here on are used elsewhere without a null check.
    _sensorWidthFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(sensorWidthName), this);
    _sensorHeightFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(sensorHeightName), this);
    _imageWidthFact = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(imageWidthName), this);
    _imageHeightFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(imageHeightName), this);
    _focalLengthFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(focalLengthName), this);
    _landscapeFact = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(landscapeName), this);
    _fixedOrientationFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(fixedOrientationName), this);
    _minTriggerIntervalFact
        = PlanItemFacts::makeSettingsFact(settingsGroup, _metaDataMap, QLatin1String(minTriggerIntervalName), this);
}

// Deletes nothing itself: the facts are children, and QObject deletes its children.
CameraOptics::~CameraOptics() = default;

// The accessors are defined here because turning a SettingsFact pointer into a Fact pointer needs
// the full class, which the header only forward-declares.
Fact* CameraOptics::sensorWidth() const
{
    return _sensorWidthFact;
}

Fact* CameraOptics::sensorHeight() const
{
    return _sensorHeightFact;
}

Fact* CameraOptics::imageWidth() const
{
    return _imageWidthFact;
}

Fact* CameraOptics::imageHeight() const
{
    return _imageHeightFact;
}

Fact* CameraOptics::focalLength() const
{
    return _focalLengthFact;
}

Fact* CameraOptics::landscape() const
{
    return _landscapeFact;
}

Fact* CameraOptics::fixedOrientation() const
{
    return _fixedOrientationFact;
}

Fact* CameraOptics::minTriggerInterval() const
{
    return _minTriggerIntervalFact;
}

// The flag is stored before the signal goes out, so a slot that reads dirty() sees the new value;
// setting the same value again emits nothing.
void CameraOptics::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

// Static, so a caller can check an object before any instance changes.
bool CameraOptics::checkJson(const QJsonObject& json, QString& errorString)
{
    // JSON has a single number type, so pixel counts are listed as Double too and their wholeness
    // is tested separately below.
    static const QList<JsonHelper::KeyValidateInfo> keys = {
        { sensorWidthName, QJsonValue::Double, true },
        { sensorHeightName, QJsonValue::Double, true },
        { imageWidthName, QJsonValue::Double, true },
        { imageHeightName, QJsonValue::Double, true },
        { focalLengthName, QJsonValue::Double, true },
        { landscapeName, QJsonValue::Bool, true },
        { fixedOrientationName, QJsonValue::Bool, true },
        { minTriggerIntervalName, QJsonValue::Double, true },
    };
    if (!JsonHelper::checkKeys(json, keys, errorString)) {
        return false;
    }
    // Whole pixels an unsigned 32-bit number holds: a fraction, a negative or a larger number would
    // be read as 0 pixels, and the calculation would stop without a word.
    for (const char* const name : { imageWidthName, imageHeightName }) {
        const double pixels = json.value(QLatin1String(name)).toDouble();
        // 4000 passes, 4000.5 fails because its floor is 4000, and 4294967296 is one above the
        // limit. The negated range also refuses NaN, and the bound keeps the quint32 casts in load
        // defined.
        if (!(pixels >= 0 && pixels <= double(std::numeric_limits<quint32>::max())) || pixels != std::floor(pixels)) {
            errorString = tr("Invalid %1: %2").arg(QLatin1String(name), QString::number(pixels));
            return false;
        }
    }
    return true;
}

// Facts are written one by one, so a slot that runs on an early change still reads the old values
// of the later ones.
bool CameraOptics::load(const QJsonObject& json, QString& errorString)
{
    if (!checkJson(json, errorString)) {
        return false;
    }
    _sensorWidthFact->setRawValue(json.value(QLatin1String(sensorWidthName)).toDouble());
    _sensorHeightFact->setRawValue(json.value(QLatin1String(sensorHeightName)).toDouble());
    // Sizes are whole pixels, never negative (checked above).
    _imageWidthFact->setRawValue(quint32(json.value(QLatin1String(imageWidthName)).toDouble()));
    _imageHeightFact->setRawValue(quint32(json.value(QLatin1String(imageHeightName)).toDouble()));
    _focalLengthFact->setRawValue(json.value(QLatin1String(focalLengthName)).toDouble());
    _landscapeFact->setRawValue(json.value(QLatin1String(landscapeName)).toBool());
    _fixedOrientationFact->setRawValue(json.value(QLatin1String(fixedOrientationName)).toBool());
    // Taken as stored, outside the typed limit too: the manual and custom cameras write 0 ("no minimum"),
    // and files from before the limit may hold anything a camera list gave.
    _minTriggerIntervalFact->setRawValue(json.value(QLatin1String(minTriggerIntervalName)).toDouble());
    return true;
}

// Adds to the caller's object: other keys stay, and an optics key already there is replaced.
void CameraOptics::save(QJsonObject& json) const
{
    json.insert(QLatin1String(sensorWidthName), _sensorWidthFact->rawValue().toDouble());
    json.insert(QLatin1String(sensorHeightName), _sensorHeightFact->rawValue().toDouble());
    // A double holds every 32-bit whole number exactly, so pixel counts come back unchanged.
    json.insert(QLatin1String(imageWidthName), _imageWidthFact->rawValue().toDouble());
    json.insert(QLatin1String(imageHeightName), _imageHeightFact->rawValue().toDouble());
    json.insert(QLatin1String(focalLengthName), _focalLengthFact->rawValue().toDouble());
    json.insert(QLatin1String(landscapeName), _landscapeFact->rawValue().toBool());
    json.insert(QLatin1String(fixedOrientationName), _fixedOrientationFact->rawValue().toBool());
    json.insert(QLatin1String(minTriggerIntervalName), _minTriggerIntervalFact->rawValue().toDouble());
}
