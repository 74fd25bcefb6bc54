/*
 * Feeds the station's position, heading and accuracies from one positioning source at a time.
 * startUp() obtains the permission and installs the default source, useNmeaDevice() installs an
 * NMEA reader, and both end in _setPositionSource(), which detaches a source that is still
 * current, clears its values and starts the new one. From then on each update enters
 * _positionUpdated(), where the parts with good enough accuracies reach the stored values and are
 * signalled. An unknown heading is NaN, an unknown accuracy infinite.
 */
#include "KVXPositionManager.h"

#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXPermissions.h"
#include "KVXProcessWide.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>
#include <QtCore/QMetaEnum>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtQml/QQmlEngine>

#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(SimulatedPositionLog, "kvx.positionmanager.simulatedposition")

KVX_LOGGING_CATEGORY(KVXPositionManagerLog, "kvx.positionmanager.positionmanager")

namespace {

// Above any limit, so an accuracy not yet reported reads as useless; 0 would read as perfect.
constexpr qreal infinity = std::numeric_limits<qreal>::infinity();
constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();

} // namespace

KVXPositionManager* KVXPositionManager::instance()
{
    return KVXProcessWide<KVXPositionManager>::instance();
}

KVXPositionManager::KVXPositionManager(QObject* parent)
    : QObject(parent)
    , _gcsHeading(notANumber)
    , _gcsPositionHorizontalAccuracy(infinity)
    , _gcsPositionVerticalAccuracy(infinity)
    , _gcsPositionDirectionAccuracy(infinity)
{
    // Keeps the QML engine from ever garbage-collecting the manager, whose lifetime is decided in
    // C++.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

KVXPositionManager::~KVXPositionManager() = default;

void KVXPositionManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<KVXPositionManager>(
        "Korvane.KVXPositionManager", 1, 0, "KVXPositionManager", QStringLiteral("Reference only"));
}

void KVXPositionManager::startUp()
{
    startUp(*KVXCorePlugin::instance());
}

void KVXPositionManager::startUp(KVXCorePlugin& plugin)
{
    // Runs at once if the permission is already decided, else when the answer arrives. It holds
    // only a pointer to the plugin, so the plugin must still exist at that later time.
    const auto handle = [this, pluginPointer = &plugin](KVXPermissions::Status status) {
        if (status == KVXPermissions::Status::Granted) {
            _startWithPermission(pluginPointer);
        } else {
            qCWarning(KVXPositionManagerLog) << "Location Permission Denied";
        }
    };
    const KVXPermissions::Status status = KVXPermissions::checkPermission(KVXPermissions::Permission::Location);
    if (status == KVXPermissions::Status::Undetermined) {
        KVXPermissions::requestPermission(KVXPermissions::Permission::Location, this, handle);
    } else {
        handle(status);
    }
}

void KVXPositionManager::_startWithPermission(KVXCorePlugin* plugin)
{
    _defaultSource = plugin->makePositionSource(this);
    if (_defaultSource) {
        // Must be set before _setPositionSource(), which can only keep or clear the flag.
        _usingPluginSource = true;
    } else {
        _defaultSource = QGeoPositionInfoSource::createDefaultSource(this);
        if (!_defaultSource) {
            qCWarning(KVXPositionManagerLog) << "No default source available";
            return;
        }
    }
    _setPositionSource(_defaultSource);
}

void KVXPositionManager::useNmeaDevice(QIODevice* device)
{
    if (_nmeaSource) {
        _nmeaSource->stopUpdates();
        if (_currentSource == _nmeaSource) {
            // Cleared before the delete; otherwise _setPositionSource() below would call
            // stopUpdates() on a freed object.
            _currentSource = nullptr;
        }
        delete _nmeaSource;
        _nmeaSource = nullptr;
    }
    auto* const nmeaSource = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, this);
    nmeaSource->setDevice(device);
    // Without this value the NMEA source reports no accuracies, and _positionUpdated() takes no
    // position that lacks one.
    nmeaSource->setUserEquivalentRangeError(nmeaUserEquivalentRangeError);
    _nmeaSource = nmeaSource;
    // The device's owner may go first at shutdown: its source must not outlive it.
    connect(device, &QObject::destroyed, nmeaSource, [this, nmeaSource] {
        // The source is the context object of this connection, so deleting it in a later call also
        // removes the handler for the old device.
        if (_nmeaSource != nmeaSource) {
            return;
        }
        if (_currentSource == nmeaSource) {
            _currentSource = nullptr;
        }
        _nmeaSource = nullptr;
        // Deferred, because the source is the context of the handler that is running now.
        nmeaSource->deleteLater();
    });
    _setPositionSource(_nmeaSource);
}

void KVXPositionManager::_setPositionSource(QGeoPositionInfoSource* source)
{
    if (_currentSource) {
        _currentSource->stopUpdates();
        // A replaced default source stays alive as a child, so its connections are cut to keep
        // late updates out.
        QObject::disconnect(_currentSource, nullptr, this, nullptr);

        // Values of the old source must not pass for those of the new one, so listeners are told
        // of the reset before the new source starts.
        _geoPositionInfo = QGeoPositionInfo();
        emit positionInfoUpdated(_geoPositionInfo);
        if (_gcsPosition.isValid()) {
            _gcsPosition = QGeoCoordinate();
            emit gcsPositionChanged(_gcsPosition);
        }
        _gcsHeading = notANumber;
        emit gcsHeadingChanged(_gcsHeading);
        _gcsPositionHorizontalAccuracy = infinity;
        emit gcsPositionHorizontalAccuracyChanged(_gcsPositionHorizontalAccuracy);
    }
    // The plugin's source, once replaced, is no longer the one whose updates carry the heading.
    _usingPluginSource = _usingPluginSource && source == _defaultSource;
    _currentSource = source;
    if (!source) {
        return;
    }
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    // The shortest interval the source allows, so updates come as fast as it can deliver them.
    _updateInterval = source->minimumUpdateInterval();
    source->setUpdateInterval(_updateInterval);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &KVXPositionManager::_positionUpdated);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [](QGeoPositionInfoSource::Error error) {
        qCWarning(KVXPositionManagerLog) << "Position source error:"
                                         << QMetaEnum::fromType<QGeoPositionInfoSource::Error>().valueToKey(error);
    });
    source->startUpdates();
}

void KVXPositionManager::_positionUpdated(const QGeoPositionInfo& update)
{
    _geoPositionInfo = update;
    // Changes are gathered in a copy, so one update gives at most one gcsPositionChanged. With a
    // horizontal accuracy of 150 m and a vertical one of 5 m, the old latitude and longitude stay
    // and only the altitude is taken.
    QGeoCoordinate newPosition = _gcsPosition;
    const QGeoCoordinate coordinate = update.coordinate();

    // Latitude and longitude 0 are places like any other: only an invalid coordinate is ignored.
    if (update.hasAttribute(QGeoPositionInfo::HorizontalAccuracy) && coordinate.isValid()) {
        // Stored and signalled even when it is over the limit, so a listener can see that the fix
        // is poor while the position stands still.
        _gcsPositionHorizontalAccuracy = update.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (_gcsPositionHorizontalAccuracy <= maxHorizontalAccuracyMeters) {
            newPosition.setLatitude(coordinate.latitude());
            newPosition.setLongitude(coordinate.longitude());
        }
        emit gcsPositionHorizontalAccuracyChanged(_gcsPositionHorizontalAccuracy);
    }
    if (update.hasAttribute(QGeoPositionInfo::VerticalAccuracy)) {
        _gcsPositionVerticalAccuracy = update.attribute(QGeoPositionInfo::VerticalAccuracy);
        if (_gcsPositionVerticalAccuracy <= maxVerticalAccuracyMeters) {
            newPosition.setAltitude(coordinate.altitude());
        }
    }
    if (newPosition != _gcsPosition) {
        _gcsPosition = newPosition;
        emit gcsPositionChanged(_gcsPosition);
    }

    // A reported direction accuracy of 20 degrees lets the heading through, while 45 leaves the
    // old one in place. When none is reported, only the plugin's source may still set the heading.
    if (update.hasAttribute(QGeoPositionInfo::DirectionAccuracy)) {
        _gcsPositionDirectionAccuracy = update.attribute(QGeoPositionInfo::DirectionAccuracy);
        if (_gcsPositionDirectionAccuracy <= maxDirectionAccuracyDegrees) {
            _takeHeading(update);
        }
    } else if (_usingPluginSource) {
        _takeHeading(update);
    }

    // Sent last, so a listener that reads the getters finds them already brought up to date.
    emit positionInfoUpdated(update);
}

void KVXPositionManager::_takeHeading(const QGeoPositionInfo& update)
{
    // An update without a direction turns the heading to unknown; the old one is not kept.
    const qreal heading
        = update.hasAttribute(QGeoPositionInfo::Direction) ? update.attribute(QGeoPositionInfo::Direction) : notANumber;
    // NaN equals nothing, not even itself, so an unknown heading is signalled on each call,
    // whereas a repeated 90 is signalled once.
    if (heading != _gcsHeading || std::isnan(heading) || std::isnan(_gcsHeading)) {
        _gcsHeading = heading;
        emit gcsHeadingChanged(_gcsHeading);
    }
}
