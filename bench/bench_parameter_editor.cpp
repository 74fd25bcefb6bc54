// The parameter editor over 5000 parameters (with short and long descriptions) of the
// offline-editing vehicle: one search pass with three terms (each compiled once per pass), and the
// differences of a 5000-line parameter file of which every other value differs from the vehicle.
// Run a Release build: scripts/bench.sh

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "ParameterEditorController.h"
#include "ParameterManager.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <benchmark/benchmark.h>

namespace {

// Times a text search and a file comparison in ParameterEditorController, both over the same
// generated parameters. parameters() creates these on its first call and also does the process
// setup, which main() leaves out, so each benchmark calls it before constructing a controller. The
// comparison benchmark has the manager write its own parameters to a temporary file, edits that
// file, and times only the reading and comparing.
constexpr int parameterCount = 5000;

QString parameterName(int i)
{
    static const char* const groups[] = { "BAT_", "CAL_", "COM_", "EKF2_", "MC_", "MPC_", "SENS_" };
    // The padded index keeps names unique within a group: 12 gives 12 % 7 = 5 and so MPC_P0012.
    return QString::fromLatin1(groups[i % 7]) + QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Once per process: the offline-editing vehicle holds the parameters the controllers see.
ParameterManager* parameters()
{
    // The initialiser of a function-local static runs once, so later calls return the same manager
    // and add no parameters twice.
    static ParameterManager* manager = [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoParameterEditorBench"));
        Vehicle* const vehicle = MultiVehicleManager::instance()->offlineEditingVehicle();
        ParameterManager* const result = vehicle->parameterManager();
        // The editor lists the vehicle's default component, whatever id the vehicle gives it.
        const int firstComponent = vehicle->defaultComponentId();
        for (int i = 0; i < parameterCount; i++) {
            auto* const fact = new Fact(firstComponent, parameterName(i), FactMetaData::valueTypeFloat);
            auto* const metaData = new FactMetaData(FactMetaData::valueTypeFloat, parameterName(i), fact);
            metaData->setCategory(i % 3 ? QStringLiteral("Standard") : QStringLiteral("Battery"));
            metaData->setShortDescription(QStringLiteral("Capacity value number %1").arg(i));
            // Every seventh index gets the battery text, the same ones that parameterName() puts
            // in BAT_. Parameter 112 is therefore BAT_P0112 with "voltage" in its description, and
            // holds all three terms that searchPass() looks for.
            metaData->setLongDescription(i % 7
                    ? QStringLiteral("A long description of the controller gains, entry %1.").arg(i)
                    : QStringLiteral("A long description of the battery voltage and current limits, entry %1.").arg(i));
            fact->setMetaData(metaData, false);
            // Multiples of a quarter this small are exact in a float: parameter 7 holds 1.75.
            fact->setRawValue(float(i) * 0.25f);
            result->addParameter(firstComponent, fact);
        }
        return result;
    }();
    return manager;
}

void searchPass(benchmark::State& state)
{
    parameters();
    ParameterEditorController controller;
    int found = 0;
    for (auto _ : state) {
        controller.setSearchText(QStringLiteral("bat volt 12"));
        // Called directly by name, so the search has finished when the result is counted, without
        // a turn of the event loop.
        QMetaObject::invokeMethod(&controller, "_search", Qt::DirectConnection);
        found = controller.parameters() ? controller.parameters()->count() : 0;
        // Each iteration starts again from an empty text, so setting the terms is a real change
        // every time.
        controller.setSearchText(QString());
    }
    state.counters["found"] = found;
    state.counters["parameters"] = parameterCount;
}
BENCHMARK(searchPass)->Unit(benchmark::kMillisecond);

void buildDiffFromFile(benchmark::State& state)
{
    ParameterManager* const manager = parameters();
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("bench.params"));
    {
        QFile file(fileName);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        // Declared after the file and so destroyed before it: the stream flushes, then the file
        // closes, and the next block reads complete text.
        QTextStream stream(&file);
        manager->writeParametersToStream(stream);
    }
    {
        // Every other value changed.
        QFile file(fileName);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        for (int i = 0; i < lines.count(); i += 2) {
            QStringList fields = lines[i].split(QLatin1Char('\t'));
            if (fields.count() == 5) {
                fields[3] = QStringLiteral("%1").arg(i + 0.5);
                lines[i] = fields.join(QLatin1Char('\t'));
            }
        }
        file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate);
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    ParameterEditorController controller;
    int entries = 0;
    for (auto _ : state) {
        controller.buildDiffFromFile(fileName);
        entries = controller.diffList()->count();
        controller.clearDiff();
        // No event loop runs between iterations, so objects passed to deleteLater() would pile up
        // without this. Their deletion counts towards the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["entries"] = entries;
    state.counters["lines"] = parameterCount;
}
BENCHMARK(buildDiffFromFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
