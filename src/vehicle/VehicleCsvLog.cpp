// The vehicle's CSV telemetry log: once a second, while the log is enabled and the vehicle is armed
// (or logging while disarmed is allowed), a line of every telemetry fact.

#include "AppSettings.h"
#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCsvLogWriter.h"

#include <QtCore/QDateTime>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr int csvLogIntervalMsecs = 1000;

AppSettings* csvAppSettings(const GroundStationServices& services)
{
    SettingsManager* const settings = services.settings();
    return settings ? settings->appSettings() : nullptr;
}

} // namespace

void Vehicle::_startCsvLogTimer()
{
    _csvLogWriter = new VehicleCsvLogWriter(*this, this);
    _csvLogTimer.setInterval(csvLogIntervalMsecs);
    connect(&_csvLogTimer, &QTimer::timeout, this, &Vehicle::_appendCsvRow);
    _csvLogTimer.start();
}

QString Vehicle::csvLogFileName() const
{
    return _csvLogWriter ? _csvLogWriter->fileName() : QString();
}

void Vehicle::_appendCsvRow()
{
    if (!_csvLogWriter) {
        return;
    }
    if (!_csvLogWriter->isOpen()) {
        AppSettings* const settings = csvAppSettings(_services);
        const bool notArmedAllowed = settings && settings->telemetrySaveNotArmed()->rawValue().toBool();
        if (_armed || notArmedAllowed) {
            _openCsvLog();
        }
    }
    // A refused write closed the file: later ticks try a new one, as after a failed open, and the
    // failure is told once.
    if (_csvLogWriter->isOpen() && !_csvLogWriter->appendRow(QDateTime::currentDateTime())) {
        if (!_csvLogOpenFailed) {
            qCWarning(VehicleLog) << "unable to open file for csv logging, Stopping csv logging!";
        }
        _csvLogOpenFailed = true;
    }
}

void Vehicle::_openCsvLog()
{
    AppSettings* const settings = csvAppSettings(_services);
    if (!settings || !settings->saveCsvTelemetry()->rawValue().toBool()) {
        return;
    }
    if (_csvLogWriter->open(settings->telemetrySavePath(), _id, QDateTime::currentDateTime())) {
        _csvLogOpenFailed = false;
        return;
    }
    // Every later tick tries again (the directory may appear); the failure is told once.
    if (!_csvLogOpenFailed) {
        qCWarning(VehicleLog) << "unable to open file for csv logging, Stopping csv logging!";
        _csvLogOpenFailed = true;
    }
}
