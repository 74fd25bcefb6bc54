/*
 * Runs one base receiver at a time: a start first stops the earlier receiver, clears the facts,
 * reads the settings, then makes a provider thread with its own stop flag and a forwarder. The
 * provider's signals drive the slots here, which write the fact group, while RTCM frames go
 * straight to the forwarder. A stop raises the flag, cuts the signals and waits a limited time for
 * the thread. A provider that overstays is released to delete itself later.
 */
#include "GPSRtk.h"

#include "Fact.h"
#include "GPSRTKFactGroup.h"
#include "KVXLoggingCategory.h"
#include "RTCMMavlink.h"
#include "RTKSettings.h"
#include "SettingsManager.h"

#include <cmath>

KVX_LOGGING_CATEGORY(GPSRtkLog, "kvx.gps.gpsrtk")

namespace {

// The raw value when it is a finite number within the fact's range; otherwise a warning.
bool settingInRange(Fact* fact, double& value)
{
    bool ok = false;
    value = fact->rawValue().toDouble(&ok);
    const QVariant min = fact->rawMin();
    const QVariant max = fact->rawMax();
    // The finite check is needed beside the range checks, because every comparison with NaN is
    // false and NaN would pass both. Bounds are inclusive, and a missing bound is not checked.
    if (!ok || !std::isfinite(value) || (min.isValid() && value < min.toDouble())
        || (max.isValid() && value > max.toDouble())) {
        qCWarning(GPSRtkLog) << "RTK setting" << fact->name() << "is out of range:" << fact->rawValue();
        return false;
    }
    return true;
}

} // namespace

GPSRtk::GPSRtk(QObject* parent)
    : QObject(parent)
    , _factGroup(new GPSRTKFactGroup(this))
    , _requestStop(std::make_shared<std::atomic_bool>(false))
{
}

GPSRtk::~GPSRtk()
{
    // Must run before QObject deletes the children: destroying a QThread that still runs aborts
    // the program.
    stopReceiver();
}

int GPSRtk::receiverType(QStringView typeText)
{
    // Matches anywhere in the text, first hit wins; an empty or unknown name falls through to
    // u-blox.
    if (typeText.contains(u"trimble", Qt::CaseInsensitive)) {
        return GPSProvider::Trimble;
    }
    if (typeText.contains(u"septentrio", Qt::CaseInsensitive)) {
        return GPSProvider::Septentrio;
    }
    if (typeText.contains(u"femtomes", Qt::CaseInsensitive)) {
        return GPSProvider::Femtomes;
    }
    return GPSProvider::UBlox;
}

bool GPSRtk::_readSettings(GPSProvider::RTKData& data)
{
    SettingsManager* const settingsManager = SettingsManager::instance();
    if (!settingsManager) {
        return false;
    }
    RTKSettings* const settings = settingsManager->rtkSettings();
    data.useFixedBasePosition = settings->useFixedBasePosition()->rawValue().toBool();
    double accuracyLimit = 0;
    double duration = 0;
    // Checked in fixed-position mode too, so an unusable survey-in setting also refuses a fixed
    // base.
    if (!settingInRange(settings->surveyInAccuracyLimit(), accuracyLimit)
        || !settingInRange(settings->surveyInMinObservationDuration(), duration)) {
        return false;
    }
    data.surveyInAccuracyLimit = accuracyLimit;
    // Drops the fraction: 180.9 becomes 180 s.
    data.surveyInMinObservationDuration = int32_t(duration);
    // The fixed position is not checked in survey-in mode; its fields keep their zero defaults.
    if (!data.useFixedBasePosition) {
        return true;
    }
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double accuracy = 0;
    if (!settingInRange(settings->fixedBasePositionLatitude(), latitude)
        || !settingInRange(settings->fixedBasePositionLongitude(), longitude)
        || !settingInRange(settings->fixedBasePositionAltitude(), altitude)
        || !settingInRange(settings->fixedBasePositionAccuracy(), accuracy)) {
        return false;
    }
    // settingInRange skips a minimum the fact does not have, so a negative accuracy can get this
    // far.
    if (accuracy < 0) {
        qCWarning(GPSRtkLog) << "RTK setting fixedBasePositionAccuracy is negative:" << accuracy;
        return false;
    }
    data.fixedBasePositionLatitude = latitude;
    data.fixedBasePositionLongitude = longitude;
    data.fixedBasePositionAltitude = float(altitude);
    data.fixedBasePositionAccuracy = float(accuracy);
    return true;
}

void GPSRtk::startReceiver(const QString& device, QStringView typeText)
{
    const int type = receiverType(typeText);
    // Stopping and clearing come before the settings are read, so a refused start leaves no
    // receiver running and no old survey-in on show.
    stopReceiver();
    _factGroup->resetSurveyIn();
    GPSProvider::RTKData rtkData;
    if (!_readSettings(rtkData)) {
        qCWarning(GPSRtkLog) << "RTK base station not started on" << device;
        return;
    }
    qCDebug(GPSRtkLog) << "Starting receiver" << typeText << "type" << type << "on" << device;
    // A fresh flag for each provider: one still winding down keeps its own, set.
    _requestStop = std::make_shared<std::atomic_bool>(false);
    _provider = new GPSProvider(device, type, rtkData, _requestStop, this);
    _provider->setTiming(_providerTiming);
    // New for each start, so sequence numbers and the count of dropped messages begin again at
    // zero.
    _forwarder = new RTCMMavlink(this);

    // The forwarder is the context object, so the lambda runs on its thread and the connection
    // ends with it.
    connect(_provider, &GPSProvider::RTCMDataUpdate, _forwarder,
        [forwarder = _forwarder](const QByteArray& message) { forwarder->RTCMDataUpdate(message); });
    connect(_provider, &GPSProvider::satelliteInfoUpdate, this, &GPSRtk::_satelliteInfoUpdate);
    connect(_provider, &GPSProvider::sensorGpsUpdate, this, &GPSRtk::_sensorGpsUpdate);
    connect(_provider, &GPSProvider::surveyInStatus, this, &GPSRtk::_onGPSSurveyInStatus);
    connect(_provider, &GPSProvider::receiverConfigured, this, &GPSRtk::_onGPSConnect);
    connect(_provider, &GPSProvider::receiverLost, this, &GPSRtk::_onGPSDisconnect);
    // Covers a thread that ends by itself, such as after a port error. All connections are made
    // before start(), so no early signal is missed.
    connect(_provider, &QThread::finished, this, &GPSRtk::_onGPSDisconnect);
    _provider->start();
}

// May be called with nothing running; it then only sets connected to false.
void GPSRtk::stopReceiver()
{
    if (_provider) {
        // Has to come before the wait in _disposeOfProvider, or the thread would have no reason to
        // end and the wait would run out.
        _requestStop->exchange(true);
        _disposeOfProvider();
    }
    if (_forwarder) {
        _forwarder->deleteLater();
        _forwarder = nullptr;
    }
    // Called directly, because disposing of the provider has already cut its finished signal from
    // this object.
    _onGPSDisconnect();
}

void GPSRtk::_disposeOfProvider()
{
    // Cleared first, so receiverRunning() is false from here on even if the old thread lingers.
    GPSProvider* const provider = _provider;
    _provider = nullptr;
    // Whatever it still reports belongs to a connection that is over.
    disconnect(provider, nullptr, this, nullptr);
    if (_forwarder) {
        disconnect(provider, nullptr, _forwarder, nullptr);
    }
    // Blocks the calling thread for at most _stopWaitMsecs; on success nothing runs in the
    // provider any more and it can be deleted.
    if (provider->wait(_stopWaitMsecs)) {
        provider->deleteLater();
        return;
    }
    qCWarning(GPSRtkLog) << "Failed to wait for GPS thread exit. Consider increasing the timeout";
    // Never destroyed while its thread runs: it goes once the thread has ended (the stop flag it
    // reads is its own share, so it may outlive us).
    provider->setParent(nullptr);
    connect(provider, &QThread::finished, provider, &QObject::deleteLater);
    // The thread may have ended between the timed-out wait and the connect, and its finished
    // signal would then have been missed. A second deleteLater() does no harm.
    if (provider->isFinished()) {
        provider->deleteLater();
    }
}

bool GPSRtk::receiverRunning() const
{
    return _provider && _provider->isRunning();
}

FactGroup* GPSRtk::gpsRtkFactGroup() const
{
    return _factGroup;
}

void GPSRtk::_satelliteInfoUpdate(const satellite_info_s& msg)
{
    _factGroup->numSatellites()->setRawValue(int(msg.count));
}

void GPSRtk::_sensorGnssRelativeUpdate(const sensor_gnss_relative_s&) { }

void GPSRtk::_sensorGpsUpdate(const sensor_gps_s&) { }

void GPSRtk::_onGPSConnect()
{
    _factGroup->connected()->setRawValue(true);
}

void GPSRtk::_onGPSDisconnect()
{
    _factGroup->connected()->setRawValue(false);
}

void GPSRtk::_onGPSSurveyInStatus(
    float duration, float accuracyMM, double latitude, double longitude, float altitude, bool valid, bool active)
{
    _factGroup->currentDuration()->setRawValue(double(duration));
    // The receiver reports millimetres and the fact holds metres: 1500 becomes 1.5.
    _factGroup->currentAccuracy()->setRawValue(double(accuracyMM) / 1000.0);
    _factGroup->currentLatitude()->setRawValue(latitude);
    _factGroup->currentLongitude()->setRawValue(longitude);
    _factGroup->currentAltitude()->setRawValue(altitude);
    _factGroup->valid()->setRawValue(valid);
    _factGroup->active()->setRawValue(active);
}
