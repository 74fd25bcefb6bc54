/*
 * Runs one receiver on its own thread: opens the serial port, creates and configures the driver
 * for the given type, then receives until the receiver falls silent and starts again with a new
 * driver. The driver reaches the port only through driverCallback, which runs on this thread and
 * either does the port work or emits a signal. Positions and satellites take another path: the
 * driver fills records owned by the provider, and the receive loop emits them according to the
 * result bits. Long waits are cut into slices so that the shared stop flag is noticed soon.
 */
#include "GPSProvider.h"

#include "GPSDriverAshtech.h"
#include "GPSDriverFemto.h"
#include "GPSDriverSBF.h"
#include "GPSDriverUBX.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QDeadlineTimer>
#include <QtSerialPort/QSerialPort>

#include <algorithm>
#include <cstring>

KVX_LOGGING_CATEGORY(GPSProviderLog, "kvx.gps.gpsprovider")

GPSProvider::GPSProvider(const QString& device, int type, const RTKData& rtkData,
    std::shared_ptr<const std::atomic_bool> requestStop, QObject* parent)
    : QThread(parent)
    , _device(device)
    , _type(type)
    , _requestStop(std::move(requestStop))
    , _rtkData(rtkData)
{
    qCDebug(GPSProviderLog) << "Provider for" << device << "type" << type;
}

GPSProvider::~GPSProvider()
{
    // run() deletes the port on its way out; the thread has ended before anyone deletes us.
    delete _serial;
}

void GPSProvider::run()
{
    // A port that does not open ends the thread without receiverConfigured or receiverLost being
    // emitted.
    if (!_openSerialPort()) {
        delete _serial;
        _serial = nullptr;
        return;
    }
    while (!_stopRequested()) {
        std::unique_ptr<GPSBaseStationSupport> driver = _createDriver();
        // A null driver means that configuration failed or a stop was requested. receiverLost is
        // therefore emitted only after a matching receiverConfigured.
        if (driver) {
            emit receiverConfigured();
            _receiveUntilSilent(*driver);
            emit receiverLost();
        }
        // The drivers' own time-outs pace the attempts; a port that fails outright ends them.
        if (!_stopRequested() && _portFailed()) {
            qCWarning(GPSProviderLog) << "GPS: Serial port error" << _serial->errorString();
            break;
        }
        if (!_stopRequested()) {
            qCDebug(GPSProviderLog) << "Receiver silent: configuring it again";
        }
    }
    delete _serial;
    _serial = nullptr;
}

void GPSProvider::_receiveUntilSilent(GPSBaseStationSupport& driver)
{
    // Cleared in place, because the driver holds a pointer to this record; a position from an
    // earlier session must not be sent as new.
    _sensorGps = sensor_gps_s();
    int failures = 0;
    while (!_stopRequested() && failures < failuresBeforeReconfigure) {
        const int result = driver.receive(uint32_t(_timing.receiveTimeoutMsecs));
        // Errors and calls that decoded nothing count alike, and only failures in a row add up:
        // one good result starts the count again.
        if (result <= 0) {
            ++failures;
            continue;
        }
        failures = 0;
        // The bits combine: a result of 3 emits both signals. A result of 4 emits nothing here,
        // since RTCM and survey-in data have already gone out through the callback, but it still
        // shows that the receiver is alive.
        if (result & GPSHelper::PositionUpdated) {
            emit sensorGpsUpdate(_sensorGps);
        }
        if (result & GPSHelper::SatellitesUpdated) {
            emit satelliteInfoUpdate(_satelliteInfo);
        }
    }
}

bool GPSProvider::_openSerialPort()
{
    // Created here rather than in the constructor so that the port belongs to the thread that uses
    // it.
    _serial = new QSerialPort();
    _serial->setPortName(_device);
    bool opened = _serial->open(QIODevice::ReadWrite);
    // Only a permission error is retried; any other failure, such as a missing device, gives up at
    // once.
    for (int retry = 0; !opened && _serial->error() == QSerialPort::PermissionError
         && retry < _timing.permissionRetries && !_stopRequested();
         ++retry) {
        // Another program (or the system's modem manager) may still hold the port for a moment.
        const QDeadlineTimer deadline(_timing.permissionRetryMsecs);
        while (!deadline.hasExpired() && !_stopRequested()) {
            QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, waitSliceMsecs)));
        }
        opened = _serial->open(QIODevice::ReadWrite);
    }
    if (!opened) {
        qCWarning(GPSProviderLog) << "GPS: Failed to open Serial Device" << _device << _serial->errorString();
        return false;
    }
    // _portFailed() reads this error state later, so nothing from the opening attempts may remain
    // in it.
    _serial->clearError();
    _serial->setBaudRate(9600);
    _serial->setDataBits(QSerialPort::Data8);
    _serial->setParity(QSerialPort::NoParity);
    _serial->setStopBits(QSerialPort::OneStop);
    _serial->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

std::unique_ptr<GPSBaseStationSupport> GPSProvider::_createDriver()
{
    std::unique_ptr<GPSBaseStationSupport> driver;
    // Zero asks the driver to detect the rate; configure() replaces it with the rate finally in
    // use.
    uint32_t baudrate = 0;
    switch (_type) {
    case UBlox:
        driver = std::make_unique<GPSDriverUBX>(&GPSProvider::driverCallback, this, &_sensorGps, &_satelliteInfo,
            GPSDriverUBX::Interface::UART, 7, 0.f, 0, GPSDriverUBX::UBXMode::Normal);
        break;
    case Trimble:
        driver = std::make_unique<GPSDriverAshtech>(&GPSProvider::driverCallback, this, &_sensorGps, &_satelliteInfo, 0.f);
        baudrate = 115200;
        break;
    case Septentrio:
        driver = std::make_unique<GPSDriverSBF>(&GPSProvider::driverCallback, this, &_sensorGps, &_satelliteInfo);
        break;
    case Femtomes:
        driver = std::make_unique<GPSDriverFemto>(&GPSProvider::driverCallback, this, &_sensorGps, &_satelliteInfo);
        break;
    default:
        qCWarning(GPSProviderLog) << "Unsupported GPS Type:" << _type;
        // An unknown type never configures: wait for the stop rather than spin.
        while (!_stopRequested()) {
            QThread::msleep(waitSliceMsecs);
        }
        return nullptr;
    }
    // Must come before configure(), which may already wait on the clock.
    if (_timing.driverClock) {
        driver->setClock(*_timing.driverClock);
    }
    // The base settings have to be in place before configure(). The fixed accuracy is scaled by
    // 1000, so 0.5 is passed as 500.
    if (_rtkData.useFixedBasePosition) {
        driver->setBasePosition(_rtkData.fixedBasePositionLatitude, _rtkData.fixedBasePositionLongitude,
            _rtkData.fixedBasePositionAltitude, _rtkData.fixedBasePositionAccuracy * 1000.f);
    } else {
        // Scaled by 10000 and then truncated to a whole number: a limit of 1.5 becomes 15000.
        driver->setSurveyInSpecs(uint32_t(_rtkData.surveyInAccuracyLimit * 10000),
            uint32_t(_rtkData.surveyInMinObservationDuration));
    }
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    // Returning null destroys the driver, as one that failed to configure must not be used; run()
    // then tries again with a new one.
    if (driver->configure(baudrate, config) != 0) {
        qCDebug(GPSProviderLog) << "Receiver did not take its configuration";
        return nullptr;
    }
    qCDebug(GPSProviderLog) << "Receiver configured at" << baudrate << "baud";
    return driver;
}

int GPSProvider::driverCallback(GPSCallbackKind kind, void* data, int data1, void* user)
{
    // The user pointer is the provider that _createDriver() handed to the driver.
    auto* const provider = static_cast<GPSProvider*>(user);
    switch (kind) {
    case GPSCallbackKind::ReadDevice:
        return provider->_readDevice(static_cast<uint8_t*>(data), data1);
    case GPSCallbackKind::WriteDevice:
        return provider->_writeDevice(static_cast<const char*>(data), data1);
    case GPSCallbackKind::SetBaudRate:
        return provider->_setBaudRate(data1);
    case GPSCallbackKind::RtcmMessage:
        // QByteArray copies the bytes, so the signal's data stays valid when the driver reuses its
        // frame buffer.
        emit provider->RTCMDataUpdate(QByteArray(static_cast<const char*>(data), data1));
        return 0;
    case GPSCallbackKind::SurveyInStatus: {
        const auto* const status = static_cast<const SurveyInStatus*>(data);
        emit provider->surveyInStatus(float(status->duration), float(status->meanAccuracy), status->latitude,
            status->longitude, status->altitude, (status->flags & SurveyInStatus::Valid) != 0,
            (status->flags & SurveyInStatus::Active) != 0);
        return 0;
    }
    // Accepted but ignored: the driver sees success and nothing is emitted.
    case GPSCallbackKind::RelativePosition:
    case GPSCallbackKind::SetClock:
    default:
        return 0;
    }
}

int GPSProvider::_readDevice(uint8_t* buffer, int size)
{
    int32_t timeoutMs = 0;
    // On entry the buffer's first four bytes hold the time-out, which is why a read needs a buffer
    // of at least four bytes. It must be taken out before received data overwrites it.
    std::memcpy(&timeoutMs, buffer, sizeof(timeoutMs));
    // A negative time-out is raised to 0, since QDeadlineTimer takes -1 as never expiring.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    while (_serial->bytesAvailable() == 0) {
        // A stop ends the driver's wait at once: its read fails, and so does any configuration.
        if (_stopRequested()) {
            return -1;
        }
        const qint64 remaining = deadline.remainingTime();
        // Zero means that nothing arrived in time, which is not an error; bytes already waiting
        // are returned even with a time-out of 0.
        if (remaining <= 0) {
            return 0;
        }
        // The wait also returns false when a slice merely runs out, so only a real port error ends
        // the read.
        if (!_serial->waitForReadyRead(int(std::min<qint64>(remaining, waitSliceMsecs))) && _portFailed()) {
            return -1;
        }
    }
    const qint64 count = _serial->read(reinterpret_cast<char*>(buffer), size);
    return count < 0 ? -1 : int(count);
}

int GPSProvider::_writeDevice(const char* data, int count)
{
    // A partly accepted write counts as failed.
    if (_serial->write(data, count) != count) {
        return -1;
    }
    // One deadline covers the whole write, not each slice. Success means that the port's write
    // buffer has emptied, not just that the data was queued.
    const QDeadlineTimer deadline(_timing.writeTimeoutMsecs);
    while (_serial->bytesToWrite() > 0) {
        if (_stopRequested() || deadline.hasExpired()) {
            return -1;
        }
        if (!_serial->waitForBytesWritten(int(std::clamp<qint64>(deadline.remainingTime(), 1, waitSliceMsecs)))
            && _portFailed()) {
            return -1;
        }
    }
    return count;
}

int GPSProvider::_setBaudRate(int baudrate)
{
    if (_serial->setBaudRate(baudrate)) {
        return 0;
    }
    // A rate the port cannot take (a pseudo-terminal refuses odd ones) fails this step only; the
    // driver tries the next.
    qCDebug(GPSProviderLog) << "Baud rate" << baudrate << "refused:" << _serial->errorString();
    // Without this, _portFailed() could take the refused rate for a broken port and end the
    // thread.
    _serial->clearError();
    return -1;
}

bool GPSProvider::_portFailed() const
{
    // Time-outs are normal when a wait slice passes without data, and an unsupported operation
    // leaves the port usable. Every other error counts as the loss of the port.
    switch (_serial->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError:
        return false;
    default:
        return true;
    }
}
