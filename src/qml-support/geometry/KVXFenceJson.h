#pragma once

// The two keys a geofence polygon or circle writes beside its shape in a plan's geofence list:
// "version" (1) and "inclusion".
//
// Threading: any; pure functions.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace KVXFenceJson {

constexpr const char* inclusionKey = "inclusion";
constexpr int currentVersion = 1;

void writeHeader(QJsonObject& json, bool inclusion);

// False with the key check's text, or with versionErrorText (%1 the supported version) for another
// version; a non-integral version counts as 0.
bool checkHeader(const QJsonObject& json, const QString& versionErrorText, QString& errorString);

} // namespace KVXFenceJson
