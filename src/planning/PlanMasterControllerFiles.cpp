// The plan file of PlanMasterController: reading ".plan" files (and the older ".mission",
// ".waypoints" and ".txt" mission files by their suffix), writing them, and the KML export.

#include "PlanMasterController.h"

#include "GeoFenceController.h"
#include "JsonHelper.h"
#include "KMLPlanDocument.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "RallyPointController.h"
#include "VisualMissionItem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>

namespace {

constexpr int planFileVersion = 1;
const char* const planFileType = "Plan";
const char* const missionKey = "mission";
const char* const geoFenceKey = "geoFence";
const char* const rallyPointsKey = "rallyPoints";

// The path with the extension appended when its file name has no dot at all.
QString withDefaultExtension(const QString& filename, const QString& extension)
{
    if (QFileInfo(filename).fileName().contains(QLatin1Char('.'))) {
        return filename;
    }
    return filename + QLatin1Char('.') + extension;
}

} // namespace

QString PlanMasterController::fileExtension()
{
    return QStringLiteral("plan");
}

QString PlanMasterController::kmlFileExtension()
{
    return QStringLiteral("kml");
}

QStringList PlanMasterController::loadNameFilters() const
{
    return { tr("Supported types (*.%1 *.%2 *.%3 *.%4)")
                 .arg(fileExtension(), QStringLiteral("mission"), QStringLiteral("waypoints"), QStringLiteral("txt")),
        tr("All Files (*)") };
}

QStringList PlanMasterController::saveNameFilters() const
{
    return { tr("Plan Files (*.%1)").arg(fileExtension()), tr("All Files (*)") };
}

void PlanMasterController::_setCurrentPlanFile(const QString& file)
{
    _currentPlanFile = file;
    emit currentPlanFileChanged();
}

bool PlanMasterController::loadFromFile(const QString& filename)
{
    if (filename.isEmpty()) {
        return false;
    }
    const auto showError = [&filename](const QString& errorString) {
        KVXAppServices::showAppMessage(tr("Error loading Plan file (%1). %2").arg(filename, errorString));
    };

    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showError(file.errorString() + QLatin1Char(' ') + filename);
        return false;
    }

    // Every reader leaves the plan as it was when it refuses the file.
    QString errorString;
    const QFileInfo fileInfo(filename);
    const QString suffix = fileInfo.suffix();
    bool loaded = false;
    if (suffix == QLatin1String("mission")) {
        loaded = _missionController->_loadMissionFile(&file, errorString);
    } else if (suffix == QLatin1String("waypoints") || suffix == QLatin1String("txt")) {
        loaded = _missionController->_loadTextFile(&file, errorString);
    } else {
        loaded = _loadPlanJson(file, errorString);
    }
    if (!loaded) {
        showError(errorString);
        return false;
    }

    // Joined by QDir, so a path of any characters stays as it was.
    _setCurrentPlanFile(
        QDir(fileInfo.absolutePath()).filePath(fileInfo.completeBaseName() + QLatin1Char('.') + fileExtension()));
    if (!_offline) {
        // It now differs from the vehicle's plan.
        _setDirtyAll(true);
    }
    return true;
}

bool PlanMasterController::_loadPlanJson(QIODevice& file, QString& errorString)
{
    QJsonDocument jsonDoc;
    if (!JsonHelper::parseJsonBytes(file.readAll(), jsonDoc, errorString)) {
        return false;
    }
    QJsonObject root = jsonDoc.object();
    KVXCorePlugin::instance()->onPlanLoading(this, root);

    int version = 0;
    if (!JsonHelper::checkExternalFileHeader(
            root, QLatin1String(planFileType), planFileVersion, planFileVersion, version, errorString)) {
        return false;
    }
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { missionKey, QJsonValue::Object, true },
        { geoFenceKey, QJsonValue::Object, true },
        { rallyPointsKey, QJsonValue::Object, true },
    };
    if (!JsonHelper::checkKeys(root, keyInfo, errorString)) {
        return false;
    }
    return _loadPlanParts(root, errorString);
}

bool PlanMasterController::_loadPlanParts(QJsonObject& root, QString& errorString)
{
    // The fence and the rally points are read aside first and the mission reads into a list of its
    // own, so a part that fails leaves none of the three changed.
    GeoFenceController loadedFence(this);
    RallyPointController loadedRally(this);
    if (!loadedFence.load(root.value(QLatin1String(geoFenceKey)).toObject(), errorString)) {
        return false;
    }
    if (!loadedRally.load(root.value(QLatin1String(rallyPointsKey)).toObject(), errorString)) {
        return false;
    }
    if (!_missionController->load(root.value(QLatin1String(missionKey)).toObject(), errorString)) {
        return false;
    }
    _geoFenceController->takeLoadedFence(loadedFence);
    _rallyPointController->takeLoadedPoints(loadedRally);
    KVXCorePlugin::instance()->onPlanLoaded(this, root);

    QStringList notices;
    for (const QString& notice : { loadedFence.loadNotice(), loadedRally.loadNotice() }) {
        if (!notice.isEmpty()) {
            notices << notice;
        }
    }
    if (!notices.isEmpty()) {
        KVXAppServices::showAppMessage(notices.join(QLatin1Char('\n')));
    }
    return true;
}

QJsonDocument PlanMasterController::saveToJson()
{
    KVXCorePlugin* const plugin = KVXCorePlugin::instance();
    QJsonObject root;
    plugin->onPlanSaving(this, root);

    QJsonObject mission;
    QJsonObject geoFence;
    QJsonObject rallyPoints;
    JsonHelper::writeFileHeader(root, QLatin1String(planFileType), planFileVersion);

    plugin->onMissionSaving(this, mission);
    _missionController->save(mission);
    plugin->onMissionSaved(this, mission);
    _geoFenceController->save(geoFence);
    _rallyPointController->save(rallyPoints);

    root[QLatin1String(missionKey)] = mission;
    root[QLatin1String(geoFenceKey)] = geoFence;
    root[QLatin1String(rallyPointsKey)] = rallyPoints;
    plugin->onPlanSaved(this, root);
    return QJsonDocument(root);
}

QString PlanMasterController::notReadyForSaveTitle(const QString& operation) const
{
    return notReadyForSaveTitle(readyForSaveState(), operation);
}

QString PlanMasterController::notReadyForSaveMessage(const QString& operation) const
{
    return notReadyForSaveMessage(readyForSaveState(), operation);
}

QString PlanMasterController::notReadyForSaveTitle(int readyForSaveState, const QString& operation)
{
    return readyForSaveState == VisualMissionItem::ReadyForSave ? QString() : tr("Unable to %1").arg(operation);
}

QString PlanMasterController::notReadyForSaveMessage(int readyForSaveState, const QString& operation)
{
    switch (readyForSaveState) {
    case VisualMissionItem::NotReadyForSaveData:
        return tr("Plan has incomplete items. Complete all items and %1 again.").arg(operation);
    case VisualMissionItem::NotReadyForSaveTerrain:
        return tr("Plan is waiting on terrain data from server for correct altitude values.");
    default:
        return QString();
    }
}

bool PlanMasterController::saveToCurrent()
{
    if (_currentPlanFile.isEmpty()) {
        return false;
    }
    // An incomplete plan written here would carry NaN altitudes or half-made patterns into the file.
    const QString operation = tr("Save");
    const QString message = notReadyForSaveMessage(operation);
    if (!message.isEmpty()) {
        KVXAppServices::showAppMessage(message, notReadyForSaveTitle(operation));
        return false;
    }
    saveToFile(_currentPlanFile);
    return true;
}

void PlanMasterController::saveToFile(const QString& filename)
{
    if (filename.isEmpty()) {
        return;
    }
    const QString planFilename = withDefaultExtension(filename, fileExtension());

    // Written aside and put in place whole: a failed write keeps the plan that was there.
    QSaveFile file(planFilename);
    bool saved = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (saved) {
        saved = file.write(saveToJson().toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    }
    if (!saved) {
        KVXAppServices::showAppMessage(tr("Plan save error %1 : %2").arg(filename, file.errorString()));
        _setCurrentPlanFile(QString());
    } else if (planFilename != _currentPlanFile) {
        _setCurrentPlanFile(planFilename);
    }
    if (saved && _offline) {
        // Online the vehicle still holds another plan. A plan that did not reach its file stays
        // dirty, so the next vehicle, Open or Download still asks before replacing it.
        _setDirtyAll(false);
    }
}

void PlanMasterController::saveToKml(const QString& filename)
{
    if (filename.isEmpty()) {
        return;
    }
    const QString kmlFilename = withDefaultExtension(filename, kmlFileExtension());

    QSaveFile file(kmlFilename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        KVXAppServices::showAppMessage(tr("KML save error %1 : %2").arg(filename, file.errorString()));
        return;
    }
    KMLPlanDocument planKML;
    QObject missionItemParent;
    QList<MissionItem*> missionItems;
    MissionController::_convertToMissionItems(_missionController->visualItems(), missionItems, &missionItemParent);
    planKML.addMission(_controllerVehicle, _missionController->visualItems(), missionItems);
    if (file.write(planKML.toString(1).toUtf8()) < 0 || !file.commit()) {
        KVXAppServices::showAppMessage(tr("KML save error %1 : %2").arg(filename, file.errorString()));
    }
}
