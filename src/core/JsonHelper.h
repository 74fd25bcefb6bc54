#pragma once

// Reading and writing the system's JSON files: key and type validation with fixed error texts,
// whole-file parsing, the common file header ("fileType", "version", "groundStation"), coordinate
// arrays and the translation of the localisable strings of the system's own JSON resources.
//
// Every function reports failure by a false result (or an empty object) and one error text in the
// string passed by reference; none logs or shows anything. Callers prefix or show the message.
//
// Threading: GUI thread. Only the creation of the JSON translator is locked.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class QGeoCoordinate;
class QJsonDocument;
class QTranslator;

namespace JsonHelper {

// One row of a key table; the table's order is the order of validation and of the messages.
struct KeyValidateInfo {
    const char* key;
    QJsonValue::Type type;
    bool required;
};

constexpr const char* jsonFileTypeKey = "fileType";
constexpr const char* jsonVersionKey = "version";
constexpr const char* jsonGroundStationKey = "groundStation";
constexpr const char* jsonGroundStationValue = "Korvane";

bool checkKeys(const QJsonObject& jsonObject, const QList<KeyValidateInfo>& keyInfo, QString& errorString);
bool checkRequiredKeys(const QJsonObject& jsonObject, const QStringList& keys, QString& errorString);
// A null value passes where Double is expected (it stands for NaN); absent keys are skipped.
bool checkKeyTypes(
    const QJsonObject& jsonObject, const QStringList& keys, const QList<QJsonValue::Type>& types, QString& errorString);
QString jsonValueTypeName(QJsonValue::Type type);

bool parseJsonBytes(const QByteArray& bytes, QJsonDocument& jsonDoc, QString& errorString);
bool parseJsonFile(const QString& fileName, QJsonDocument& jsonDoc, QString& errorString);
// A file of the system's own kind (resource or file path): header checked, strings translated.
// Empty object on failure.
QJsonObject openTypedJsonFile(const QString& fileName, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString);

void writeFileHeader(QJsonObject& jsonObject, const QString& fileType, int version);
// The version out-parameter is written once the file type matched, also when the version is refused.
bool checkFileHeader(const QJsonObject& jsonObject, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString);
// Files that users save and load: "groundStation" is required as well.
bool checkExternalFileHeader(const QJsonObject& jsonObject, const QString& expectedFileType, int minSupportedVersion,
    int maxSupportedVersion, int& version, QString& errorString);

// [latitude, longitude] or [latitude, longitude, altitude]; null stands for NaN.
bool loadCoordinate(
    const QJsonValue& jsonValue, bool altitudeRequired, QGeoCoordinate& coordinate, QString& errorString);
void saveCoordinate(const QGeoCoordinate& coordinate, bool writeAltitude, QJsonValue& jsonValue);
// Coordinates loaded before a failing element stay in the list.
bool loadCoordinateArray(
    const QJsonValue& jsonValue, bool altitudeRequired, QVariantList& rgVarPoints, QString& errorString);
// The caller's list changes only on success.
bool loadCoordinateList(
    const QJsonValue& jsonValue, bool altitudeRequired, QList<QGeoCoordinate>& rgPoints, QString& errorString);
void saveCoordinateArray(const QVariantList& rgVarPoints, bool writeAltitude, QJsonValue& jsonValue);
double doubleOrNaN(const QJsonValue& value);

// The process-wide translator of the JSON resources, created on first call and deleted with the
// application object. The language set-up loads and installs it; lookups only read it.
QTranslator* jsonTranslator();
// The localisable keys of a resource file; for the kinds with defaults the defaults are written into
// the root object when it lacks them.
QStringList fileTranslateKeys(QJsonObject& jsonObject);
QJsonObject translateObject(QJsonObject& jsonObject, const QString& translateContext, const QStringList& translateKeys);

} // namespace JsonHelper
