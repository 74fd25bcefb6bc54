#pragma once

// What the benchmark programs share: the main() around the benchmarks, a home and settings file of
// the run's own for those that set up the process themselves, and the process's memory figures.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace BenchSupport {

// Google Benchmark takes its flags off the command line first, then the application of type App is
// made; setUp prepares the process (false: the benchmarks cannot run, main fails), the benchmarks
// named on the command line run, and tearDown releases what setUp made while the application lives.
template <typename App = QCoreApplication>
int runBenchmarks(
    int argc, char** argv, const std::function<bool()>& setUp = {}, const std::function<void()>& tearDown = {})
{
    benchmark::Initialize(&argc, argv);
    App app(argc, argv);
    if (setUp && !setUp()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown) {
        tearDown();
    }
    return 0;
}

// A home and settings file of the run's own, so that a run never touches the operator's: made
// before the application (the standard paths follow it), named once the application exists.
class PrivateHome
{
public:
    PrivateHome()
    {
        qputenv("HOME", _home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

    void useForSettings() const
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
        QCoreApplication::setApplicationName(QStringLiteral("TalvenkoBench"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _home.path());
    }

private:
    QTemporaryDir _home;
};

// Runs the event loop as the application's own does until the condition holds: it sleeps until an
// event arrives (never spinning, which on one core would take the processor from the threads being
// measured, and never napping between passes as QTest::qWaitFor does, which leaves them waiting),
// and deletes what was handed to deleteLater. A slow tick lets conditions that no event announces be
// seen. False when the time ran out.
template <typename Condition> bool waitUntil(Condition done, int timeoutMs = 120000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A figure of this process in MB from the kernel's status file (Linux), such as "VmHWM:" (the peak
// resident set) or "VmRSS:" (the resident set now); 0 where there is none.
inline double processStatusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

} // namespace BenchSupport
