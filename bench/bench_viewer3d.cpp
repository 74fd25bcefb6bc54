// The 3D viewer's heavy steps on a city-sized OpenStreetMap export: parsing a generated file of
// about 140 MB (200 000 buildings), building its mesh, and stitching a 199-tile ground texture from a
// local tile server. Seconds per step and the peak resident memory after each, against the file's
// size. Run a Release build: scripts/bench.sh

#include "../test/maps/MapsTestFixture.h"
#include "../test/support/TestHttpServer.h"
#include "BenchSupport.h"
#include "MapProviderServers.h"
#include "MapTileQuery.h"
#include "OsmParser.h"
#include "UrlFactory.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <benchmark/benchmark.h>

namespace {

// With 500 columns this makes 400 rows, so the last house starts near 47.4197, 8.5996 and the
// whole city stays inside the bounds written in the file's header.
constexpr int kBuildings = 200000;
constexpr int kTiles = 199;

// Blocks of houses on a grid, written the way the map's export writes them (every attribute).
QString writeCity(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("city.osm"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='bench'>\n"
               " <bounds minlat='47.30' minlon='8.40' maxlat='47.45' maxlon='8.65'/>\n");
    const int columns = 500;
    // Each building takes four consecutive node ids, so building b uses 4b+1 to 4b+4. The highest
    // is 800000, below the first way id of 1000000, so the two ranges never meet.
    qint64 node = 1;
    for (int b = 0; b < kBuildings; b++) {
        // Integer division picks the row and the remainder the column: building 1234 is row 2,
        // column 234, at 47.3006, 8.4936.
        const double lat = 47.30 + (b / columns) * 0.0003;
        const double lon = 8.40 + (b % columns) * 0.0004;
        // The corners run round the outline in order, not crosswise. Each side is half the grid
        // step, which leaves a gap between neighbours.
        const double corners[4][2] = { { lat, lon }, { lat, lon + 0.0002 }, { lat + 0.00015, lon + 0.0002 },
            { lat + 0.00015, lon } };
        QByteArray chunk;
        // Seven fixed decimals are needed because the default six significant digits would round
        // 47.30015 to 47.3002 and distort the outline.
        for (int c = 0; c < 4; c++) {
            chunk += QStringLiteral(" <node id='%1' visible='true' version='3' changeset='12345678' "
                                    "timestamp='2023-05-04T10:11:12Z' user='mapper' uid='4242' lat='%2' lon='%3'/>\n")
                         .arg(node + c)
                         .arg(corners[c][0], 0, 'f', 7)
                         .arg(corners[c][1], 0, 'f', 7)
                         .toUtf8();
        }
        chunk += " <way id='" + QByteArray::number(1000000 + b) + "' visible='true' version='2' changeset='12345678'>\n";
        // Repeating the first node closes the way, which makes it an area and not an open line.
        for (int c : { 0, 1, 2, 3, 0 }) {
            chunk += "  <nd ref='" + QByteArray::number(node + c) + "'/>\n";
        }
        chunk += "  <tag k='building' v='yes'/>\n  <tag k='building:levels' v='" + QByteArray::number(1 + b % 7)
            + "'/>\n </way>\n";
        // Writing one building at a time keeps the generated text out of the memory figures taken
        // later.
        file.write(chunk);
        node += 4;
    }
    file.write("</osm>\n");
    return path;
}

QByteArray tilePng()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Generating the city and setting up the server happen before the loop. Inside it, each step is
// timed by its own stopwatch and reported as a counter.
void cityPipeline(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeCity(dir);
    const double fileMB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    TestHttpServer server;
    server.setFallbackResponse({ 200, tilePng() });
    server.listen();
    // Each provider family is pointed at the local server before a query exists, so the download
    // time depends on this machine and not on the network.
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), server.url(QString()));
    }
    const double baseMB = BenchSupport::processStatusMB("VmRSS:");
    for (auto _ : state) {
        OsmParser parser;
        // The spy must exist before parsing starts, or an early signal would be missed. Its wait
        // runs the event loop for up to ten minutes.
        QSignalSpy changed(&parser, &OsmParser::mapChanged);
        QElapsedTimer timer;
        timer.start();
        parser.parseOsmFile(path);
        changed.wait(600000);
        state.counters["parse_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["buildings"] = double(parser.buildings().size());
        // VmHWM is the highest resident size so far and does not fall when memory is freed, so the
        // later peaks include this one.
        state.counters["peak_after_parse_MB"] = BenchSupport::processStatusMB("VmHWM:");

        timer.restart();
        const QByteArray mesh = parser.buildingToMesh();
        state.counters["mesh_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["mesh_MB"] = double(mesh.size()) / (1024.0 * 1024.0);
        state.counters["peak_after_mesh_MB"] = BenchSupport::processStatusMB("VmHWM:");

        // One row of 199 tiles at zoom 18.
        MapTileQuery query;
        QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
        const int mapId = UrlFactory::getQtMapIdFromProviderType(u"Google Street Map");
        // At zoom 18 the world is 2^18 = 262144 tiles wide, so one tile spans about 0.00137
        // degrees of longitude.
        const double tileWidth = 360.0 / 262144.0;
        timer.restart();
        query.adaptiveMapTilesLoader(QStringLiteral("Google Street Map"), mapId, QGeoCoordinate(47.0, 8.0, 0),
            QGeoCoordinate(47.0, 8.0, 0));
        // The two corners share a latitude and lie 198.5 - 0.5 = 198 tile widths apart, which
        // touches 199 columns in one row.
        query.computeTileSet(18, QGeoCoordinate(47.0, 8.0 + tileWidth / 2, 0),
            QGeoCoordinate(47.0, 8.0 + tileWidth * (kTiles - 0.5), 0));
        completed.wait(600000);
        state.counters["stitch_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["tiles"] = query.requestedTiles();
        state.counters["peak_after_stitch_MB"] = BenchSupport::processStatusMB("VmHWM:");
    }
    state.counters["file_MB"] = fileMB;
    state.counters["rss_before_MB"] = baseMB;
}
// One iteration only, because a second would start from the first one's memory peak.
BENCHMARK(cityPipeline)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks<QGuiApplication>(argc, argv, [] {
        MapsTest::initProcess(QStringLiteral("TalvenkoViewer3DBench"));
        return true;
    });
}
