/*
 * Reads one command entry from JSON, checks it, and merges override entries over it. Texts and
 * flags sit in one key/value map that holds just what was set, which lets a merge replace only
 * what an override names. Loading checks the entry's keys, stores its values and then reads its
 * parameters, and the later steps rely on the earlier ones. Removed parameters are kept as a list
 * of indexes beside the definitions, so hiding a parameter does not discard its metadata.
 */
#include "MissionCommandUIInfo.h"

#include "JsonHelper.h"
#include "MissionCmdParamInfo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace {

const char* const idKey = "id";
const char* const rawNameKey = "rawName";
const char* const friendlyNameKey = "friendlyName";
const char* const descriptionKey = "description";
const char* const categoryKey = "category";
const char* const specifiesCoordinateKey = "specifiesCoordinate";
const char* const standaloneCoordinateKey = "standaloneCoordinate";
const char* const specifiesAltitudeOnlyKey = "specifiesAltitudeOnly";
const char* const isLandCommandKey = "isLandCommand";
const char* const isTakeoffCommandKey = "isTakeoffCommand";
const char* const isLoiterCommandKey = "isLoiterCommand";
const char* const friendlyEditKey = "friendlyEdit";
const char* const paramRemoveKey = "paramRemove";
const char* const commentKey = "comment";

// Drives the allowed keys, the bool type check and the reading, so a flag added here passes
// through all three. Its accessor and any default for full entries are separate.
const char* const flagKeys[] = { specifiesCoordinateKey, standaloneCoordinateKey, specifiesAltitudeOnlyKey,
    isLandCommandKey, isTakeoffCommandKey, isLoiterCommandKey, friendlyEditKey };
const char* const textKeys[] = { categoryKey, rawNameKey, friendlyNameKey, descriptionKey };

QString paramKey(int index)
{
    return QStringLiteral("param%1").arg(index);
}

QStringList entryKeys()
{
    QStringList keys { idKey, rawNameKey, friendlyNameKey, descriptionKey, categoryKey, paramRemoveKey };
    for (const char* key : flagKeys) {
        keys.append(key);
    }
    for (int i = 1; i <= 7; i++) {
        keys.append(paramKey(i));
    }
    return keys;
}

const QStringList paramKeys { "label", "units", "default", "decimalPlaces", "min", "max", "nanUnchanged", "enumStrings",
    "enumValues" };

} // namespace

MissionCommandUIInfo::MissionCommandUIInfo(QObject* parent)
    : QObject(parent)
{
}

// Clones the parameter objects with the new entry as parent, so the copy owns its own set and does
// not rely on the source staying alive.
MissionCommandUIInfo::MissionCommandUIInfo(const MissionCommandUIInfo& other, QObject* parent)
    : QObject(parent)
    , _command(other._command)
    , _info(other._info)
    , _removedParams(other._removedParams)
{
    for (auto it = other._paramInfo.cbegin(); it != other._paramInfo.cend(); ++it) {
        _paramInfo.insert(it.key(), new MissionCmdParamInfo(*it.value(), this));
    }
}

bool MissionCommandUIInfo::_infoBool(const char* key) const
{
    return _info.value(QLatin1String(key), false).toBool();
}

QString MissionCommandUIInfo::_infoString(const char* key) const
{
    return _info.value(QLatin1String(key)).toString();
}

// The fallback is applied on reading and not stored. An override without a category therefore
// leaves the category of the entry it is merged into unchanged.
QString MissionCommandUIInfo::category() const
{
    return _info.value(QLatin1String(categoryKey), QStringLiteral("Advanced")).toString();
}

QString MissionCommandUIInfo::description() const
{
    return _infoString(descriptionKey);
}
bool MissionCommandUIInfo::friendlyEdit() const
{
    return _infoBool(friendlyEditKey);
}
QString MissionCommandUIInfo::friendlyName() const
{
    return _infoString(friendlyNameKey);
}
QString MissionCommandUIInfo::rawName() const
{
    return _infoString(rawNameKey);
}
bool MissionCommandUIInfo::isStandaloneCoordinate() const
{
    return _infoBool(standaloneCoordinateKey);
}
bool MissionCommandUIInfo::specifiesCoordinate() const
{
    return _infoBool(specifiesCoordinateKey);
}
bool MissionCommandUIInfo::specifiesAltitudeOnly() const
{
    return _infoBool(specifiesAltitudeOnlyKey);
}
bool MissionCommandUIInfo::isLandCommand() const
{
    return _infoBool(isLandCommandKey);
}
bool MissionCommandUIInfo::isTakeoffCommand() const
{
    return _infoBool(isTakeoffCommandKey);
}
bool MissionCommandUIInfo::isLoiterCommand() const
{
    return _infoBool(isLoiterCommandKey);
}

QString MissionCommandUIInfo::_errorWithRawName(const QString& message) const
{
    return QStringLiteral("%1 %2").arg(rawName(), message);
}

// Validates before anything is stored. Unknown keys are refused so that a misspelt key is reported
// rather than ignored; "comment" is the one extra key let through.
bool MissionCommandUIInfo::_checkEntryKeys(
    const QJsonObject& jsonObject, bool requireFullObject, QString& errorString) const
{
    static const QStringList allowedKeys = entryKeys();
    for (const QString& key : jsonObject.keys()) {
        if (!allowedKeys.contains(key) && key != QLatin1String(commentKey)) {
            errorString = _errorWithRawName(QStringLiteral("Unknown key: %1").arg(key));
            return false;
        }
    }

    QStringList requiredKeys { idKey };
    if (requireFullObject) {
        requiredKeys.append(rawNameKey);
    }
    QString internalError;
    if (!JsonHelper::checkRequiredKeys(jsonObject, requiredKeys, internalError)) {
        errorString = _errorWithRawName(internalError);
        return false;
    }
    // An override changes the behaviour of a command, not its identity, and the name lookups by id
    // read only the base entries.
    if (!requireFullObject && (jsonObject.contains(rawNameKey) || jsonObject.contains(friendlyNameKey))) {
        errorString = _errorWithRawName(QStringLiteral("Only the full object should specify rawName or friendlyName"));
        return false;
    }

    QStringList keys { idKey, rawNameKey, friendlyNameKey, descriptionKey, paramRemoveKey, categoryKey };
    // Runs parallel to keys, position by position, so each key appended below needs its type
    // appended with it.
    QList<QJsonValue::Type> types { QJsonValue::Double, QJsonValue::String, QJsonValue::String, QJsonValue::String,
        QJsonValue::String, QJsonValue::String };
    for (const char* key : flagKeys) {
        keys.append(key);
        types.append(QJsonValue::Bool);
    }
    for (int i = 1; i <= 7; i++) {
        keys.append(paramKey(i));
        types.append(QJsonValue::Object);
    }
    if (!JsonHelper::checkKeyTypes(jsonObject, keys, types, internalError)) {
        errorString = _errorWithRawName(internalError);
        return false;
    }
    return true;
}

// Stores only the keys present in the object, because a merge copies whatever is stored. Writing
// false for an absent flag of an override would wipe out a true flag in the base entry.
void MissionCommandUIInfo::_readEntryKeys(const QJsonObject& jsonObject, bool requireFullObject)
{
    _command = jsonObject.value(idKey).toInt();
    for (const char* key : textKeys) {
        if (jsonObject.contains(key)) {
            _info.insert(key, jsonObject.value(key).toString());
        }
    }
    for (const char* key : flagKeys) {
        if (jsonObject.contains(key)) {
            _info.insert(key, jsonObject.value(key).toBool());
        }
    }
    // A value of "2,4" hides parameters 2 and 4.
    if (jsonObject.contains(paramRemoveKey)) {
        // Empty parts read as index 0, which no parameter has.
        for (const QString& part : jsonObject.value(paramRemoveKey).toString().split(QLatin1Char(','))) {
            _removedParams.append(part.toInt());
        }
    }
    if (requireFullObject) {
        // Never replaces a value from the file, so it has to run after the texts and flags were
        // read. The friendlyName default also needs rawName to be stored already.
        const auto setDefault = [this](const char* key, const QVariant& value) {
            if (!_info.contains(key)) {
                _info.insert(key, value);
            }
        };
        setDefault(categoryKey, QStringLiteral("Advanced"));
        setDefault(friendlyNameKey, rawName());
        setDefault(descriptionKey, QString());
        for (const char* key : { standaloneCoordinateKey, specifiesCoordinateKey, isLandCommandKey, isTakeoffCommandKey,
                 isLoiterCommandKey, friendlyEditKey }) {
            setDefault(key, false);
        }
    }
}

// On failure the entry may be partly filled, and the caller has to discard it.
bool MissionCommandUIInfo::loadJsonInfo(const QJsonObject& jsonObject, bool requireFullObject, QString& errorString)
{
    if (!_checkEntryKeys(jsonObject, requireFullObject, errorString)) {
        return false;
    }
    _readEntryKeys(jsonObject, requireFullObject);
    // Since friendlyName defaults to rawName, equal names stand for a missing one. The test comes
    // before the parameters are loaded because _loadParam sets friendlyEdit itself; here the flag
    // is still what the file gave.
    if (requireFullObject && friendlyEdit() && friendlyName() == rawName()) {
        errorString = _errorWithRawName(QStringLiteral("Missing friendlyName for friendly edit"));
        return false;
    }
    for (int i = 1; i <= 7; i++) {
        const QString key = paramKey(i);
        if (jsonObject.contains(key) && !_loadParam(jsonObject.value(key).toObject(), i, errorString)) {
            return false;
        }
    }
    return true;
}

// The new object enters _paramInfo only after its last check, and the failure paths after its
// creation delete it, so the map never holds a half-read parameter.
bool MissionCommandUIInfo::_loadParam(const QJsonObject& paramObject, int index, QString& errorString)
{
    for (const QString& key : paramObject.keys()) {
        if (!paramKeys.contains(key) && key != QLatin1String(commentKey)) {
            errorString = _errorWithRawName(QStringLiteral("Unknown param key: %1").arg(key));
            return false;
        }
    }
    // Any parameter definition makes the command editable through its fields, also in an override.
    _info.insert(friendlyEditKey, true);
    if (!paramObject.contains(QLatin1String("label"))) {
        errorString = _errorWithRawName(QStringLiteral("param object missing label key: %1").arg(paramKey(index)));
        return false;
    }

    auto* const paramInfo = new MissionCmdParamInfo(this);
    paramInfo->_param = index;
    paramInfo->_label = paramObject.value(QLatin1String("label")).toString();
    paramInfo->_decimalPlaces = paramObject.value(QLatin1String("decimalPlaces")).toInt(-1);
    paramInfo->_units = paramObject.value(QLatin1String("units")).toString();
    paramInfo->_nanUnchanged = paramObject.value(QLatin1String("nanUnchanged")).toBool(false);
    // An absent key reads as an empty string and gives an empty list. Without enums both lists are
    // therefore empty and pass the count check below.
    paramInfo->_enumStrings
        = paramObject.value(QLatin1String("enumStrings")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A limit that is absent or not a number keeps the constructor's value, the full range of a
    // double.
    for (const char* key : { "min", "max" }) {
        const QJsonValue value = paramObject.value(QLatin1String(key));
        if (value.isDouble()) {
            (qstrcmp(key, "min") == 0 ? paramInfo->_min : paramInfo->_max) = value.toDouble();
        }
    }

    // An absent default and a null one are different cases. Absent gives NaN if nanUnchanged is
    // set and 0 otherwise; null is an error unless nanUnchanged is set; a number such as 5 is
    // taken as it is.
    const QJsonValue defaultValue = paramObject.value(QLatin1String("default"));
    if (defaultValue.isUndefined()) {
        paramInfo->_defaultValue = paramInfo->_nanUnchanged ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    } else if (paramInfo->_nanUnchanged) {
        paramInfo->_defaultValue = JsonHelper::doubleOrNaN(defaultValue);
    } else if (defaultValue.isNull()) {
        delete paramInfo;
        errorString = QStringLiteral("Param %1 default value was null/NaN but NaN is not allowed").arg(index);
        return false;
    } else {
        paramInfo->_defaultValue = defaultValue.toDouble();
    }

    const QStringList valueTexts
        = paramObject.value(QLatin1String("enumValues")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& text : valueTexts) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            delete paramInfo;
            errorString = _errorWithRawName(QStringLiteral("Bad enumValue: %1").arg(text));
            return false;
        }
        paramInfo->_enumValues.append(QVariant(value));
    }
    // Strings and values belong together by position, so three strings with two values would leave
    // one choice without a value.
    if (paramInfo->_enumStrings.count() != paramInfo->_enumValues.count()) {
        errorString
            = _errorWithRawName(QStringLiteral("enum strings/values count mismatch, label:'%1' enumStrings:'%2'")
                                    .arg(paramInfo->_label, paramInfo->_enumStrings.join(QLatin1Char(','))));
        // Deleted only after the message is built, which reads the label and the strings from it.
        delete paramInfo;
        return false;
    }
    _paramInfo.insert(index, paramInfo);
    return true;
}

// A removed parameter still returns its metadata, with showUI false. An index without a definition
// gives null and false.
MissionCmdParamInfo* MissionCommandUIInfo::paramInfoForIndex(int index, bool& showUI) const
{
    MissionCmdParamInfo* const paramInfo = _paramInfo.value(index, nullptr);
    showUI = paramInfo && !_removedParams.contains(index);
    return paramInfo;
}

// Values set in other win, and removals add up. Parameter objects are shared, not cloned, so other
// must outlive this entry; an object replaced here remains a child of its owner.
void MissionCommandUIInfo::_overrideInfo(const MissionCommandUIInfo& other)
{
    for (auto it = other._info.cbegin(); it != other._info.cend(); ++it) {
        _info.insert(it.key(), it.value());
    }
    for (int index : other._removedParams) {
        if (!_removedParams.contains(index)) {
            _removedParams.append(index);
        }
    }
    // Comes after the removals, so a definition brings a parameter back. If an earlier override
    // removed parameter 2 and this one defines it, 2 is shown again with the new metadata; the
    // same holds when one override both removes and defines it.
    for (auto it = other._paramInfo.cbegin(); it != other._paramInfo.cend(); ++it) {
        _removedParams.removeOne(it.key());
        _paramInfo.insert(it.key(), it.value());
    }
}
