/*
 * Validates, reads and writes JSON data and translates its localisable strings. A typed file runs
 * through one chain: openTypedJsonFile parses the bytes, checkFileHeader tests keys, file type and
 * version, fileTranslateKeys picks the localisable keys and translateObject replaces the strings.
 * The header checks rest on checkKeys, and the list functions for coordinates rest on
 * loadCoordinate and saveCoordinate. The shared state is one translator pointer, created on first
 * use under a mutex. Its language has to be loaded before a file is opened, because strings are
 * replaced while reading and are not looked up again later.
 */
#include "JsonHelper.h"

#include <climits>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QMutex>
#include <QtCore/QTranslator>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>
#include <limits>

namespace {

constexpr const char* translateKeysKey = "translateKeys";
constexpr const char* arrayIDKeysKey = "_arrayIDKeys";
// Marks a string that carries a hint for the translation lookup: "#loc.disambiguation#menu#Open"
// splits into the disambiguation "menu" and the source text "Open".
constexpr const char* locDisambiguationPrefix = "#loc.disambiguation#";

// Free functions have no tr() of their own, so the context is passed by name and entries must sit
// under "JsonHelper" to be found. Texts that go through QObject::tr are looked up under "QObject"
// instead.
QString trJsonHelper(const char* text)
{
    return QCoreApplication::translate("JsonHelper", text);
}

// Held while the pointer below is created, cleared or fetched; lookups in the translator run after
// it is released.
QMutex g_translatorMutex;
QTranslator* g_translator = nullptr;

// Declared ahead because translateArray and translateValue call each other to walk nested arrays.
QJsonValue translateValue(const QJsonValue& value, const QString& context, const QStringList& keys);

// Works on its own copy of the array, so the caller's array keeps its old elements until the
// caller stores the returned one.
QJsonArray translateArray(QJsonArray array, const QString& context, const QStringList& keys)
{
    for (qsizetype i = 0; i < array.size(); i++) {
        array[i] = translateValue(array[i], context, keys);
    }
    return array;
}

// Arrays are walked element by element; only objects carry keys, so other elements stay as stored.
QJsonValue translateValue(const QJsonValue& value, const QString& context, const QStringList& keys)
{
    if (value.isObject()) {
        // translateObject rewrites its argument in place, so it needs a modifiable copy of the
        // const value.
        QJsonObject object = value.toObject();
        return JsonHelper::translateObject(object, context, keys);
    }
    if (value.isArray()) {
        return translateArray(value.toArray(), context, keys);
    }
    return value;
}

// Splits off an optional disambiguation, then looks the remaining text up under the given context,
// which is the bare file name for files opened by openTypedJsonFile.
QString translateString(const QString& stored, const QString& context)
{
    QString source = stored;
    QString disambiguation;
    const QString prefix = QString::fromLatin1(locDisambiguationPrefix);
    if (source.startsWith(prefix)) {
        source.remove(0, prefix.length());
        const qsizetype separator = source.indexOf(QLatin1Char('#'));
        // Without a closing '#', everything after the prefix is the source text and the
        // disambiguation stays empty.
        if (separator >= 0) {
            disambiguation = source.left(separator);
            source.remove(0, separator + 1);
        }
    }
    // The temporary UTF-8 buffers live until the whole call expression ends, so the raw pointers
    // stay valid during the lookup. The -1 says that no plural form is wanted.
    const QString translated = JsonHelper::jsonTranslator()->translate(
        context.toUtf8().constData(), source.toUtf8().constData(), disambiguation.toUtf8().constData(), -1);
    // Qt reports a missing entry as a null string, for example when no language is loaded.
    return translated.isNull() ? stored : translated;
}

} // namespace

namespace JsonHelper {

// Splits the table into the required keys and two parallel lists of keys and types. Optional keys
// go into the parallel lists too, so they may be absent but must have the right type when present.
bool checkKeys(const QJsonObject& jsonObject, const QList<KeyValidateInfo>& keyInfo, QString& errorString)
{
    QStringList requiredKeys;
    QStringList allKeys;
    QList<QJsonValue::Type> types;
    for (const KeyValidateInfo& info : keyInfo) {
        if (info.required) {
            requiredKeys.append(QString::fromLatin1(info.key));
        }
        allKeys.append(QString::fromLatin1(info.key));
        types.append(info.type);
    }
    // Presence is tested before types, so a missing required key is reported even if another key
    // also has a wrong type.
    if (!checkRequiredKeys(jsonObject, requiredKeys, errorString)) {
        return false;
    }
    return checkKeyTypes(jsonObject, allKeys, types, errorString);
}

// Collects all missing keys into one message instead of stopping at the first. A key whose value
// is null counts as present.
bool checkRequiredKeys(const QJsonObject& jsonObject, const QStringList& keys, QString& errorString)
{
    QStringList missing;
    for (const QString& key : keys) {
        if (!jsonObject.contains(key)) {
            missing.append(key);
        }
    }
    if (!missing.isEmpty()) {
        errorString
            = QObject::tr("The following required keys are missing: %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

bool checkKeyTypes(
    const QJsonObject& jsonObject, const QStringList& keys, const QList<QJsonValue::Type>& types, QString& errorString)
{
    // Entry i of both lists belongs together; keys beyond the end of the shorter list are not
    // checked. The first mismatch ends the loop, so the message names one key.
    for (qsizetype i = 0; i < keys.size() && i < types.size(); i++) {
        const QString& key = keys[i];
        if (!jsonObject.contains(key)) {
            continue;
        }
        const QJsonValue::Type found = jsonObject.value(key).type();
        const QJsonValue::Type expected = types[i];
        if (found == expected || (found == QJsonValue::Null && expected == QJsonValue::Double)) {
            continue;
        }
        errorString = QObject::tr("Incorrect value type - key:type:expected %1:%2:%3")
                          .arg(key, jsonValueTypeName(found), jsonValueTypeName(expected));
        return false;
    }
    return true;
}

QString jsonValueTypeName(QJsonValue::Type type)
{
    // The switch has no default branch; a number outside the enum drops through to the text below,
    // which shows it as an integer.
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("NULL");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Object");
    case QJsonValue::Undefined:
        return QStringLiteral("Undefined");
    }
    return QObject::tr("Unknown type: %1").arg(int(type));
}

// The document is assigned before the error is tested, so a failed parse leaves the caller with a
// null document and not with its former content.
bool parseJsonBytes(const QByteArray& bytes, QJsonDocument& jsonDoc, QString& errorString)
{
    QJsonParseError parseError;
    jsonDoc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorString = parseError.errorString();
        return false;
    }
    return true;
}

// If the file can't be opened, the caller's document stays untouched; after that the rules of
// parseJsonBytes apply.
bool parseJsonFile(const QString& fileName, QJsonDocument& jsonDoc, QString& errorString)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = trJsonHelper("File open failed: file:error %1 %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return parseJsonBytes(bytes, jsonDoc, errorString);
}

QJsonObject openTypedJsonFile(const QString& fileName, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The two-argument form of arg() fills both places in one pass, so a "%2" inside a file
        // name is not taken for a placeholder.
        errorString = trJsonHelper("Unable to open file: '%1', error: %2").arg(fileName, file.errorString());
        return QJsonObject();
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorString = trJsonHelper("Unable to parse json file: %1 error: %2 offset: %3")
                          .arg(fileName, parseError.errorString())
                          .arg(parseError.offset);
        return QJsonObject();
    }
    // A root array is valid JSON, but it has no keys to hold a header.
    if (!doc.isObject()) {
        errorString = trJsonHelper("Root of json file is not object: %1").arg(fileName);
        return QJsonObject();
    }

    QJsonObject root = doc.object();
    QString headerError;
    // The inner message goes into its own string so that the file name can be put in front of it.
    if (!checkFileHeader(root, expectedFileType, minSupportedVersion, maxSupportedVersion, version, headerError)) {
        errorString = trJsonHelper("Json file: '%1'. %2").arg(fileName, headerError);
        return QJsonObject();
    }

    // This call may add default key lists to root, so it comes before the translation and the
    // returned object contains them. The context is the file name without its directory:
    // ":/json/Demo.json" is looked up under "Demo.json", and files of the same name in different
    // directories share their translations.
    const QStringList keys = fileTranslateKeys(root);
    return translateObject(root, QFileInfo(fileName).fileName(), keys);
}

// Replaces these three entries if they exist and leaves the other keys alone, so it can run before
// or after the content is filled in.
void writeFileHeader(QJsonObject& jsonObject, const QString& fileType, int version)
{
    jsonObject[QLatin1String(jsonGroundStationKey)] = QString::fromLatin1(jsonGroundStationValue);
    jsonObject[QLatin1String(jsonFileTypeKey)] = fileType;
    jsonObject[QLatin1String(jsonVersionKey)] = version;
}

// Tests in a fixed order: keys and their types, then the file type, then the version. With a
// supported range of 1 to 3, version 3 passes, while 4 is refused and still handed back in the
// out-parameter.
bool checkFileHeader(const QJsonObject& jsonObject, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString)
{
    const QList<KeyValidateInfo> keyInfo = {
        { jsonFileTypeKey, QJsonValue::String, true },
        { jsonVersionKey, QJsonValue::Double, true },
    };
    if (!checkKeys(jsonObject, keyInfo, errorString)) {
        return false;
    }

    const QString fileType = jsonObject.value(QLatin1String(jsonFileTypeKey)).toString();
    if (fileType != expectedFileType) {
        errorString = QObject::tr("Incorrect file type key expected:%1 actual:%2").arg(expectedFileType, fileType);
        return false;
    }

    // An integer read: a version that is not whole, or lies beyond int (where a cast would wrap it to
    // a small one), reads as 0 and so is too old for every kind.
    const QJsonValue versionValue = jsonObject.value(QLatin1String(jsonVersionKey));
    // Needed although the type was checked above: checkKeyTypes lets null pass for Double, and a
    // null version would otherwise be read as 0.
    if (!versionValue.isDouble()) {
        errorString = QObject::tr("File version is not a number");
        return false;
    }
    const double versionRead = versionValue.toDouble();
    const bool whole = std::isfinite(versionRead) && std::floor(versionRead) == versionRead;
    // The finite test above is needed because the floor of infinity equals itself. Both int limits
    // are exact as doubles, so the bounds are precise and the cast stays in range: 2.5 and
    // 4294967298 both give 0, and the latter doesn't turn into 2.
    version = whole && versionRead >= INT_MIN && versionRead <= INT_MAX ? int(versionRead) : 0;
    if (version < minSupportedVersion) {
        errorString = QObject::tr("File version %1 is no longer supported").arg(version);
        return false;
    }
    if (version > maxSupportedVersion) {
        errorString = QObject::tr("File version %1 is newer than current supported version %2")
                          .arg(version)
                          .arg(maxSupportedVersion);
        return false;
    }
    return true;
}

// Tests that the extra key is present and is a string; its text is not compared. The common header
// check follows only when this passes.
bool checkExternalFileHeader(const QJsonObject& jsonObject, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString)
{
    const QList<KeyValidateInfo> keyInfo = {
        { jsonGroundStationKey, QJsonValue::String, true },
    };
    if (!checkKeys(jsonObject, keyInfo, errorString)) {
        return false;
    }
    return checkFileHeader(
        jsonObject, expectedFileType, minSupportedVersion, maxSupportedVersion, version, errorString);
}

bool loadCoordinate(
    const QJsonValue& jsonValue, bool altitudeRequired, QGeoCoordinate& coordinate, QString& errorString)
{
    if (!jsonValue.isArray()) {
        errorString = QObject::tr("value for coordinate is not array");
        return false;
    }
    const QJsonArray array = jsonValue.toArray();
    const int expected = altitudeRequired ? 3 : 2;
    // The count must match exactly: three values are refused when no altitude is asked for, just
    // as two are when it is.
    if (array.count() != expected) {
        errorString = QObject::tr("Coordinate array must contain %1 values").arg(expected);
        return false;
    }
    for (const QJsonValue& element : array) {
        if (!element.isDouble() && !element.isNull()) {
            errorString
                = QObject::tr("Coordinate array may only contain double values, found: %1").arg(int(element.type()));
            return false;
        }
    }

    // The setters store NaN as given; the two-argument constructor would drop a valid latitude
    // whenever the longitude is unknown.
    QGeoCoordinate loaded;
    loaded.setLatitude(doubleOrNaN(array[0]));
    loaded.setLongitude(doubleOrNaN(array[1]));
    if (altitudeRequired) {
        loaded.setAltitude(doubleOrNaN(array[2]));
    }
    coordinate = loaded;
    return true;
}

// The writeAltitude flag has to match the altitudeRequired flag used for loading, because
// loadCoordinate insists on the exact count. Qt writes NaN as null in JSON text, which loads as
// NaN again.
void saveCoordinate(const QGeoCoordinate& coordinate, bool writeAltitude, QJsonValue& jsonValue)
{
    QJsonArray array { coordinate.latitude(), coordinate.longitude() };
    if (writeAltitude) {
        array.append(coordinate.altitude());
    }
    jsonValue = array;
}

bool loadCoordinateArray(
    const QJsonValue& jsonValue, bool altitudeRequired, QVariantList& rgVarPoints, QString& errorString)
{
    if (!jsonValue.isArray()) {
        errorString = QObject::tr("value for coordinate array is not array");
        return false;
    }
    // Cleared only after the array test, so a value of the wrong kind leaves the old list in
    // place. An empty array succeeds with an empty list.
    rgVarPoints.clear();
    const QJsonArray array = jsonValue.toArray();
    for (const QJsonValue& element : array) {
        QGeoCoordinate coordinate;
        if (!loadCoordinate(element, altitudeRequired, coordinate, errorString)) {
            return false;
        }
        rgVarPoints.append(QVariant::fromValue(coordinate));
    }
    return true;
}

bool loadCoordinateList(
    const QJsonValue& jsonValue, bool altitudeRequired, QList<QGeoCoordinate>& rgPoints, QString& errorString)
{
    // Loads into a temporary list first, because loadCoordinateArray clears and fills its target
    // even when a later element fails.
    QVariantList varPoints;
    if (!loadCoordinateArray(jsonValue, altitudeRequired, varPoints, errorString)) {
        return false;
    }
    QList<QGeoCoordinate> points;
    points.reserve(varPoints.size());
    for (const QVariant& point : std::as_const(varPoints)) {
        points.append(point.value<QGeoCoordinate>());
    }
    rgPoints = points;
    return true;
}

void saveCoordinateArray(const QVariantList& rgVarPoints, bool writeAltitude, QJsonValue& jsonValue)
{
    QJsonArray array;
    for (const QVariant& point : rgVarPoints) {
        QJsonValue coordinateValue;
        // A variant that holds no coordinate converts to a default one, whose values are NaN, so
        // it still takes a place in the array.
        saveCoordinate(point.value<QGeoCoordinate>(), writeAltitude, coordinateValue);
        array.append(coordinateValue);
    }
    jsonValue = array;
}

double doubleOrNaN(const QJsonValue& value)
{
    if (value.isNull()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value.toDouble();
}

QTranslator* jsonTranslator()
{
    QMutexLocker locker(&g_translatorMutex);
    if (!g_translator) {
        g_translator = new QTranslator();
        // Without an application object the translator lives until process exit.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QTranslator* created = g_translator;
            // Passing the translator as context drops the connection if the translator is deleted
            // earlier by other means.
            QObject::connect(app, &QObject::destroyed, created, [created] {
                QMutexLocker destroyLocker(&g_translatorMutex);
                // Clears the pointer only if it still names this translator. A later call then
                // creates a new one, for instance for the next application object in the same
                // process.
                if (g_translator == created) {
                    g_translator = nullptr;
                }
                // Released first, so the translator's destructor doesn't run while the lock is
                // held.
                destroyLocker.unlock();
                delete created;
            });
        }
    }
    return g_translator;
}

// Knows two file types; any other type gets an empty list, with which translateObject changes no
// string.
QStringList fileTranslateKeys(QJsonObject& jsonObject)
{
    const QString fileType = jsonObject.value(QLatin1String(jsonFileTypeKey)).toString();
    QString defaultTranslateKeys;
    QString defaultArrayIDKeys;
    if (fileType == QLatin1String("MavCmdInfo")) {
        defaultTranslateKeys = QStringLiteral("label,enumStrings,friendlyName,description,category");
        defaultArrayIDKeys = QStringLiteral("rawName,comment");
    } else if (fileType == QLatin1String("FactMetaData")) {
        // The keys the metadata reader takes its descriptions from, so the descriptions translate too.
        defaultTranslateKeys = QStringLiteral("shortDesc,longDesc,enumStrings");
        defaultArrayIDKeys = QStringLiteral("name");
    } else {
        return QStringList();
    }

    const QLatin1String translateKey(translateKeysKey);
    // Lists given by the file itself win over the defaults.
    if (!jsonObject.contains(translateKey)) {
        jsonObject[translateKey] = defaultTranslateKeys;
    }
    const QLatin1String arrayIDKey(arrayIDKeysKey);
    if (!jsonObject.contains(arrayIDKey)) {
        jsonObject[arrayIDKey] = defaultArrayIDKeys;
    }
    // Names are not trimmed: "label, description" gives "label" and " description", and the second
    // matches no ordinary key.
    return jsonObject.value(translateKey).toString().split(QLatin1Char(','));
}

// Changes the given object and also returns it. Only strings directly under a listed key are
// translated, but arrays and objects are entered under any key: with "label" listed, the text in
// "items": [{"label": "Hold"}] is translated although "items" is not listed.
QJsonObject translateObject(QJsonObject& jsonObject, const QString& translateContext, const QStringList& translateKeys)
{
    // A snapshot of the names, so assigning values inside the loop doesn't disturb the iteration.
    const QStringList keys = jsonObject.keys();
    for (const QString& key : keys) {
        const QJsonValue value = jsonObject.value(key);
        if (value.isString()) {
            if (translateKeys.contains(key)) {
                jsonObject[key] = translateString(value.toString(), translateContext);
            }
        } else if (value.isArray() || value.isObject()) {
            jsonObject[key] = translateValue(value, translateContext, translateKeys);
        }
    }
    return jsonObject;
}

} // namespace JsonHelper
