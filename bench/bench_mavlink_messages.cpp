// The MAVLink inspector's cost: the shared telemetry stream (telemetry-4MB.bin, 109,420 frames of
// system 1) through a test link into MAVLinkProtocol::messageReceived, once with nothing but a
// counter listening and once with an inspector listening (records per message, counts, the
// selected message decoded); and the 66 ms chart refresh of two charts of six fields holding 3000
// samples each, handing the points to line series of real charts, with and without drawing the
// charts. Run a Release build: scripts/bench.sh

#include "BenchSupport.h"
#include "KVXCorePlugin.h"
#include "KVXMAVLinkMessage.h"
#include "KVXMAVLinkMessageField.h"
#include "KVXMAVLinkSystem.h"
#include "LinkManager.h"
#include "MAVLinkChartController.h"
#include "MAVLinkMessageMonitor.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "TestLink.h"
#include "mavlink_wire.h"
#include "msgs/attitude.h"
#include "msgs/vfr_hud.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Replays recorded bytes through a link into MAVLinkProtocol, and separately refreshes chart
// series from sample histories. The receive benchmarks share receivePath(), which reads the
// recording, opens a BenchLink and times only its play() calls; an unreadable file comes back as
// an empty array and skips the benchmark. The chart benchmarks share chartRefresh(), which has
// ChartBench build and fill everything before timing starts. All of them use process-wide
// singletons, so the setup callback in main() belongs before the first benchmark.
QByteArray readTelemetry()
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds one connected link for the length of a benchmark. open() comes before play(), which uses
// link without a check. The link is reached through config and not deleted here.
struct BenchLink {
    SharedLinkConfigurationPtr config;
    TestLink* link = nullptr;
    QList<QByteArray> chunks;

    bool open(const QByteArray& data)
    {
        // Static, because install() is handed its address and the factory has to outlive each
        // BenchLink.
        static TestLinkFactory factory;
        LinkFactory::install(&factory);
        config = LinkManager::instance()->addConfiguration(new TestLinkConfiguration(QStringLiteral("Bench")));
        if (!LinkManager::instance()->createConnectedLink(config)) {
            return false;
        }
        // The cast is unchecked: it relies on the factory installed above having made the link for
        // this configuration.
        link = static_cast<TestLink*>(config->link());
        // As a transport reads them.
        for (qsizetype pos = 0; pos < data.size(); pos += 1024) {
            // Cut before timing, so play() pays nothing for it. mid() shortens the last piece:
            // 2500 bytes give 1024, 1024 and 452. The cuts ignore frame borders, so a frame can
            // begin in one chunk and end in the next.
            chunks.append(data.mid(pos, 1024));
        }
        return true;
    }

    void play()
    {
        for (const QByteArray& bytes : std::as_const(chunks)) {
            link->receive(bytes);
        }
    }

    ~BenchLink()
    {
        // link stays null when open() was not called or could not connect, and then there is
        // nothing to take down. Otherwise the link is disconnected before its configuration is
        // removed.
        if (link) {
            link->disconnect();
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
};

// None leaves only the counter listening. Inspector keeps whatever selection the inspector has
// after the warm-up, and InspectorNothingSelected clears it, so the difference between those two
// is the cost of having a message selected.
enum class Listener { None, Inspector, InspectorNothingSelected };

void receivePath(benchmark::State& state, Listener listener)
{
    const bool withInspector = listener != Listener::None;
    const QByteArray data = readTelemetry();
    BenchLink bench;
    if (data.isEmpty() || !bench.open(data)) {
        state.SkipWithError("telemetry-4MB.bin not found or link did not connect");
        return;
    }
    int64_t messages = 0;
    QObject counter;
    // counter is the context object: its destruction ends the connection. It is declared after
    // messages, so it goes first and the lambda never runs with a dead reference.
    QObject::connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, &counter,
        [&messages](LinkInterface*, const mavlink_message_t&) { messages++; });
    std::unique_ptr<MAVLinkInspectorController> inspector;
    if (withInspector) {
        inspector = std::make_unique<MAVLinkInspectorController>();
        // Every record made once before timing: the steady state of an open page.
        bench.play();
        if (listener == Listener::InspectorNothingSelected) {
            // activeSystem() is used without a null check here and below, so the recording has to
            // be played into the new inspector first.
            inspector->activeSystem()->setSelected(-1);
        } else {
            state.SetLabel(inspector->activeSystem()->selectedMessage()->name().toStdString() + " selected");
        }
    }
    // The warm-up replay was counted too. Without this reset its messages would inflate both rates
    // below.
    messages = 0;
    for (auto _ : state) {
        bench.play();
    }
    state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    // kIsRate divides the count by the measured time and kInvert turns the quotient over, giving
    // seconds per message, which is printed with an SI prefix. For example, 109,420 messages in
    // 0.5 s are 218,840 messages/s, or about 4.57u.
    state.counters["us/message"] = benchmark::Counter(
        double(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    if (inspector) {
        state.counters["records"] = double(inspector->activeSystem()->messages()->count());
    }
}

void BM_ReceivePath(benchmark::State& state)
{
    receivePath(state, Listener::None);
}

void BM_ReceivePathWithInspector(benchmark::State& state)
{
    receivePath(state, Listener::Inspector);
}

void BM_ReceivePathWithInspectorNothingSelected(benchmark::State& state)
{
    receivePath(state, Listener::InspectorNothingSelected);
}

// Two charts of six fields, 3000 samples each, in real charts of the Qt Charts library.
struct ChartBench {
    // Declared before the scenes and so destroyed after them: the charts and their series go while
    // the inspector still exists.
    MAVLinkInspectorController inspector;
    MAVLinkChartController* charts[2] = { nullptr, nullptr };
    QGraphicsScene scenes[2];
    QChart* views[2] = { nullptr, nullptr }; // owned by their scenes

    ChartBench()
    {
        inspector.setRefreshInterval(0);
        // Row 0 holds fields of ATTITUDE and row 1 of VFR_HUD. The rows, the id chosen below and
        // the branch in feed() have to agree, because a name that matches no field just adds no
        // series.
        const char* const names[2][6] = { { "roll", "pitch", "yaw", "rollspeed", "pitchspeed", "yawspeed" },
            { "airspeed", "groundspeed", "heading", "throttle", "alt", "climb" } };
        for (int c = 0; c < 2; c++) {
            charts[c] = inspector.createChart();
            views[c] = new QChart;
            auto* const axisX = new QValueAxis;
            auto* const axisY = new QValueAxis;
            views[c]->addAxis(axisX, Qt::AlignBottom);
            views[c]->addAxis(axisY, Qt::AlignLeft);
            scenes[c].addItem(views[c]);
            views[c]->resize(1200, 400);
            // Select the message, then fill its fields' rings.
            feed(c, 1);
            // Read after the single message fed above, which gives the inspector a system and a
            // record to select.
            KVXMAVLinkSystem* const system = inspector.activeSystem();
            const uint32_t id = c == 0 ? MAVLINK_MSG_ID_ATTITUDE : MAVLINK_MSG_ID_VFR_HUD;
            // setSelected() takes a place in the list, not a message id, so the id is searched
            // for. On the second pass the list also holds the first chart's message, so the place
            // cannot be assumed.
            int position = 0;
            for (int i = 0; i < system->messages()->count(); i++) {
                if (system->messages()->objectAt<KVXMAVLinkMessage*>(i)->id() == id) {
                    position = i;
                }
            }
            system->setSelected(position);
            KVXMAVLinkMessage* const message = system->messages()->objectAt<KVXMAVLinkMessage*>(position);
            for (const char* name : names[c]) {
                for (int f = 0; f < message->fields()->count(); f++) {
                    auto* const field = message->fields()->objectAt<KVXMAVLinkMessageField*>(f);
                    if (field->name() == QLatin1String(name)) {
                        auto* const series = new QLineSeries;
                        // The series joins the chart before its axes are attached, since Qt Charts
                        // refuses to attach an axis to a series that is in no chart.
                        views[c]->addSeries(series);
                        series->attachAxis(axisX);
                        series->attachAxis(axisY);
                        charts[c]->addSeries(field, series);
                    }
                }
            }
            // A full maxSamples is fed once the series are in place, so the histories are full
            // whether or not the first message left a sample.
            feed(c, KVXMAVLinkMessageField::maxSamples);
        }
    }

    // Packs count messages for one chart and hands each straight to the inspector, past the link
    // and the parser.
    void feed(int chart, int count)
    {
        for (int i = 0; i < count; i++) {
            // A step of 0.01 rad makes 3000 samples span 30 rad, a little under five waves.
            const float v = std::sin(float(i) * 0.01f);
            mavlink_message_t message {};
            if (chart == 0) {
                mavlink_pack_attitude(1, 1, 0, &message, uint32_t(i), v, -v, v * 2, v * 3, v * 4, v * 5);
            } else {
                // Heading and throttle wrap to stay in range: sample 725 gives heading 5 and
                // throttle 25.
                mavlink_pack_vfr_hud(1, 1, 0, &message, v, v * 2, int16_t(i % 360), uint16_t(i % 100), v * 3, v * 4);
            }
            // The slot is found by name at run time, so renaming it or changing its parameters
            // still compiles but stops the samples from arriving. Caller and inspector share a
            // thread, so the call is direct and the sample has been handled when it returns.
            QMetaObject::invokeMethod(
                &inspector, "_receiveMessage", Q_ARG(LinkInterface*, nullptr), Q_ARG(mavlink_message_t, message));
        }
    }
};

void chartRefresh(benchmark::State& state, bool draw)
{
    ChartBench bench;
    QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (MAVLinkChartController* const chart : bench.charts) {
            chart->refreshSeries();
        }
        if (draw) {
            for (QGraphicsScene& scene : bench.scenes) {
                // One painter per scene, ended at the close of each pass, because an image accepts
                // only one active painter at a time.
                QPainter painter(&image);
                scene.render(&painter);
            }
        }
    }
    // Reads 12 when every name in ChartBench found its field, which makes a missing series visible
    // in the results.
    state.counters["fields"] = bench.charts[0]->fieldCount() + bench.charts[1]->fieldCount();
    state.counters["samples/field"] = KVXMAVLinkMessageField::maxSamples;
}

void BM_ChartRefresh(benchmark::State& state)
{
    chartRefresh(state, false);
}

void BM_ChartRefreshAndDraw(benchmark::State& state)
{
    chartRefresh(state, true);
}

} // namespace

BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathWithInspector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathWithInspectorNothingSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRefreshAndDraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const BenchSupport::PrivateHome home;
    // A platform chosen by the caller is kept. The variable has to be set before QApplication is
    // constructed, as Qt loads its platform plugin then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return BenchSupport::runBenchmarks<QApplication>(argc, argv, [&home] {
        // The settings are pointed at the private home before SettingsManager is first used. home
        // lives in main() and is captured by reference, so it outlasts the run.
        home.useForSettings();
        qRegisterMetaType<LinkInterface*>("LinkInterface*");
        qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
        KVXCorePlugin::instance();
        SettingsManager::instance()->init();
        // The manager exists for the inspector to follow, but makes no vehicles: only the receive path
        // and the inspector are measured.
        MultiVehicleManager::instance();
        MAVLinkProtocol::instance()->init();
        return true;
    });
}
