/*
 * Keeps the list of traffic targets. vehicleInfoFromMavlink turns a vehicle's message into the
 * same kind of record the server link delivers, and adsbVehicleUpdate applies a record to a known
 * target or makes a new one. Each target is held both in _adsbVehicleMap, for lookup by address,
 * and in _adsbVehicles, the list model, and the two must be changed together. A timer removes
 * targets without recent records, and the enable setting opens and closes the link.
 */
#include "ADSBVehicleManager.h"

#include "ADSBTCPLink.h"
#include "ADSBVehicle.h"
#include "ADSBVehicleManagerSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "msgs/adsb_vehicle.h"

#include <cstring>

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(ADSBVehicleManagerLog, "kvx.adsb.adsbvehiclemanager")

ADSBVehicleManager::ADSBVehicleManager()
    : ADSBVehicleManager(
        SettingsManager::instance() ? SettingsManager::instance()->adsbVehicleManagerSettings() : nullptr)
{
}

ADSBVehicleManager::ADSBVehicleManager(ADSBVehicleManagerSettings* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _adsbVehicles(new QmlObjectListModel(this))
{
    // Keeps the QML engine from deleting this object, which may have no parent, when it is handed
    // to QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    qRegisterMetaType<ADSB::VehicleInfo_t>("ADSB::VehicleInfo_t");
    // Running from the start: targets from the vehicles expire too, not only those of the server.
    _staleTimer.setInterval(staleCheckMsecs);
    connect(&_staleTimer, &QTimer::timeout, this, &ADSBVehicleManager::_cleanupStaleVehicles);
    _staleTimer.start();
    if (!_settings) {
        return;
    }
    connect(_settings->adsbServerConnectEnabled(), &Fact::rawValueChanged, this,
        [this](const QVariant& value) { _connectEnabledChanged(value.toBool()); });
    // The signal reports only changes, so a setting already on at startup has to be acted on here.
    if (_settings->adsbServerConnectEnabled()->rawValue().toBool()) {
        _startServerLink();
    }
}

ADSBVehicleManager::~ADSBVehicleManager() = default;

ADSBVehicleManager* ADSBVehicleManager::instance()
{
    return KVXProcessWide<ADSBVehicleManager>::instance();
}

std::optional<ADSB::VehicleInfo_t> ADSBVehicleManager::vehicleInfoFromMavlink(const mavlink_message_t& message)
{
    constexpr uint16_t validCoords = 1; // ADSB_FLAGS_VALID_COORDS
    constexpr uint16_t validAltitude = 2; // ADSB_FLAGS_VALID_ALTITUDE
    constexpr uint16_t validHeading = 4; // ADSB_FLAGS_VALID_HEADING
    constexpr uint8_t maxReportAgeSecs = 15;
    mavlink_adsb_vehicle_t report {};
    mavlink_decode_adsb_vehicle(&message, &report);
    if (!(report.flags & validCoords) || report.tslc > maxReportAgeSecs) {
        return std::nullopt;
    }
    ADSB::VehicleInfo_t vehicleInfo;
    vehicleInfo.icaoAddress = report.ICAO_address;
    // Degrees come as integers times 1e7: 473977420 is 47.397742. Altitude below is in millimetres
    // and heading in hundredths of a degree, so 9000 is 90.
    vehicleInfo.coordinate = QGeoCoordinate(report.lat / 1e7, report.lon / 1e7);
    vehicleInfo.validFields = ADSB::LocationAvailable | ADSB::CallsignAvailable;
    // A callsign that fills the whole array has no terminator, so the length is bounded by the
    // array.
    vehicleInfo.callsign
        = QString::fromLatin1(report.callsign, qsizetype(strnlen(report.callsign, sizeof(report.callsign))));
    if (report.flags & validAltitude) {
        vehicleInfo.altitude = report.altitude / 1000.0;
        vehicleInfo.validFields |= ADSB::AltitudeAvailable;
    }
    if (report.flags & validHeading) {
        vehicleInfo.heading = report.heading / 100.0;
        vehicleInfo.validFields |= ADSB::HeadingAvailable;
    }
    return vehicleInfo;
}

void ADSBVehicleManager::setStaleTiming(int checkMsecs, int staleMsecs)
{
    _staleTimer.setInterval(checkMsecs);
    _staleTimeoutMsecs = staleMsecs;
}

void ADSBVehicleManager::_connectEnabledChanged(bool enabled)
{
    if (enabled) {
        _startServerLink();
    } else {
        _stopServerLink();
    }
}

void ADSBVehicleManager::_startServerLink()
{
    if (_tcpLink) {
        return;
    }
    const QString host = _settings->adsbServerHostAddress()->rawValue().toString();
    bool portOk = false;
    const uint port = _settings->adsbServerPort()->rawValue().toString().toUInt(&portOk);
    // Text that is no number, or one above 65535 such as 70000, becomes port 0 instead of being
    // cut to 16 bits, which would give 4464.
    _tcpLink = new ADSBTCPLink(host, quint16(portOk && port <= 65535 ? port : 0), this);
    connect(_tcpLink, &ADSBTCPLink::adsbVehicleUpdate, this, &ADSBVehicleManager::adsbVehicleUpdate);
    connect(_tcpLink, &ADSBTCPLink::errorOccurred, this, &ADSBVehicleManager::_linkError);
    _staleTimer.start();
}

void ADSBVehicleManager::_stopServerLink()
{
    if (_tcpLink) {
        // Deleted later, because an error with stopped set can lead here through the setting,
        // while the link is still emitting its signal.
        _tcpLink->deleteLater();
        _tcpLink = nullptr;
    }
    // Empties the list of all targets, those from the vehicles included; the map must follow, or
    // it would hold pointers to deleted targets.
    _adsbVehicles->clearAndDeleteContents();
    _adsbVehicleMap.clear();
}

void ADSBVehicleManager::adsbVehicleUpdate(const ADSB::VehicleInfo_t& vehicleInfo)
{
    if (ADSBVehicle* const known = _adsbVehicleMap.value(vehicleInfo.icaoAddress)) {
        known->applyInfo(vehicleInfo);
        return;
    }
    // A target is never made without a position.
    if (!(vehicleInfo.validFields & ADSB::LocationAvailable)) {
        return;
    }
    auto* const target = new ADSBVehicle(vehicleInfo, this);
    _adsbVehicleMap.insert(vehicleInfo.icaoAddress, target);
    _adsbVehicles->append(target);
}

void ADSBVehicleManager::_cleanupStaleVehicles()
{
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (int i = _adsbVehicles->count() - 1; i >= 0; i--) {
        auto* const target = qobject_cast<ADSBVehicle*>(_adsbVehicles->get(i));
        if (target && target->sinceLastUpdate() > _staleTimeoutMsecs) {
            qCDebug(ADSBVehicleManagerLog) << "stale target removed" << Qt::hex << target->icaoAddress();
            _adsbVehicles->removeAt(i);
            _adsbVehicleMap.remove(target->icaoAddress());
            target->deleteLater();
        }
    }
}

void ADSBVehicleManager::_linkError(const QString& errorMsg, bool stopped)
{
    QString message = tr("ADSB Server Error: %1").arg(errorMsg);
    if (stopped) {
        message.append(QStringLiteral("\n")).append(tr("ADSB has been disabled"));
        // Switching the setting off leads to _connectEnabledChanged, which closes the link and
        // clears the targets.
        _settings->adsbServerConnectEnabled()->setRawValue(false);
    }
    KVXAppServices::showAppMessage(message);
}
