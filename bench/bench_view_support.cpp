// View support: 500 live palettes, each bound by a QML item as controls bind them, through one theme
// switch (the notification and every binding's re-read); and a grid of 5 x 7 value cells with colour
// ranges whose facts on the offline-editing vehicle all change, one round of a 10 Hz update.
// Run a Release build: scripts/bench.sh

#include "../test/qml-support/QmlSupportTestFixture.h"
#include "BenchSupport.h"
#include "Fact.h"
#include "KVXPalette.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <benchmark/benchmark.h>

namespace {

void BM_PaletteThemeSwitch(benchmark::State& state)
{
    const int palettes = int(state.range(0));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Korvane.Palette\n"
                      "Item {\n"
                      "    property int paletteCount\n"
                      "    Repeater {\n"
                      "        model: paletteCount\n"
                      "        Rectangle { KVXPalette { id: p }  color: p.window; border.color: p.text }\n"
                      "    }\n"
                      "}",
        QUrl());
    std::unique_ptr<QObject> root(component.createWithInitialProperties({ { "paletteCount", palettes } }));
    if (!root) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    bool dark = false;
    for (auto _ : state) {
        KVXPalette::setGlobalTheme(dark ? KVXPalette::Dark : KVXPalette::Light);
        dark = !dark;
    }
    state.counters["palettes"] = palettes;
    state.counters["us_per_palette"] = benchmark::Counter(
        double(palettes) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaletteThemeSwitch)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ValueGridUpdate(benchmark::State& state)
{
    Vehicle* vehicle = MultiVehicleManager::instance()->offlineEditingVehicle();
    FactValueGrid grid(QStringLiteral("BenchValueGrid"));
    for (int c = 0; c < FactValueGrid::maxColumns; c++) {
        grid.appendColumn();
    }
    for (int r = 1; r < FactValueGrid::maxRows; r++) {
        grid.appendRow();
    }
    // Every cell on a fact of its own where the vehicle has enough, with three colour ranges.
    QList<Fact*> facts;
    const QStringList names = vehicle->factNames();
    int next = 0;
    for (int c = 0; c < grid.columns()->count(); c++) {
        auto* column = grid.columns()->objectAt<QmlObjectListModel*>(c);
        for (int r = 0; r < column->count(); r++) {
            auto* cell = column->objectAt<InstrumentValueData*>(r);
            cell->setFact(QStringLiteral("Vehicle"), names.at(next++ % names.count()));
            cell->setRangeType(InstrumentValueData::ColorRange);
            if (cell->fact() && !facts.contains(cell->fact())) {
                facts << cell->fact();
            }
        }
    }
    double value = 0;
    for (auto _ : state) {
        value += 37.5;
        for (Fact* fact : facts) {
            fact->setRawValue(std::fmod(value, 200.0));
        }
    }
    QSettings().remove(QStringLiteral("BenchValueGrid-2"));
    state.counters["cells"] = double(grid.columns()->count() * grid.rowCount());
    state.counters["facts"] = double(facts.count());
    // Share of the 100 ms a 10 Hz update may take.
    state.counters["pct_of_100ms"]
        = benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValueGridUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return BenchSupport::runBenchmarks<QGuiApplication>(argc, argv, [] {
        QmlSupportTest::initProcess(QStringLiteral("TalvenkoViewSupportBench"));
        qmlRegisterType<KVXPalette>("Korvane.Palette", 1, 0, "KVXPalette");
        return true;
    });
}
