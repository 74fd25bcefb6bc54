// Plan files on any bytes, loaded into a plan view's plan as the operator opens them: ".plan" (JSON
// with mission, geofence and rally points), QGC WPL text (".waypoints", ".txt") and the older
// ".mission" JSON, the first byte choosing. A refused file leaves the plan as it was (what it would
// save is the same); an accepted one has finite coordinates on the earth wherever an item, a fence
// vertex or centre, or a rally point has a position, finite altitudes, and mission items of its own
// that it can convert for the vehicle without a non-finite position.

#include "FuzzSupport.h"
#include "GeoFenceController.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXCredentialStore.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "KVXMemoryCredentialBackend.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MultiVehicleManager.h"
#include "PlanMasterController.h"
#include "PlanVehicleServices.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "SettingsManager.h"
#include "VisualMissionItem.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

class QuietBackend : public KVXAppServices::Backend
{
public:
    void showAppMessage(const QString&, const QString&) override { }
    void showRebootAppMessage(const QString&, const QString&) override { }
    void showCriticalVehicleMessage(const QString&) override { }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }
};

// The plan as it would be saved, but for the mission's altitude mode, which every mission read
// starts by resetting (the mission controller's own choice, kept by its tests too).
QByteArray shownPlan(PlanMasterController& master)
{
    QJsonObject root = master.saveToJson().object();
    QJsonObject mission = root.value(QLatin1String("mission")).toObject();
    mission.remove(QLatin1String("globalPlanAltitudeMode"));
    root[QLatin1String("mission")] = mission;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool onEarth(const QGeoCoordinate& coordinate)
{
    return FuzzSupport::finiteCoordinate(coordinate.latitude(), coordinate.longitude())
        && (std::isnan(coordinate.altitude()) || std::isfinite(coordinate.altitude()));
}

void checkPosition(const QGeoCoordinate& coordinate, const char* what)
{
    if (!coordinate.isValid() || !onEarth(coordinate)) {
        std::fprintf(
            stderr, "%s at %f %f %f\n", what, coordinate.latitude(), coordinate.longitude(), coordinate.altitude());
    }
    FUZZ_CHECK(coordinate.isValid() && onEarth(coordinate));
}

void checkPlan(PlanMasterController& master)
{
    QmlObjectListModel* const items = master.missionController()->visualItems();
    for (int i = 0; i < items->count(); i++) {
        auto* const item = items->objectAt<VisualMissionItem*>(i);
        FUZZ_CHECK(item);
        if (item->specifiesCoordinate() && item->coordinate().isValid()) {
            checkPosition(item->coordinate(), "item");
            checkPosition(item->exitCoordinate(), "item exit");
        }
    }
    QObject parent;
    QList<MissionItem*> missionItems;
    for (int i = 0; i < items->count(); i++) {
        items->objectAt<VisualMissionItem*>(i)->appendMissionItems(missionItems, &parent);
    }
    for (const MissionItem* item : std::as_const(missionItems)) {
        // Global frames (MAV_FRAME_GLOBAL, _RELATIVE_ALT, _INT, _RELATIVE_ALT_INT, _TERRAIN_ALT,
        // _TERRAIN_ALT_INT) and a navigation command with a position (waypoint to land, 16 to 21).
        const int frame = item->frame();
        const bool global = frame == 0 || frame == 3 || frame == 5 || frame == 6 || frame == 10 || frame == 11;
        if (global && item->command() >= 16 && item->command() <= 21 && (item->param5() != 0 || item->param6() != 0)) {
            if (!std::isfinite(item->param5()) || !std::isfinite(item->param6())) {
                std::fprintf(stderr, "mission item %d (command %d) at %f %f\n", item->sequenceNumber(), item->command(),
                    item->param5(), item->param6());
            }
            FUZZ_CHECK(std::isfinite(item->param5()) && std::isfinite(item->param6()));
        }
    }
    QmlObjectListModel* const polygons = master.geoFenceController()->polygons();
    for (int i = 0; i < polygons->count(); i++) {
        for (const QGeoCoordinate& vertex : polygons->objectAt<KVXFencePolygon*>(i)->pathCoordinates()) {
            checkPosition(vertex, "fence vertex");
        }
    }
    QmlObjectListModel* const circles = master.geoFenceController()->circles();
    for (int i = 0; i < circles->count(); i++) {
        checkPosition(circles->objectAt<KVXFenceCircle*>(i)->center(), "fence centre");
    }
    QmlObjectListModel* const points = master.rallyPointController()->points();
    for (int i = 0; i < points->count(); i++) {
        checkPosition(points->objectAt<RallyPoint*>(i)->coordinate(), "rally point");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    static QuietBackend backend;
    static KVXMemoryCredentialBackend credentials;
    qputenv("HOME", folder().path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TalvenkoFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoFuzzPlan"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder().filePath(QStringLiteral("settings")));
    KVXAppServices::setBackend(&backend);
    KVXAppServices::setTestMode(true);
    KVXCredentialStore::setBackend(&credentials);
    KVXCorePlugin::instance();
    SettingsManager::instance()->init();
    MultiVehicleManager::registerQmlTypes();
    MultiVehicleManager::instance();
    MultiVehicleManager::instance()->init();
    registerPlanVehicleServices(*MultiVehicleManager::instance());
    // The process-wide objects save their settings when the process ends, after Qt's own statics
    // (this application object is never deleted) are gone: end without them.
    std::atexit([] { std::_Exit(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18) {
        return 0;
    }
    static const char* const endings[] = { "plan", "waypoints", "mission" };
    const QString path = folder().filePath(QStringLiteral("fuzz.") + QLatin1String(endings[data[0] % 3]));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) == qint64(size - 1));
    }
    static std::unique_ptr<PlanMasterController> master;
    if (!master) {
        master = std::make_unique<PlanMasterController>();
        master->setFlyView(false);
        master->start();
    }
    // The plan a refused file must leave: the one before it.
    const QByteArray before = shownPlan(*master);
    if (!master->loadFromFile(path)) {
        const QByteArray after = shownPlan(*master);
        if (after != before) {
            std::fprintf(stderr, "refused file changed the plan:\n%s\n%s\n", before.constData(), after.constData());
        }
        FUZZ_CHECK(after == before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return 0;
    }
    checkPlan(*master);
    // The items a load replaced go with deleteLater; no event loop runs here to delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
