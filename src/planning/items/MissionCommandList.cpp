/*
 * Reads one JSON command file during construction into entries keyed by command id. The outer
 * object is checked first, then the array, then each entry in file order; the first failure is
 * logged and ends the reading, and the caller gets no error back. Entries are children of the list
 * and are deleted with it.
 */
#include "MissionCommandList.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"
#include "MissionCommandUIInfo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

KVX_LOGGING_CATEGORY(MissionCommandsLog, "MissionCommandsLog")

MissionCommandList::MissionCommandList(const QString& jsonFilename, bool baseCommandList, QObject* parent)
    : QObject(parent)
{
    _loadMavCmdInfoJson(jsonFilename, baseCommandList);
}

void MissionCommandList::_loadMavCmdInfoJson(const QString& jsonFilename, bool baseCommandList)
{
    if (jsonFilename.isEmpty()) {
        return;
    }

    int version = 0;
    QString errorString;
    const QJsonObject jsonObject
        = JsonHelper::openTypedJsonFile(jsonFilename, QStringLiteral("MavCmdInfo"), 1, 1, version, errorString);
    if (jsonObject.isEmpty()) {
        qCWarning(MissionCommandsLog).noquote() << QStringLiteral("Internal Error: ") + errorString;
        return;
    }

    const QJsonValue infoArrayValue = jsonObject.value(QLatin1String("mavCmdInfo"));
    if (!infoArrayValue.isArray()) {
        qCWarning(MissionCommandsLog).noquote() << jsonFilename << "mavCmdInfo not array";
        return;
    }
    for (const QJsonValue& entryValue : infoArrayValue.toArray()) {
        if (!entryValue.isObject()) {
            qCWarning(MissionCommandsLog).noquote() << jsonFilename << "mavCmdArray should contain objects";
            return;
        }
        auto* const uiInfo = new MissionCommandUIInfo(this);
        if (!uiInfo->loadJsonInfo(entryValue.toObject(), baseCommandList, errorString)) {
            uiInfo->deleteLater();
            qCWarning(MissionCommandsLog).noquote() << jsonFilename << errorString;
            return;
        }
        // The later of two entries with one id wins.
        _infoById.insert(uiInfo->command(), uiInfo);
    }
    // Reached only when the whole array was read. QMap returns its keys in ascending order and
    // once each, so an id that the file repeats is listed once.
    _commandIds = _infoById.keys();
}
