/*
 * Writes and checks the header keys shared by both geofence shapes, leaving the shape's own keys
 * to the caller.
 */
#include "KVXFenceJson.h"

#include "JsonHelper.h"

namespace KVXFenceJson {

void writeHeader(QJsonObject& json, bool inclusion)
{
    // insert replaces an existing value under the same key and keeps the object's other keys.
    json.insert(QLatin1String(JsonHelper::jsonVersionKey), currentVersion);
    json.insert(QLatin1String(inclusionKey), inclusion);
}

bool checkHeader(const QJsonObject& json, const QString& versionErrorText, QString& errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { JsonHelper::jsonVersionKey, QJsonValue::Double, true },
        { inclusionKey, QJsonValue::Bool, true },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    if (json[QLatin1String(JsonHelper::jsonVersionKey)].toInt() != currentVersion) {
        // With currentVersion 1, a text ending in "version %1" becomes "version 1".
        errorString = versionErrorText.arg(currentVersion);
        return false;
    }
    return true;
}

} // namespace KVXFenceJson
