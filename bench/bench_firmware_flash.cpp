// Programming throughput of the serial bootloader over a pseudo-terminal: a 1 MiB image into a
// scripted board with bootloader revision 2 (verified by reading the flash back) and revision 3
// (verified by the board's CRC), each program chunk sent as one write or as four. Reported per run:
// program and verify seconds, and program KiB/s. The pty has no line speed of its own, so this is the
// request-reply cost of the protocol and the port code, the bound a USB CDC board comes close to.

#include "BenchSupport.h"
#include "Bootloader.h"
#include "FirmwareFixtures.h"
#include "FirmwareImage.h"
#include "FirmwareTestSupport.h"
#include "ScriptedBootloader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int imageBytes = 1024 * 1024;

void BM_FirmwareFlash(benchmark::State& state)
{
    const uint32_t revision = uint32_t(state.range(0));
    const bool singleWrite = state.range(1) == 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    FirmwareFixtures::writeFile(path, FirmwareFixtures::pattern(imageBytes));
    FirmwareImage image;
    if (!image.load(path, 50)) {
        state.SkipWithError("image did not load");
        return;
    }
    double programSeconds = 0;
    double verifySeconds = 0;
    for (auto _ : state) {
        ScriptedBootloader::Script script;
        script.bootloaderRevision = revision;
        script.flashSize = 2 * 1024 * 1024;
        ScriptedBootloader board(script);
        Bootloader bootloader(false);
        Bootloader::Settings settings = FirmwareTest::fastSettings();
        settings.singleWritePerChunk = singleWrite;
        bootloader.setSettings(settings);
        uint32_t version = 0, id = 0, flash = 0;
        if (!bootloader.open(board.slavePath()) || !bootloader.getBoardInfo(version, id, flash)
            || !bootloader.erase()) {
            state.SkipWithError(qPrintable(bootloader.errorString()));
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool programmed = bootloader.program(&image);
        const double program = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        const bool verified = programmed && bootloader.verify(&image);
        const double verify = double(timer.nsecsElapsed()) / 1e9;
        if (!verified) {
            state.SkipWithError(qPrintable(bootloader.errorString()));
            return;
        }
        bootloader.close();
        programSeconds += program;
        verifySeconds += verify;
        state.SetIterationTime(program + verify);
    }
    const double runs = double(state.iterations());
    state.counters["program_s"] = programSeconds / runs;
    state.counters["verify_s"] = verifySeconds / runs;
    state.counters["program_KiBps"] = (imageBytes / 1024.0) / (programSeconds / runs);
}

BENCHMARK(BM_FirmwareFlash)
    ->ArgsProduct({ { 2, 3 }, { 1, 4 } })
    ->ArgNames({ "revision", "writes_per_chunk" })
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        FirmwareTest::initProcess(QStringLiteral("TalvenkoFirmwareFlashBench"));
        return true;
    });
}
