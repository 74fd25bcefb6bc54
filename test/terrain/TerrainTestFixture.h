#pragma once

// Fixtures of the terrain tests: the process-wide map engine on a cache file of the test's own, the
// terrain service played by the shared HTTP responder on 127.0.0.1, and the heights it serves.
//
// The responder answers "/api/v1/carpet?points=s,w,n,e" with a carpet of 10 x 10 cells over the
// box, as the elevation provider asks for one 0.01-degree tile. Cell (row, column) of tile (x, y)
// holds tileBase(x, y) + 10 row + column metres (or what the test's height function says), so every cell of the tests'
// tiles differs from its neighbours and from the same cell of other tiles. The tiles' SQLite copies outlive a test
// function, so each test takes tiles of its own (freshTileRow).

#include "ElevationMapProvider.h"
#include "FlightMapSettings.h"
#include "MapViewTestFixture.h"
#include "TerrainTile.h"
#include "UrlFactory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <functional>

namespace TerrainTest {

constexpr int cellsPerSide = 10;
constexpr double tileSize = CopernicusElevationProvider::tileSizeDegrees;
constexpr double cellSize = tileSize / cellsPerSide;
// Around 47.1 N 8.5 E.
constexpr int firstTileX = 18850;
constexpr int firstTileY = 13710;
const QString carpetPath = QStringLiteral("/api/v1/carpet");

inline int tileBase(int x, int y)
{
    return 100 + ((x * 7 + y * 13) % 50) * 100;
}

inline int heightAt(int x, int y, int row, int column)
{
    return tileBase(x, y) + 10 * row + column;
}

// The centre of a cell, well away from the cell's edges.
inline QGeoCoordinate cellCentre(int x, int y, int row = 0, int column = 0)
{
    return QGeoCoordinate(
        y * tileSize - 90.0 + (row + 0.5) * cellSize, x * tileSize - 180.0 + (column + 0.5) * cellSize);
}

// A row of tiles no earlier test of the process has used.
inline int freshTileRow()
{
    static int next = firstTileY;
    return next += 3;
}

using HeightFunction = std::function<int(int x, int y, int row, int column)>;

inline QByteArray carpetReply(double south, double west, double north, double east, const HeightFunction& heights = {})
{
    const int x = int(std::lround((west + 180.0) / tileSize));
    const int y = int(std::lround((south + 90.0) / tileSize));
    const HeightFunction height = heights ? heights : HeightFunction(&heightAt);
    QJsonArray rows;
    int minHeight = height(x, y, 0, 0);
    int maxHeight = minHeight;
    for (int row = 0; row < cellsPerSide; row++) {
        QJsonArray columns;
        for (int column = 0; column < cellsPerSide; column++) {
            const int value = height(x, y, row, column);
            minHeight = std::min(minHeight, value);
            maxHeight = std::max(maxHeight, value);
            columns.append(value);
        }
        rows.append(columns);
    }
    const QJsonObject data {
        { "bounds", QJsonObject { { "sw", QJsonArray { south, west } }, { "ne", QJsonArray { north, east } } } },
        { "stats", QJsonObject { { "min", minHeight }, { "max", maxHeight }, { "avg", height(x, y, 5, 5) } } },
        { "carpet", rows },
    };
    return QJsonDocument(QJsonObject { { "status", "success" }, { "data", data } }).toJson(QJsonDocument::Compact);
}

// The terrain service: carpets for every tile, except the tile rows given as failing (HTTP 500).
class TerrainServer
{
public:
    TerrainServer()
    {
        server.listen();
        MapsTest::pointServersAt(server);
        server.setHandler(carpetPath, [this](const QString& target) {
            const QStringList points
                = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("points")).split(QLatin1Char(','));
            TestHttpServer::Response response;
            if (points.count() != 4) {
                response.status = 400;
                return response;
            }
            const int y = int(std::lround((points.at(0).toDouble() + 90.0) / tileSize));
            if (failingRows.contains(y)) {
                response.status = 500;
                response.reason = "Server Error";
                return response;
            }
            response.body = carpetReply(points.at(0).toDouble(), points.at(1).toDouble(), points.at(2).toDouble(),
                points.at(3).toDouble(), heights);
            return response;
        });
    }
    ~TerrainServer() { MapsTest::restoreServers(); }

    int carpetRequests() const { return server.count(carpetPath); }

    TestHttpServer server;
    QList<int> failingRows;
    // The height of each cell; heightAt when not set.
    HeightFunction heights;
};

// Once per process: settings, the map engine on a cache file of the test's own, network up.
inline void initProcess(const QString& name)
{
    MapsTest::initProcess(name);
    if (!MapsTest::initMapEngine()) {
        qWarning("the tile cache did not open");
    }
}

// Puts a binary tile into the tile cache under the Copernicus hash of (x, y), as a download would.
inline bool seedTile(int x, int y, const QByteArray& tile)
{
    auto* const cacheTile = new KVXCacheTile(UrlFactory::tileHash(QStringLiteral("Copernicus"), x, y, 1), tile,
        QStringLiteral("bin"), QStringLiteral("Copernicus"), KVXCacheTile::defaultSet);
    KVXMapEngine::instance()->addTask(new KVXSaveTileTask(cacheTile));
    MapsTest::sync(*KVXMapEngine::instance());
    return MapsTest::fetch(*KVXMapEngine::instance(), UrlFactory::tileHash(QStringLiteral("Copernicus"), x, y, 1))
        .tile.get();
}

inline FlightMapSettings* flightMapSettings()
{
    return SettingsManager::instance()->flightMapSettings();
}

} // namespace TerrainTest
