/*
 * Reads the survey camera models from a JSON resource and serves them as one list shared by the
 * whole process. list() is the entry point: when the shared list is empty it has parse() read the
 * file named by listSource(), then wraps each record pointer in a QVariant. parse() checks the
 * root object first and then each entry through checkEntry(), so a record is built only from an
 * entry that passed. The source name and the list are function-local statics, and setListSource()
 * changes the first and empties the second.
 */
#include "CameraMetaData.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

KVX_LOGGING_CATEGORY(CameraMetaDataLog, "kvx.camera.camerametadata")

KVX_LOGGING_CATEGORY(KVXCameraManagerLog, "kvx.camera.kvxcameramanager")

namespace {

constexpr const char* fileType = "CameraMetaData";
constexpr const char* listKey = "cameraMetaData";

// Returned by reference so that setListSource() can assign through it. As a function-local static,
// the name is set up on first use and does not depend on the initialisation order of other files.
QString& listSource()
{
    static QString fileName = QStringLiteral(":/json/CameraMetaData.json");
    return fileName;
}

QVariantList& processList()
{
    static QVariantList list;
    return list;
}

// False, with the reason logged, for an entry without every key of its type.
bool checkEntry(const QJsonObject& entry)
{
    using Json = QJsonValue;
    static const QList<JsonHelper::KeyValidateInfo> keys = {
        { "canonicalName", Json::String, true },
        { "brand", Json::String, true },
        { "model", Json::String, true },
        { "sensorWidth", Json::Double, true },
        { "sensorHeight", Json::Double, true },
        { "imageWidth", Json::Double, true },
        { "imageHeight", Json::Double, true },
        { "focalLength", Json::Double, true },
        { "landscape", Json::Bool, true },
        { "fixedOrientation", Json::Bool, true },
        { "minTriggerInterval", Json::Double, true },
        { "deprecatedTranslatedName", Json::String, true },
    };
    QString errorString;
    // One failed key rejects the entire entry, and the caller then stops reading the file.
    if (!JsonHelper::checkKeys(entry, keys, errorString)) {
        qCWarning(KVXCameraManagerLog).noquote() << errorString;
        return false;
    }
    return true;
}

} // namespace

CameraMetaData::CameraMetaData(const QString& canonicalName_, const QString& brand_, const QString& model_,
    double sensorWidth_, double sensorHeight_, double imageWidth_, double imageHeight_, double focalLength_,
    bool landscape_, bool fixedOrientation_, double minTriggerInterval_, const QString& deprecatedTranslatedName_)
    : canonicalName(canonicalName_)
    , brand(brand_)
    , model(model_)
    , sensorWidth(sensorWidth_)
    , sensorHeight(sensorHeight_)
    , imageWidth(imageWidth_)
    , imageHeight(imageHeight_)
    , focalLength(focalLength_)
    , landscape(landscape_)
    , fixedOrientation(fixedOrientation_)
    , minTriggerInterval(minTriggerInterval_)
    , deprecatedTranslatedName(deprecatedTranslatedName_)
{
}

const QVariantList& CameraMetaData::list()
{
    QVariantList& list = processList();
    // Emptiness is the only sign of "not read yet". A file that broke off after some good entries
    // therefore counts as read and is not parsed again.
    if (list.isEmpty()) {
        const QList<CameraMetaData*> records = parse(listSource());
        list.reserve(records.count());
        for (CameraMetaData* record : records) {
            list.append(QVariant::fromValue(record));
        }
    }
    return list;
}

void CameraMetaData::setListSource(const QString& fileName)
{
    // The records stay alive: readers may still hold them, and they live to the end anyway.
    listSource() = fileName;
    // Emptying the list makes the next list() call read the new file. A reference obtained from
    // list() earlier is to this same object, so its holder sees the list go empty and later
    // refill.
    processList().clear();
}

QList<CameraMetaData*> CameraMetaData::parse(const QString& fileName)
{
    QList<CameraMetaData*> records;
    QString errorString;
    int version = 0;
    const QJsonObject root = JsonHelper::openTypedJsonFile(fileName, QString::fromLatin1(fileType), 1, 1, version, errorString);
    // The error text, not the returned object, tells whether the file could be opened and
    // accepted.
    if (!errorString.isEmpty()) {
        qCWarning(KVXCameraManagerLog).noquote() << QStringLiteral("Internal Error: %1").arg(errorString);
        return records;
    }
    static const QList<JsonHelper::KeyValidateInfo> rootKeys = { { listKey, QJsonValue::Array, true } };
    if (!JsonHelper::checkKeys(root, rootKeys, errorString)) {
        qCWarning(KVXCameraManagerLog).noquote() << errorString;
        return records;
    }
    const QJsonArray entries = root.value(QLatin1String(listKey)).toArray();
    for (const QJsonValue& value : entries) {
        // Stops at the bad entry but keeps those before it: if the third of five entries is not an
        // object, two records are returned.
        if (!value.isObject()) {
            qCWarning(KVXCameraManagerLog) << "Entry in CameraMetaData array is not object";
            break;
        }
        const QJsonObject entry = value.toObject();
        if (!checkEntry(entry)) {
            break;
        }
        // The first five numbers are neighbouring doubles, so a swapped pair would compile without
        // complaint; keep them in the constructor's order. The records have no parent and nothing
        // here deletes them.
        records.append(new CameraMetaData(entry.value(QLatin1String("canonicalName")).toString(),
            entry.value(QLatin1String("brand")).toString(), entry.value(QLatin1String("model")).toString(),
            entry.value(QLatin1String("sensorWidth")).toDouble(0), entry.value(QLatin1String("sensorHeight")).toDouble(0),
            entry.value(QLatin1String("imageWidth")).toDouble(0), entry.value(QLatin1String("imageHeight")).toDouble(0),
            entry.value(QLatin1String("focalLength")).toDouble(0), entry.value(QLatin1String("landscape")).toBool(false),
            entry.value(QLatin1String("fixedOrientation")).toBool(false),
            entry.value(QLatin1String("minTriggerInterval")).toDouble(0),
            entry.value(QLatin1String("deprecatedTranslatedName")).toString()));
    }
    return records;
}
