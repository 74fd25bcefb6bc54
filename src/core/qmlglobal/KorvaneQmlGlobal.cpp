/*
 * Gives QML one object for reaching the managers, the map view, version texts, stored settings and
 * logging switches. The managers held as members are looked up in the constructor, while the
 * MAVLink protocol, the firmware plugins and the GNSS manager are fetched on each call and, if
 * null, answered for with false, 0, null or an empty list. Map position and zoom live in file-wide
 * variables: a setter changes them and signals, the signal starts a timer, and the timer writes
 * them to QSettings, where the next constructor reads them.
 */
#include "KorvaneQmlGlobal.h"

#include "ADSBVehicleManager.h"
#include "Fact.h"
#include "FirmwarePluginManager.h"
#include "FlightMapSettings.h"
#include "GPSManager.h"
#include "GPSRtk.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "KVXMapEngineManager.h"
#include "KVXPalette.h"
#include "KVXPositionManager.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MissionCommandTree.h"
#include "MultiVehicleManager.h"
#include "QmlUnitsConversion.h"
#include "SettingsManager.h"
#include "VideoManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLineF>
#include <QtCore/QSettings>
#include <QtCore/QSysInfo>

#include <cmath>

namespace {

// Shared by every instance of the singleton (one per QML engine) and kept across them.
QGeoCoordinate flightMapPositionValue(0, 0);
double flightMapZoomValue = 2.0;

// Keys inside flightMapPositionGroup, used for both reading and writing. Renaming one loses the
// map view users have stored.
const char* const latitudeKey = "Latitude";
const char* const longitudeKey = "Longitude";
const char* const zoomKey = "FlightMapZoom";

// Compares with a tolerance relative to the larger value, so that rounding in a computed crossing
// point does not make it differ from a line's end.
bool fuzzyEqual(double a, double b)
{
    constexpr double tolerance = 1e-12;
    // Against 0 a relative tolerance shrinks along with the other value and would fail: 0 and
    // 1e-13 would be allowed to differ by only 1e-25. An absolute limit is used here, and the two
    // count as equal.
    if (a == 0.0 || b == 0.0) {
        return std::abs(a - b) <= tolerance;
    }
    // For values near 1000 the allowed difference is 1e-9.
    return std::abs(a - b) <= tolerance * std::max(std::abs(a), std::abs(b));
}

bool fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

} // namespace

// The cached pointers are whatever each instance() returns at this moment, null included;
// elevationProviderName() therefore tests the settings manager before using it.
KorvaneQmlGlobal::KorvaneQmlGlobal(QObject* parent)
    : QObject(parent)
    , _mapEngineManager(KVXMapEngineManager::instance())
    , _adsbVehicleManager(ADSBVehicleManager::instance())
    , _positionManager(KVXPositionManager::instance())
    , _missionCommandTree(MissionCommandTree::instance())
    , _videoManager(VideoManager::instance())
    , _linkManager(LinkManager::instance())
    , _multiVehicleManager(MultiVehicleManager::instance())
    , _settingsManager(SettingsManager::instance())
    , _corePlugin(KVXCorePlugin::instance())
    , _globalPalette(new KVXPalette(this))
    , _unitsConversion(new QmlUnitsConversion(this))
{
    // The ground position manager joins the list (after the ADS-B manager) once it exists, and the
    // GNSS manager's RTK fact group after the palette.
    _flightMapSaveTimer.setSingleShot(true);
    _flightMapSaveTimer.setInterval(flightMapPositionSaveMsecs);
    connect(&_flightMapSaveTimer, &QTimer::timeout, this, &KorvaneQmlGlobal::_saveFlightMapPosition);
    // Both signals feed the same timer, so panning and zooming together cost one write.
    connect(this, &KorvaneQmlGlobal::flightMapPositionChanged, this, &KorvaneQmlGlobal::_startFlightMapSaveTimer);
    connect(this, &KorvaneQmlGlobal::flightMapZoomChanged, this, &KorvaneQmlGlobal::_startFlightMapSaveTimer);

    QSettings settings;
    settings.beginGroup(QLatin1String(flightMapPositionGroup));
    // The present values serve as defaults, so keys that were never stored leave them alone:
    // latitude 0, longitude 0 and zoom 2 on a first run. The variables are set directly, without
    // signals, so loading does not start the save timer.
    flightMapPositionValue.setLatitude(
        settings.value(QLatin1String(latitudeKey), flightMapPositionValue.latitude()).toDouble());
    flightMapPositionValue.setLongitude(
        settings.value(QLatin1String(longitudeKey), flightMapPositionValue.longitude()).toDouble());
    flightMapZoomValue = settings.value(QLatin1String(zoomKey), flightMapZoomValue).toDouble();

    // Passes the protocol's own changes on to QML. This is wired only here, so the protocol has to
    // exist before this object does.
    if (MAVLinkProtocol* protocol = MAVLinkProtocol::instance()) {
        connect(protocol, &MAVLinkProtocol::versionCheckChanged, this, &KorvaneQmlGlobal::isVersionCheckEnabledChanged);
        connect(protocol, &MAVLinkProtocol::systemIdChanged, this, &KorvaneQmlGlobal::mavlinkSystemIDChanged);
    }
}

KorvaneQmlGlobal::~KorvaneQmlGlobal() = default;

QString KorvaneQmlGlobal::appName() const
{
    return QCoreApplication::applicationName();
}

FactGroup* KorvaneQmlGlobal::gpsRtk() const
{
    GPSManager* const manager = GPSManager::instance();
    return manager ? manager->gpsRtk()->gpsRtkFactGroup() : nullptr;
}

QList<int> KorvaneQmlGlobal::_knownFirmwareClasses() const
{
    FirmwarePluginManager* manager = FirmwarePluginManager::instance();
    return manager ? manager->knownFirmwareClasses() : QList<int>();
}

bool KorvaneQmlGlobal::singleFirmwareSupport() const
{
    // Without a manager the list is empty and its count 0, so the answer is false.
    return _knownFirmwareClasses().count() == 1;
}

bool KorvaneQmlGlobal::singleVehicleSupport() const
{
    const QList<int> firmwareClasses = _knownFirmwareClasses();
    FirmwarePluginManager* manager = FirmwarePluginManager::instance();
    // first() needs a non-empty list, which the count test before it ensures. True means one
    // firmware class that in turn has one vehicle class.
    return firmwareClasses.count() == 1 && manager
        && manager->vehicleClassesForFirmwareClass(firmwareClasses.first()).count() == 1;
}

bool KorvaneQmlGlobal::px4ProFirmwareSupported() const
{
    return _knownFirmwareClasses().contains(KVXMAVLink::FirmwareClassPX4);
}

int KorvaneQmlGlobal::apmFirmwareSupported() const
{
    // QML receives the number 1 or 0, so a strict comparison with true fails there.
    return _knownFirmwareClasses().contains(KVXMAVLink::FirmwareClassArduPilot) ? 1 : 0;
}

QGeoCoordinate KorvaneQmlGlobal::flightMapPosition() const
{
    return flightMapPositionValue;
}

void KorvaneQmlGlobal::setFlightMapPosition(const QGeoCoordinate& coordinate)
{
    // The stored value has no altitude and the comparison includes it, so a coordinate that
    // carries an altitude counts as a change even at the same place.
    if (coordinate == flightMapPositionValue) {
        return;
    }
    // The map's centre has no altitude.
    flightMapPositionValue.setLatitude(coordinate.latitude());
    flightMapPositionValue.setLongitude(coordinate.longitude());
    // Carries the caller's coordinate as given, while the getter returns the stored one without
    // altitude.
    emit flightMapPositionChanged(coordinate);
}

double KorvaneQmlGlobal::flightMapZoom() const
{
    return flightMapZoomValue;
}

void KorvaneQmlGlobal::setFlightMapZoom(double zoom)
{
    // A NaN on either side counts as a change.
    if (zoom == flightMapZoomValue) {
        return;
    }
    flightMapZoomValue = zoom;
    emit flightMapZoomChanged(zoom);
}

void KorvaneQmlGlobal::_startFlightMapSaveTimer()
{
    // A running timer is not restarted. During a long pan the first change starts it and the view
    // is saved once per interval; restarting on each change would put off the write until the map
    // came to rest.
    if (!_flightMapSaveTimer.isActive()) {
        _flightMapSaveTimer.start();
    }
}

void KorvaneQmlGlobal::_saveFlightMapPosition()
{
    QSettings settings;
    // Stores the values as they are when the timer fires, so changes made after it was started are
    // included.
    settings.beginGroup(QLatin1String(flightMapPositionGroup));
    settings.setValue(QLatin1String(latitudeKey), flightMapPositionValue.latitude());
    settings.setValue(QLatin1String(longitudeKey), flightMapPositionValue.longitude());
    settings.setValue(QLatin1String(zoomKey), flightMapZoomValue);
}

QString KorvaneQmlGlobal::kvxVersion() const
{
    QString version = QCoreApplication::applicationVersion();
    const QString abi = QSysInfo::buildAbi();
    // The 32 test comes first because an ABI name can hold both numbers:
    // x86_64-little_endian-ilp32 has 32-bit pointers and yields "32 bit", while
    // x86_64-little_endian-lp64 yields "64 bit". With neither number the version stays bare.
    if (abi.contains(QLatin1String("32"))) {
        version += QLatin1Char(' ') + tr("32 bit");
    } else if (abi.contains(QLatin1String("64"))) {
        version += QLatin1Char(' ') + tr("64 bit");
    }
    return version;
}

bool KorvaneQmlGlobal::isVersionCheckEnabled() const
{
    MAVLinkProtocol* protocol = MAVLinkProtocol::instance();
    return protocol && protocol->versionCheckEnabled();
}

void KorvaneQmlGlobal::setIsVersionCheckEnabled(bool enabled)
{
    if (MAVLinkProtocol* protocol = MAVLinkProtocol::instance()) {
        // The protocol signals only a real change; this property always does.
        const QSignalBlocker blocker(this);
        // The constructor forwards the protocol's signal to this object's own. The blocker mutes
        // that forwarded signal, or a real change would reach QML twice.
        protocol->enableVersionCheck(enabled);
    }
    // The blocker's scope has ended, so this one gets through.
    emit isVersionCheckEnabledChanged(enabled);
}

int KorvaneQmlGlobal::mavlinkSystemID() const
{
    MAVLinkProtocol* protocol = MAVLinkProtocol::instance();
    return protocol ? protocol->systemId() : 0;
}

void KorvaneQmlGlobal::setMavlinkSystemID(int id)
{
    if (MAVLinkProtocol* protocol = MAVLinkProtocol::instance()) {
        const QSignalBlocker blocker(this);
        // Same pattern as in setIsVersionCheckEnabled(): the forwarded signal is muted and a
        // single one follows below, whether or not the id differs.
        protocol->setSystemId(id);
    }
    emit mavlinkSystemIDChanged(id);
}

QString KorvaneQmlGlobal::elevationProviderName() const
{
    if (_settingsManager && _settingsManager->flightMapSettings()) {
        return _settingsManager->flightMapSettings()->elevationMapProvider()->rawValue().toString();
    }
    return QString();
}

void KorvaneQmlGlobal::saveGlobalSetting(const QString& key, const QString& value)
{
    QSettings settings;
    // The string and bool functions share this group, so they also share their keys: saving a bool
    // under a key replaces a string saved under it.
    settings.beginGroup(QLatin1String(globalSettingsGroup));
    settings.setValue(key, value);
}

QString KorvaneQmlGlobal::loadGlobalSetting(const QString& key, const QString& defaultValue)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(globalSettingsGroup));
    return settings.value(key, defaultValue).toString();
}

void KorvaneQmlGlobal::saveBoolGlobalSetting(const QString& key, bool value)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(globalSettingsGroup));
    settings.setValue(key, value);
}

bool KorvaneQmlGlobal::loadBoolGlobalSetting(const QString& key, bool defaultValue)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(globalSettingsGroup));
    // A stored text also converts: an empty one, "0" and "false" give false, and any other text
    // gives true.
    return settings.value(key, defaultValue).toBool();
}

void KorvaneQmlGlobal::deleteAllSettingsNextBoot()
{
    KVXAppServices::deleteAllSettingsNextBoot();
}

void KorvaneQmlGlobal::clearDeleteAllSettingsNextBoot()
{
    KVXAppServices::clearDeleteAllSettingsNextBoot();
}

QStringList KorvaneQmlGlobal::loggingCategories() const
{
    return KVXLoggingCategoryRegister::instance()->registeredCategories();
}

void KorvaneQmlGlobal::setCategoryLoggingOn(const QString& category, bool enable)
{
    KVXLoggingCategoryRegister::instance()->setCategoryLoggingOn(category, enable);
}

bool KorvaneQmlGlobal::categoryLoggingOn(const QString& category) const
{
    return KVXLoggingCategoryRegister::instance()->categoryLoggingOn(category);
}

void KorvaneQmlGlobal::updateLoggingFilterRules()
{
    KVXLoggingCategoryRegister::instance()->applyFilterRules(QString());
}

bool KorvaneQmlGlobal::linesIntersect(QPointF xLine1, QPointF yLine1, QPointF xLine2, QPointF yLine2) const
{
    // Despite their names, the arguments are the two end points of each line, not x and y values.
    const QLineF line1(xLine1, yLine1);
    const QLineF line2(xLine2, yLine2);
    QPointF crossing;
    return line1.intersects(line2, &crossing) == QLineF::BoundedIntersection && !fuzzyEqual(crossing, xLine1)
        && !fuzzyEqual(crossing, yLine1);
}

QString KorvaneQmlGlobal::altitudeModeExtraUnits(int altMode) const
{
    switch (altMode) {
    case AltitudeModeNone:
    case AltitudeModeRelative:
        return QString();
    case AltitudeModeAbsolute:
        return tr("(AMSL)");
    case AltitudeModeCalcAboveTerrain:
        return tr("(CalcT)");
    case AltitudeModeTerrainFrame:
        return tr("(TerrF)");
    case AltitudeModeMixed:
        // Mixed names no single altitude reference, so it has no unit text; a caller must resolve
        // the mode of the single item first.
        qWarning() << "Internal Error: KorvaneQmlGlobal::altitudeModeExtraUnits called with altMode == "
                      "AltitudeModeMixed";
        return QString();
    default:
        return QString();
    }
}

QString KorvaneQmlGlobal::altitudeModeShortDescription(int altMode) const
{
    switch (altMode) {
    // Unlike in altitudeModeExtraUnits(), Mixed is a valid input here. AltitudeModeNone has no
    // case and falls to the empty default.
    case AltitudeModeMixed:
        return tr("Mixed Modes");
    case AltitudeModeRelative:
        return tr("Relative To Launch");
    case AltitudeModeAbsolute:
        return tr("AMSL");
    case AltitudeModeCalcAboveTerrain:
        return tr("Calc Above Terrain");
    case AltitudeModeTerrainFrame:
        return tr("Terrain Frame");
    default:
        return QString();
    }
}
