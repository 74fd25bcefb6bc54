/*
 * Turns the actions file named by a fact into a list of action objects for QML. Setting the fact
 * and each later change of its value both end in _loadActionsFile(), which empties the list,
 * resolves the path, checks the file's header and keys, and has _actionFromJson() build the
 * entries one at a time. Finished actions wait in a local list and reach the model only when the
 * last entry has passed.
 */
#include "MavlinkActionManager.h"

#include "AppSettings.h"
#include "Fact.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MavlinkAction.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtQml/QQmlEngine>

#include <cmath>
#include <limits>
#include <optional>

KVX_LOGGING_CATEGORY(MavlinkActionManagerLog, "kvx.qmlcontrols.mavlinkactionmanager")

namespace {

const QString fileType = QStringLiteral("MavlinkActions");
// Passed as both the lowest and the highest accepted version, so a file of version 2 is refused.
constexpr int fileVersion = 1;

const char* const actionsKey = "actions";
const char* const labelKey = "label";
const char* const descriptionKey = "description";
const char* const mavCmdKey = "mavCmd";
const char* const compIdKey = "compId";
// The order matters: the key at index i fills params[i], so "param1" lands in slot 0.
const char* const paramKeys[7] = { "param1", "param2", "param3", "param4", "param5", "param6", "param7" };

// An absent or null key gives the default; a number that is no whole number within the int range
// gives nothing, so that a typing slip never sends another command than the one meant.
std::optional<int> wholeNumber(const QJsonObject& object, const char* key, int defaultValue)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return defaultValue;
    }
    const double number = value.toDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. 16.5 fails since its floor is 16, and 2147483648 fails as one above the largest
    // int.
    if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(number);
}

} // namespace

MavlinkActionManager::MavlinkActionManager(QObject* parent)
    : QObject(parent)
    , _actions(new QmlObjectListModel(this))
{
}

MavlinkActionManager::MavlinkActionManager(Fact* actionFileNameFact, QObject* parent)
    : MavlinkActionManager(parent)
{
    // The delegated constructor has already made _actions, which the load started by this call
    // needs.
    setActionFileNameFact(actionFileNameFact);
}

Fact* MavlinkActionManager::actionFileNameFact() const
{
    return _actionFileNameFact;
}

void MavlinkActionManager::setActionFileNameFact(Fact* actionFileNameFact)
{
    // Without this the former fact would go on triggering loads, and setting the same fact twice
    // would load the file twice per change.
    if (_actionFileNameFact) {
        disconnect(_actionFileNameFact, &Fact::rawValueChanged, this, &MavlinkActionManager::_loadActionsFile);
    }
    _actionFileNameFact = actionFileNameFact;
    emit actionFileNameFactChanged();
    if (_actionFileNameFact) {
        connect(_actionFileNameFact, &Fact::rawValueChanged, this, &MavlinkActionManager::_loadActionsFile);
    }
    // The connection reports only later changes, so the present value is loaded now. With a null
    // fact this just empties the list.
    _loadActionsFile();
}

QString MavlinkActionManager::_resolvedPath(const QString& fileName) const
{
    QString folder;
    SettingsManager* settingsManager = SettingsManager::instance();
    if (settingsManager && settingsManager->appSettings()) {
        folder = settingsManager->appSettings()->mavlinkActionsSavePath();
    }
    // Without an actions folder a bare name is taken from the current directory.
    const QDir dir = folder.isEmpty() ? QDir::current() : QDir(folder);
    // QFileInfo ignores the directory when fileName is absolute, so one call serves both forms.
    return QFileInfo(dir, fileName).absoluteFilePath();
}

void MavlinkActionManager::_loadActionsFile()
{
    // Done first, so that each early return below leaves an empty list and not the actions of the
    // former file.
    _actions->clearAndDeleteContents();
    const QString fileName = _actionFileNameFact ? _actionFileNameFact->rawValue().toString() : QString();
    if (fileName.isEmpty()) {
        return;
    }
    const QString path = _resolvedPath(fileName);
    if (!QFileInfo::exists(path)) {
        return;
    }

    int version = 0;
    QString errorString;
    const QJsonObject root
        = JsonHelper::openTypedJsonFile(path, fileType, fileVersion, fileVersion, version, errorString);
    if (!errorString.isEmpty()) {
        KVXAppServices::showAppMessage(
            tr("Failed to load custom actions file: `%1` error: `%2`").arg(path, errorString), QString());
        return;
    }
    const QList<JsonHelper::KeyValidateInfo> rootKeys = { { actionsKey, QJsonValue::Array, true } };
    if (!JsonHelper::checkKeys(root, rootKeys, errorString)) {
        KVXAppServices::showAppMessage(tr("Custom actions file - incorrect format: %1").arg(errorString), QString());
        return;
    }

    // These actions have no parent yet, so a failure must delete them by hand. If the third of
    // five entries is bad, the two already made are deleted and the last two are not read.
    QList<QObject*> loaded;
    for (const QJsonValue& value : root.value(QLatin1String(actionsKey)).toArray()) {
        MavlinkAction* action = nullptr;
        if (!value.isObject()) {
            errorString = tr("JsonValue not an object");
        } else {
            action = _actionFromJson(value.toObject(), errorString);
        }
        if (!action) {
            KVXAppServices::showAppMessage(
                tr("Custom actions file - incorrect format: %1").arg(errorString), QString());
            qDeleteAll(loaded);
            return;
        }
        loaded.append(action);
    }
    for (QObject* action : loaded) {
        action->setParent(this);
        // Keeps the QML engine from garbage-collecting actions that C++ still holds in the list.
        QQmlEngine::setObjectOwnership(action, QQmlEngine::CppOwnership);
    }
    _actions->append(loaded);
}

MavlinkAction* MavlinkActionManager::_actionFromJson(const QJsonObject& object, QString& errorString)
{
    QList<JsonHelper::KeyValidateInfo> keys = {
        { labelKey, QJsonValue::String, true },
        { descriptionKey, QJsonValue::String, true },
        { mavCmdKey, QJsonValue::Double, true },
        { compIdKey, QJsonValue::Double, false },
    };
    for (const char* key : paramKeys) {
        keys.append({ key, QJsonValue::Double, false });
    }
    if (!JsonHelper::checkKeys(object, keys, errorString)) {
        return nullptr;
    }
    const std::optional<int> mavCmd = wholeNumber(object, mavCmdKey, 0);
    // An action that names no component goes to component 1.
    const std::optional<int> compId = wholeNumber(object, compIdKey, 1);
    if (!mavCmd || !compId) {
        // Names the key at fault; when both are bad, mavCmd is the one reported.
        errorString = tr("%1 is not a whole number").arg(QLatin1String(mavCmd ? compIdKey : mavCmdKey));
        return nullptr;
    }
    MavlinkAction::Params params {};
    for (int i = 0; i < 7; i++) {
        const QJsonValue value = object.value(QLatin1String(paramKeys[i]));
        // A parameter left out of the file is sent as 0, not as NaN.
        params[size_t(i)] = value.isDouble() ? float(value.toDouble()) : 0.0f;
    }
    return new MavlinkAction(object.value(QLatin1String(labelKey)).toString(),
        object.value(QLatin1String(descriptionKey)).toString(), *mavCmd, *compId, params);
}
