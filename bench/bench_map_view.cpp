// Map view throughput: tiles/s filling a 1920 x 1080 Map from the loopback tile server and from the
// SQLite tile cache, tiles/s panning it across new tiles, and the memory tile cache's peak under a
// 2 MiB limit (with the process's peak resident size beside it). Offscreen, software scene graph.

#include "BenchSupport.h"
#include "KVXGeoMap.h"
#include "KVXGeoServicePlugin.h"
#include "KVXMapViewQmlTypes.h"
#include "MapViewTestFixture.h"
#include "QGeoFileTileCache.h"
#include "QGeoTileFetcher.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMappingManagerEngine.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <cmath>

using namespace MapsTest;

namespace {

// Drives a real QML Map in an offscreen window and counts the tiles its mapping engine reports as
// ready. serveTiles loads a loopback server with generated images, and View ties together the
// engine, the window, the map and the counters. settle is the common clockwork: it repaints and
// runs events until the tile fetcher is quiet, since tiles arrive asynchronously. The benchmarks
// differ in whether persistence is on and whether the map moves, and each sets that shared setting
// first and puts it back to false at the end.
constexpr double centreLat = 47.39;
constexpr double centreLon = 8.54;
constexpr int zoom = 13;

TestHttpServer& server()
{
    // Built on the first call, which main makes from its setup callback, and not during static
    // initialisation.
    static TestHttpServer theServer;
    return theServer;
}

QByteArray tileImage(int x, int y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xe4, 0xd8));
    QPainter painter(&image);
    painter.drawText(10, 20, QStringLiteral("%1/%2").arg(x).arg(y));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every tile within reach of the benchmarks' views.
void serveTiles()
{
    const int count = 1 << zoom;
    // Web Mercator tile numbers of the centre. At zoom 13 there are 8192 tiles a side, so
    // longitude 8.54 gives column 4290 and latitude 47.39 gives row 2868.
    const int cx = int((centreLon + 180) / 360 * count);
    const double phi = centreLat * M_PI / 180;
    const int cy = int((1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2 * count);
    // 53 columns by 17 rows, 901 tiles. The view is 7.5 tiles wide and BM_Pan moves 20 tiles east,
    // so the range reaches much further east than west.
    for (int x = cx - 12; x <= cx + 40; x++) {
        for (int y = cy - 8; y <= cy + 8; y++) {
            // Takes the path from the fetcher's own request, so the server's keys match what the
            // map will ask for.
            server().setResponse(QGeoTileFetcherKVX::tileNetworkRequest(1, x, y, zoom).url().path(), { 200, tileImage(x, y) });
        }
    }
}

// The centre and zoom repeat centreLat, centreLon and zoom. Change them together, or the view will
// ask for tiles that serveTiles did not prepare.
const char* viewQml = R"(
import QtQuick
import QtPositioning
import Korvane.Location
Map {
    width: 1920; height: 1080
    plugin: Plugin { name: "Korvane"; parameters: { "mapping.cache.memory.size": 2097152 } }
    center: QtPositioning.coordinate(47.39, 8.54)
    zoomLevel: 13
}
)";

struct View {
    QQmlEngine engine;
    QQuickWindow window;
    KVXGeoMap* map = nullptr;
    KVXLocation::QGeoTiledMappingManagerEngine* mapping = nullptr;
    int ready = 0;
    qint64 peakCacheBytes = 0;

    View()
    {
        QQmlComponent component(&engine);
        component.setData(viewQml, QUrl(QStringLiteral("qrc:/bench_map_view.qml")));
        map = qobject_cast<KVXGeoMap*>(component.create());
        // An item made by QQmlComponent has no visual parent. Without this the map would not be in
        // the window's scene and would never be drawn.
        map->setParentItem(window.contentItem());
        window.resize(1920, 1080);
        window.show();
        mapping = map->plugin()->mappingEngine();
        // The peak is sampled only when a tile becomes ready, from the memory use at that moment.
        QObject::connect(mapping, &KVXLocation::QGeoTiledMappingManagerEngine::tileReady, &window, [this] {
            ready++;
            peakCacheBytes = qMax<qint64>(peakCacheBytes, mapping->tileCache()->memoryUsage());
        });
    }
    // The destructor's body runs before the members are destroyed, so the map goes while its
    // window and QML engine still exist.
    ~View() { delete map; }

    // Until the fetcher has nothing queued or in flight after a repaint.
    void settle()
    {
        // Asks for three quiet rounds in a row, because a repaint can make the map request more
        // tiles; one busy round sets the count back to 0. There is no time limit, so a fetcher
        // that never empties would hold the benchmark here.
        for (int idle = 0; idle < 3;) {
            window.grabWindow();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const bool busy = mapping->tileFetcher()->queuedCount() + mapping->tileFetcher()->inFlightCount() > 0;
            idle = busy ? 0 : idle + 1;
            if (busy) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            }
        }
    }
};

void fill(benchmark::State& state, bool persistence)
{
    appSettings()->disableAllPersistence()->setRawValue(!persistence);
    if (persistence) {
        // Fills the persistent cache with the same view that is timed later. The block destroys
        // this view before the measurement starts.
        View prime;
        prime.settle();
        sync(*KVXMapEngine::instance());
    }
    // Read after the priming view, whose requests must not count. In the SQLite run, a figure
    // above zero means that some tiles still came over HTTP.
    const qsizetype requestsBefore = server().requests().size();
    qint64 tiles = 0;
    for (auto _ : state) {
        // Each pass builds a new view, so creating and destroying it is part of the measured time.
        View view;
        view.settle();
        tiles += view.ready;
    }
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
    state.counters["http requests"] = double(server().requests().size() - requestsBefore);
    appSettings()->disableAllPersistence()->setRawValue(false);
}

void BM_FillFromServer(benchmark::State& state)
{
    fill(state, false);
}

void BM_FillFromSQLite(benchmark::State& state)
{
    fill(state, true);
}

void BM_Pan(benchmark::State& state)
{
    appSettings()->disableAllPersistence()->setRawValue(true);
    View view;
    view.settle();
    const int before = view.ready;
    for (auto _ : state) {
        // One tile's width eastwards per step, 20 steps.
        for (int step = 0; step < 20; step++) {
            // The view's centre is at pixel 960, 540, so the point 256 pixels to its right becomes
            // the new centre.
            const QGeoCoordinate east = view.map->toCoordinate(QPointF(960 + 256, 540));
            view.map->setCenter(east);
            view.settle();
        }
        state.PauseTiming();
        view.map->setCenter(QGeoCoordinate(centreLat, centreLon));
        // Without this the next pass could take the same columns from memory instead of fetching
        // them.
        view.mapping->tileCache()->clear();
        view.settle();
        state.ResumeTiming();
    }
    state.counters["tiles/s"] = benchmark::Counter(double(view.ready - before), benchmark::Counter::kIsRate);
    state.counters["peak tile cache bytes"] = double(view.peakCacheBytes);
    // VmHWM is the peak of the whole process since it started, so benchmarks that ran earlier are
    // included.
    state.counters["peak RSS kB"] = BenchSupport::processStatusMB("VmHWM:") * 1024.0;
    appSettings()->disableAllPersistence()->setRawValue(false);
}

} // namespace

// Wall-clock time, because much of the work is waiting for tiles, which CPU time would leave out.
BENCHMARK(BM_FillFromServer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillFromSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pan)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Must be set before the QGuiApplication exists, since the platform plugin is chosen when it
    // is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return BenchSupport::runBenchmarks<QGuiApplication>(
        argc, argv,
        [] {
            initProcess(QStringLiteral("TalvenkoMapViewBench"));
            if (!initMapEngine()) {
                return false;
            }
            registerMapViewQmlTypes();
            server().listen();
            // serveTiles takes its paths from the fetcher's requests, so it runs after the servers
            // have been redirected.
            pointServersAt(server());
            serveTiles();
            return true;
        },
        [] { restoreServers(); });
}
