#pragma once

// The ground station's own position and heading. One source feeds it at a time: at start-up the
// core plugin's source or else the system's default positioning source, later the NMEA source the
// link manager opens. Every update is filtered by its reported accuracies before it moves the
// station (horizontal at most 100 m, vertical at most 10 m, direction at most 30 degrees) and is
// passed on whole to Remote ID and follow-me.
//
// Threading: GUI thread only. instance() may be called from any thread; creation and destruction
// are serialised by a mutex of its own.

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>

class KVXCorePlugin;
class QGeoPositionInfoSource;
class QIODevice;

class KVXPositionManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate gcsPosition READ gcsPosition NOTIFY gcsPositionChanged)
    Q_PROPERTY(qreal gcsHeading READ gcsHeading NOTIFY gcsHeadingChanged)
    Q_PROPERTY(qreal gcsPositionHorizontalAccuracy READ gcsPositionHorizontalAccuracy NOTIFY
            gcsPositionHorizontalAccuracyChanged)

public:
    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process has begun to exit.
    static KVXPositionManager* instance();

    // Normally reached through instance(); a test builds its own.
    explicit KVXPositionManager(QObject* parent = nullptr);
    ~KVXPositionManager() override;

    // "Korvane.KVXPositionManager" 1.0, uncreatable.
    static void registerQmlTypes();

    // Once, from the boot: asks for the location permission and starts the default source (the
    // core plugin's, else the system's).
    void startUp();
    void startUp(KVXCorePlugin& plugin);

    // An open device carrying NMEA sentences; replaces any earlier NMEA source and makes the new
    // one current. The caller keeps the device and must keep it until the next call.
    void useNmeaDevice(QIODevice* device);

    QGeoCoordinate gcsPosition() const { return _gcsPosition; }
    qreal gcsHeading() const { return _gcsHeading; }
    qreal gcsPositionHorizontalAccuracy() const { return _gcsPositionHorizontalAccuracy; }
    // The last update received, accepted or not.
    QGeoPositionInfo physicalPosition() const { return _geoPositionInfo; }
    // The current source's minimum update interval in milliseconds.
    int updateInterval() const { return _updateInterval; }
    QGeoPositionInfoSource* currentSource() const { return _currentSource; }

    static constexpr double maxHorizontalAccuracyMeters = 100.0;
    static constexpr double maxVerticalAccuracyMeters = 10.0;
    static constexpr double maxDirectionAccuracyDegrees = 30.0;
    // Turns the sentences' dilution of precision into an accuracy in metres.
    static constexpr double nmeaUserEquivalentRangeError = 5.1;

signals:
    void gcsPositionChanged(const QGeoCoordinate& gcsPosition);
    void gcsHeadingChanged(qreal gcsHeading);
    void gcsPositionHorizontalAccuracyChanged(qreal gcsPositionHorizontalAccuracy);
    void positionInfoUpdated(const QGeoPositionInfo& update);

private slots:
    void _positionUpdated(const QGeoPositionInfo& update);

private:
    void _startWithPermission(KVXCorePlugin* plugin);
    void _setPositionSource(QGeoPositionInfoSource* source);
    void _takeHeading(const QGeoPositionInfo& update);

    bool _usingPluginSource = false;
    int _updateInterval = 0;
    QGeoPositionInfo _geoPositionInfo;
    QGeoCoordinate _gcsPosition;
    qreal _gcsHeading;
    qreal _gcsPositionHorizontalAccuracy;
    qreal _gcsPositionVerticalAccuracy;
    qreal _gcsPositionDirectionAccuracy;
    // Children; the current one is one of the other two, or null.
    QGeoPositionInfoSource* _currentSource = nullptr;
    QGeoPositionInfoSource* _defaultSource = nullptr;
    QGeoPositionInfoSource* _nmeaSource = nullptr;
};
