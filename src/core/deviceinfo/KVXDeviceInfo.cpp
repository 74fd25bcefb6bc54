/*
 * Answers questions about the host's network and Bluetooth hardware and wraps its pressure sensor.
 * The two reachability questions go through the same three sources in order: an installed
 * provider, the environment variable, then Qt's network information. Pressure readings pass
 * KVXPressureFilter before KVXPressure stores and announces them. The process-wide KVXPressure is
 * made on demand and removed either with the application object or at static destruction,
 * whichever comes first, and its pointer is guarded by pressureMutex.
 */
#include "KVXDeviceInfo.h"

#include "KVXLoggingCategory.h"

#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtNetwork/QNetworkInformation>

#include <optional>

KVX_LOGGING_CATEGORY(KVXDeviceInfoLog, "kvx.utilities.deviceinfo")

namespace KVXDeviceInfo {

namespace {

bool loadDefaultNetworkBackend()
{
    if (QNetworkInformation::availableBackends().isEmpty()) {
        return false;
    }
    // An already loaded backend is reused. After true, QNetworkInformation::instance() is not
    // null, which the callers rely on.
    return QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
}

QMutex pressureMutex;
KVXPressure* pressureInstance = nullptr;
bool processExiting = false;

void destroyPressure()
{
    const QMutexLocker locker(&pressureMutex);
    delete pressureInstance;
    // Reset so that a second run, first from the application object and later from ExitGuard,
    // deletes nothing twice, and so that instance() can create a new object in between.
    pressureInstance = nullptr;
}

// Covers an object created without an application object or after its end. The guard is declared
// after pressureMutex, so it is destroyed earlier and can still lock it.
struct ExitGuard {
    ~ExitGuard()
    {
        destroyPressure();
        processExiting = true;
    }
} exitGuard;

} // namespace

bool isBluetoothAvailable()
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

namespace {

// An empty function means that no provider is installed. The reference lets the setters below
// replace it in place.
std::function<QNetworkInformation::Reachability()>& reachabilityProvider()
{
    static std::function<QNetworkInformation::Reachability()> provider;
    return provider;
}

// KVX_NETWORK_REACHABILITY ("disconnected", "local", "site", "online") stands in for what the
// system reports: for a machine whose reachability backend is wrong, and for test runs, which must
// never reach a real tile server.
std::optional<QNetworkInformation::Reachability> reachabilityFromEnvironment()
{
    // Read once, on the first call that gets this far; changing the variable later has no effect
    // in the running process.
    static const std::optional<QNetworkInformation::Reachability> fromEnvironment
        = []() -> std::optional<QNetworkInformation::Reachability> {
        const QString value = qEnvironmentVariable("KVX_NETWORK_REACHABILITY").toLower();
        if (value == QLatin1String("disconnected")) {
            return QNetworkInformation::Reachability::Disconnected;
        }
        if (value == QLatin1String("local")) {
            return QNetworkInformation::Reachability::Local;
        }
        if (value == QLatin1String("site")) {
            return QNetworkInformation::Reachability::Site;
        }
        if (value == QLatin1String("online")) {
            return QNetworkInformation::Reachability::Online;
        }
        // Unset or unknown values leave the decision to the system.
        return std::nullopt;
    }();
    return fromEnvironment;
}

// Null when the platform cannot tell reachability at all.
const QNetworkInformation* reachabilityBackend()
{
    if (!loadDefaultNetworkBackend()) {
        return nullptr;
    }
    // The default backend may not report reachability, so one that does is requested. If that
    // fails the result is null, which both callers turn into false.
    if (!QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability)
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return nullptr;
    }
    return QNetworkInformation::instance();
}

} // namespace

void setReachabilityProvider(std::function<QNetworkInformation::Reachability()> provider)
{
    reachabilityProvider() = std::move(provider);
}

void setInternetAvailableProvider(std::function<bool()> provider)
{
    // An empty function must not be wrapped: the lambda would count as an installed provider and
    // throw std::bad_function_call when asked.
    if (!provider) {
        reachabilityProvider() = {};
        return;
    }
    reachabilityProvider() = [provider = std::move(provider)] {
        return provider() ? QNetworkInformation::Reachability::Online : QNetworkInformation::Reachability::Disconnected;
    };
}

// Only Online counts. A reachability of Local or Site, an unknown state or a missing backend all
// give false.
bool isInternetAvailable()
{
    if (reachabilityProvider()) {
        return reachabilityProvider()() == QNetworkInformation::Reachability::Online;
    }
    if (const auto reachability = reachabilityFromEnvironment()) {
        return *reachability == QNetworkInformation::Reachability::Online;
    }
    const QNetworkInformation* const info = reachabilityBackend();
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

// Not the opposite of isInternetAvailable(): with "site" in the environment variable and no
// provider installed, both return false.
bool isNetworkDisconnected()
{
    if (reachabilityProvider()) {
        return reachabilityProvider()() == QNetworkInformation::Reachability::Disconnected;
    }
    if (const auto reachability = reachabilityFromEnvironment()) {
        return *reachability == QNetworkInformation::Reachability::Disconnected;
    }
    const QNetworkInformation* const info = reachabilityBackend();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

// Asks the system directly; neither the provider nor the environment variable affects this answer.
bool isNetworkEthernet()
{
    if (!loadDefaultNetworkBackend()) {
        return false;
    }
    return QNetworkInformation::instance()->transportMedium() == QNetworkInformation::TransportMedium::Ethernet;
}

// The bounds themselves are accepted. 101325 Pa at 20 °C passes, 0 Pa does not, and NaN fails the
// comparisons and is rejected as well.
bool KVXPressureFilter::isPlausible(double pressurePa, double temperatureC)
{
    return temperatureC >= -40.0 && temperatureC <= 85.0 && pressurePa >= 45000.0 && pressurePa <= 110000.0;
}

// Returning false makes the sensor discard the reading, so readingChanged is not emitted and the
// last good values remain.
bool KVXPressureFilter::filter(QPressureReading* reading)
{
    return reading && isPlausible(reading->pressure(), reading->temperature());
}

KVXPressure* KVXPressure::instance()
{
    // Held while the object is constructed, so two callers cannot both create one. The mutex is
    // not recursive: the constructor must not call instance().
    const QMutexLocker locker(&pressureMutex);
    if (!pressureInstance && !processExiting) {
        pressureInstance = new KVXPressure();
        if (QCoreApplication::instance()) {
            // Runs in the application object's destructor.
            qAddPostRoutine(destroyPressure);
        }
    }
    return pressureInstance;
}

KVXPressure::KVXPressure(QObject* parent)
    : QObject(parent)
    , _sensor(new QPressureSensor(this))
    , _filter(std::make_shared<KVXPressureFilter>())
{
    // Connected before _init() so that errors raised while the sensor is being set up are logged
    // too. A failed setup still leaves a usable object, whose values stay 0.
    connect(_sensor, &QPressureSensor::sensorError, this,
        [](int error) { qCWarning(KVXDeviceInfoLog) << "QPressure error:" << error; });
    if (!_init()) {
        qCWarning(KVXDeviceInfoLog) << "Error Initializing Pressure Sensor";
    }
}

KVXPressure::~KVXPressure()
{
    // The sensor still points at the filter while it is destroyed: it goes first.
    disconnect(_readingConnection);
    _sensor->removeFilter(_filter.get());
    // Left to the parent, the sensor would be deleted in the QObject destructor, after the _filter
    // member is already gone.
    delete _sensor;
    _sensor = nullptr;
}

bool KVXPressure::_init()
{
    // Filter and slot are both attached before start(), so the first reading is already checked
    // and delivered.
    _sensor->addFilter(_filter.get());
    if (!_sensor->connectToBackend()) {
        qCWarning(KVXDeviceInfoLog) << "Failed to connect to pressure backend";
        return false;
    }
    // Asked after connecting, because the supported features are known from the backend.
    if (_sensor->isFeatureSupported(QSensor::SkipDuplicates)) {
        _sensor->setSkipDuplicates(true);
    }
    qCDebug(KVXDeviceInfoLog) << "Pressure data rates:" << _sensor->availableDataRates().size()
                              << "output range:" << _sensor->outputRange();
    _readingConnection = connect(_sensor, &QPressureSensor::readingChanged, this, &KVXPressure::_readingChanged);
    if (!_sensor->start()) {
        qCWarning(KVXDeviceInfoLog) << "Failed to start pressure";
        return false;
    }
    return true;
}

void KVXPressure::_readingChanged()
{
    const QPressureReading* const reading = _sensor->reading();
    if (!reading) {
        return;
    }
    // Both values are stored before the signal, so a slot that calls pressure() or temperature()
    // sees the same pair as its arguments.
    _temperature = reading->temperature();
    _pressure = reading->pressure();
    emit pressureUpdated(_pressure, _temperature);
}

} // namespace KVXDeviceInfo
