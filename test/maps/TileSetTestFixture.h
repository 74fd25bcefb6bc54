#pragma once

// Fixtures of the offline tile set tests: the process-wide engine on the test's cache file, emptied
// before each test, tiles stored and sets created through the worker's own tasks, and waits on the
// tasks' signals.

#include "KVXCachedTileSet.h"
#include "KVXTileSetTask.h"
#include "MapViewTestFixture.h"
#include "UrlFactory.h"

#include <QtCore/QPointer>

#include <cmath>

namespace MapsTest {

// Bytes that pass for a PNG tile: the signature, then filler.
inline QByteArray pngBytes(int size, int fill = 'x')
{
    QByteArray bytes(size, char(fill));
    bytes.replace(0, 8, QByteArray::fromHex("89504E470D0A1A0A"));
    return bytes;
}

inline QString cachePath()
{
    return mapViewProcess().cacheDir.filePath(QStringLiteral("kvxMapCache.db"));
}

inline bool resetCache()
{
    bool done = false;
    auto* const task = new KVXResetTask;
    QObject context;
    QObject::connect(task, &KVXResetTask::resetCompleted, &context, [&done] { done = true; });
    return KVXMapEngine::instance()->addTask(task) && QTest::qWaitFor([&done] { return done; }, 10000);
}

inline void storeTile(
    const QString& type, int x, int y, int z, const QByteArray& bytes, quint64 set = KVXCacheTile::defaultSet)
{
    KVXMapEngine::instance()->addTask(new KVXSaveTileTask(
        new KVXCacheTile(UrlFactory::tileHash(type, x, y, z), bytes, QStringLiteral("png"), type, set)));
}

// A set over the tile range at one zoom level (its corners are the range's tile centres).
inline KVXTileSetRecord areaRecord(const QString& name, const QString& type, int zoom, int x0, int x1, int y0, int y1)
{
    const auto tileLon = [zoom](double x) { return x / std::pow(2.0, zoom) * 360.0 - 180.0; };
    const auto tileLat = [zoom](double y) {
        const double n = 3.141592653589793 - 2.0 * 3.141592653589793 * y / std::pow(2.0, zoom);
        return 180.0 / 3.141592653589793 * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
    };
    KVXTileSetRecord record;
    record.name = name;
    record.mapTypeStr = type;
    record.type = type;
    record.topleftLon = tileLon(x0 + 0.5);
    record.bottomRightLon = tileLon(x1 + 0.5);
    record.topleftLat = tileLat(y0 + 0.5);
    record.bottomRightLat = tileLat(y1 + 0.5);
    record.minZoom = zoom;
    record.maxZoom = zoom;
    record.totalTileCount = quint32((x1 - x0 + 1) * (y1 - y0 + 1));
    record.totalTilesSize = quint64(record.totalTileCount) * quint64(UrlFactory::averageSizeForType(type));
    return record;
}

// Creates the set through the worker; null with the error text on failure. The set is the caller's.
inline KVXCachedTileSet* createSet(const KVXTileSetRecord& record, QString* error = nullptr)
{
    auto* const set = new KVXCachedTileSet(record.name);
    set->applyRecord(record);
    auto* const task = new KVXCreateTileSetTask(set);
    KVXCachedTileSet* saved = nullptr;
    bool answered = false;
    QObject context;
    QObject::connect(task, &KVXCreateTileSetTask::tileSetSaved, &context, [&](KVXCachedTileSet* s) {
        saved = s;
        answered = true;
    });
    QObject::connect(task, &KVXMapTask::error, &context, [&](KVXMapTask::TaskType, const QString& text) {
        if (error) {
            *error = text;
        }
        answered = true;
    });
    if (KVXMapEngine::instance()->addTask(task) && !QTest::qWaitFor([&answered] { return answered; }, 20000)) {
        qDebug() << "tile set not created in time";
    }
    return saved;
}

// The stored sets in the worker's order; they are the caller's.
inline QList<KVXCachedTileSet*> fetchSets()
{
    QList<KVXCachedTileSet*> sets;
    auto* const task = new KVXFetchTileSetTask;
    QObject context;
    QObject::connect(task, &KVXFetchTileSetTask::tileSetFetched, &context, [&sets](KVXCachedTileSet* s) { sets << s; });
    KVXMapEngine::instance()->addTask(task);
    sync(*KVXMapEngine::instance());
    // The sets are made in queued slots of the task, delivered before the sync's answer.
    QCoreApplication::processEvents();
    return sets;
}

} // namespace MapsTest
