/*
 * Configures the in-memory tile cache from plug-in parameters and settings, settles where the tile
 * database lives, and queues tiles to be saved. The locations are worked out once per process, on
 * the first construction or path query, and old cache directories are wiped at that moment. Saving
 * goes through KVXMapEngine tasks and does not touch the memory cache of the base class.
 */
#include "QGeoFileTileCacheKVX.h"

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXCacheTile.h"
#include "KVXLoggingCategory.h"
#include "KVXMapEngine.h"
#include "KVXMapTask.h"
#include "MapsSettings.h"
#include "SettingsManager.h"
#include "UrlFactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <mutex>

KVX_LOGGING_CATEGORY(QGeoFileTileCacheKVXLog, "kvx.qtlocationplugin.qgeofiletilecachekvx")

namespace {

constexpr quint32 mebibyte = 1024 * 1024;

// Both paths stay empty when no directory could be made.
struct CacheLocations {
    QString cachePath;
    QString databaseFilePath;
    bool oldCacheFound = false;
};

bool makeDirectory(const QString& path)
{
    // mkpath creates missing parents and also succeeds when the directory exists, so repeated
    // calls do no harm.
    if (QDir().mkpath(path)) {
        return true;
    }
    qCWarning(QGeoFileTileCacheKVXLog) << "Could not create mapping disk cache directory:" << path;
    return false;
}

QString homeFallback()
{
    return QDir::homePath() + QStringLiteral("/.kvxmapscache/");
}

// Tries the generic cache location first, then the home directory. It must not call cachePath() or
// databaseFilePath(), which would re-enter the call_once in locations() that runs it.
CacheLocations settleLocations()
{
    CacheLocations locations;
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const char* old : { "/KVXMapCache55", "/KVXMapCache100" }) {
        const QString path = generic + QLatin1String(old);
        // isDir() follows links, so the separate link test also catches one whose target is gone.
        if (QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) {
            locations.oldCacheFound = true;
            QGeoFileTileCacheKVX::wipeDirectory(path);
        }
    }
    QString path = generic + QStringLiteral("/KVXMapCache300");
    if (!makeDirectory(path)) {
        path = homeFallback();
        if (!makeDirectory(path)) {
            path.clear();
        }
    }
    locations.cachePath = path;
    if (path.isEmpty()) {
        qCCritical(QGeoFileTileCacheKVXLog) << "Could not find suitable map cache directory.";
    } else {
        locations.databaseFilePath = path + QStringLiteral("/kvxMapCache.db");
    }
    if (locations.oldCacheFound) {
        KVXAppServices::showAppMessage(QCoreApplication::translate("QGeoFileTileCacheKVX",
            "The Offline Map Cache database has been upgraded. Your old map cache sets have been reset."));
    }
    return locations;
}

const CacheLocations& locations()
{
    static CacheLocations theLocations;
    static std::once_flag once;
    // Threads arriving during the first call wait for it to finish and then read the same result.
    std::call_once(once, [] { theLocations = settleLocations(); });
    return theLocations;
}

MapsSettings* mapsSettings()
{
    SettingsManager* const manager = SettingsManager::instance();
    // Null without a settings manager; the callers then use built-in defaults.
    return manager ? manager->mapsSettings() : nullptr;
}

} // namespace

QGeoFileTileCacheKVX::QGeoFileTileCacheKVX(const QVariantMap& parameters, QObject* parent)
    : QGeoFileTileCache(QString(), parent)
{
    setCostStrategyDisk(ByteSize);
    setMaxDiskUsage(0);
    setCostStrategyMemory(ByteSize);
    // The limit is at most 1024 MiB, 1073741824 bytes, so it fits an int.
    setMaxMemoryUsage(int(memoryLimit(parameters)));
    setCostStrategyTexture(ByteSize);
    setMinTextureUsage(0);
    // The extra share is what remains of 6 MiB after the minimum; with the minimum at 0 that is
    // 6291456 bytes.
    setExtraTextureUsage(int(6 * mebibyte) - minTextureUsage());
    // Needed even though the result is dropped: when the parameters name a directory,
    // _providerDirectory does not ask for the cache path, and the old caches would not be wiped
    // here.
    locations();
    setDirectory(_providerDirectory(parameters));
}

QGeoFileTileCacheKVX::~QGeoFileTileCacheKVX() = default;

QString QGeoFileTileCacheKVX::cachePath()
{
    return locations().cachePath;
}

QString QGeoFileTileCacheKVX::databaseFilePath()
{
    return locations().databaseFilePath;
}

// The parameter is in bytes but the setting is in MiB. A missing, unreadable or zero parameter
// falls back to the setting, and a zero setting to 3 MiB. The result is then held between 1 MiB
// and 1024 MiB: a parameter of 524288 becomes 1048576, and a setting of 16 becomes 16777216.
quint32 QGeoFileTileCacheKVX::memoryLimit(const QVariantMap& parameters)
{
    quint32 limit = 0;
    const QString key = QStringLiteral("mapping.cache.memory.size");
    if (parameters.contains(key)) {
        bool ok = false;
        limit = parameters.value(key).toString().toUInt(&ok);
        if (!ok) {
            limit = 0;
        }
    }
    if (limit == 0) {
        MapsSettings* const maps = mapsSettings();
        limit = maps ? maps->maxCacheMemorySize()->rawValue().toUInt() * mebibyte : 0;
        if (limit == 0) {
            limit = 3 * mebibyte;
        }
    }
    return qBound(mebibyte, limit, 1024 * mebibyte);
}

quint32 QGeoFileTileCacheKVX::maxDiskCacheSetting()
{
    MapsSettings* const maps = mapsSettings();
    // The raw setting is returned without the unit conversion that memoryLimit does, or 1024 when
    // there are no settings.
    return maps ? maps->maxCacheDiskSize()->rawValue().toUInt() : 1024;
}

// A directory named in the parameters wins over the "providers" directory under the cache root,
// with the home directory as fallback. An empty result means that the chosen one could not be
// created.
QString QGeoFileTileCacheKVX::_providerDirectory(const QVariantMap& parameters)
{
    QString directory;
    const QString key = QStringLiteral("mapping.cache.directory");
    if (parameters.contains(key)) {
        directory = parameters.value(key).toString();
    } else if (!cachePath().isEmpty()) {
        directory = cachePath() + QStringLiteral("/providers");
        if (!QFileInfo(directory).isDir() && !makeDirectory(directory)) {
            directory = homeFallback();
        }
    } else {
        // Without a cache root "/providers" would land at the top of the file system.
        directory = homeFallback();
    }
    // Creates the directory from the parameters or the home fallback, neither of which has been
    // made yet at this point.
    if (!QFileInfo(directory).isDir() && !makeDirectory(directory)) {
        directory.clear();
    }
    return directory;
}

// Deletes depth first, since rmdir needs an empty directory. It stops at the first failure, and
// what was removed by then stays removed.
bool QGeoFileTileCacheKVX::wipeDirectory(const QString& path)
{
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would report a dangling one as missing.
    // Removing the link leaves its target alone.
    if (info.isSymLink()) {
        return QFile::remove(path);
    }
    if (!info.exists()) {
        // A path that is already gone counts as success.
        return true;
    }
    // Hidden and system entries are listed too, as one left behind would make rmdir fail. Leaving
    // out "." and ".." keeps the recursion inside this directory.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link to a directory is removed as a file, so the wipe does not descend into its
        // target.
        const bool removed = entry.isDir() && !entry.isSymLink() ? wipeDirectory(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            return false;
        }
    }
    return QDir().rmdir(path);
}

void QGeoFileTileCacheKVX::cacheTile(
    const QString& type, int x, int y, int zoom, const QByteArray& image, const QString& format, qint64 set)
{
    // The tile hash stands in for the type and coordinates as the key of the saved tile.
    cacheTile(type, UrlFactory::tileHash(type, x, y, zoom), image, format, set);
}

void QGeoFileTileCacheKVX::cacheTile(
    const QString& type, const QString& hash, const QByteArray& image, const QString& format, qint64 set)
{
    SettingsManager* const manager = SettingsManager::instance();
    AppSettings* const app = manager ? manager->appSettings() : nullptr;
    // With persistence disabled the tile is dropped before anything is allocated or queued.
    // Without a settings manager the tile is still saved.
    if (app && app->disableAllPersistence()->rawValue().toBool()) {
        return;
    }
    auto* const tile = new KVXCacheTile(hash, image, format, type, quint64(set));
    // The tile is handed to the task and the task to the engine; neither is deleted here.
    KVXMapEngine::instance()->addTask(new KVXSaveTileTask(tile));
}
