#pragma once

// Follow-me: streams the ground station's own position (and its heading, velocity and accuracies
// where the position source gives them) to the vehicles, so that a vehicle in its follow flight
// mode can follow the operator. The follow-target setting decides: never, always (every vehicle),
// or only to the vehicles in their follow flight mode. The report goes out through each vehicle's
// firmware plugin, at most every 250 ms (faster when the source updates faster).
//
// A sample is sent only while it is fresh: one older than three source intervals (at least a
// second) is a frozen source, and repeating it would have the vehicle follow a position the
// operator has left.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>

class Fact;
class FollowMeVehicleSource;
class KVXPositionManager;
class Vehicle;

class FollowMe : public QObject
{
    Q_OBJECT

public:
    enum FollowMode : uint32_t {
        Never = 0,
        Always = 1,
        FollowModeOnly = 2,
    };
    Q_ENUM(FollowMode)

    // Zeroed for each report.
    struct GCSMotionReport {
        // Bits of the estimation capabilities handed beside the record.
        enum EstimationCapabilities : uint8_t {
            Position = 1,
            Velocity = 2,
            Heading = 16,
        };

        int32_t latitudeE7 = 0; // degrees * 1e7, truncated toward zero
        int32_t longitudeE7 = 0;
        double altitudeAmsl = 0; // metres, NaN when the source has none
        double headingDeg = 0; // direction of travel, 0 when unknown
        double velocityX = 0; // m/s north
        double velocityY = 0; // m/s east
        double velocityZ = 0; // m/s down (the source's vertical speed is up)
        double positionStdDev[3] = { 0, 0, 0 }; // metres: horizontal, horizontal, vertical
    };

    // The process-wide one: the position manager and the follow-target setting of the process,
    // the vehicles through setVehicleSource.
    FollowMe();
    // A follow-me of its own (tests): none of the three is owned, all must outlive it.
    FollowMe(KVXPositionManager& positions, Fact& followTarget, FollowMeVehicleSource& vehicles);
    ~FollowMe() override;

    static FollowMe* instance();

    // Before startUp; not owned.
    void setVehicleSource(FollowMeVehicleSource* vehicles);
    // Once, after the position manager exists; a second call does nothing.
    void startUp();

    FollowMode mode() const { return FollowMode(_mode); }
    bool reportTimerActive() const { return _reportTimer.isActive(); }
    int reportInterval() const { return _reportTimer.interval(); }

    // Milliseconds on a monotonic clock; tests move it by hand.
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

    static constexpr int maxReportIntervalMsecs = 250;
    static constexpr int staleSourceIntervals = 3;
    static constexpr int minStaleMsecs = 1000;

private slots:
    void _sendGCSMotionReport();
    void _settingsChanged(const QVariant& value);
    void _vehicleAdded();
    void _vehicleRemoved();
    void _enableIfVehicleInFollow();

private:
    void _startReportTimer();
    void _watchPositions();
    void _connectVehicles(bool connected);
    bool _anyVehicleInFollow() const;
    bool _sampleIsFresh() const;
    // False when the position is not valid.
    bool _buildReport(GCSMotionReport& report, uint8_t& capabilities) const;

    QTimer _reportTimer;
    uint32_t _mode = Never;
    bool _started = false;
    bool _positionsWatched = false;
    QPointer<KVXPositionManager> _positions;
    QPointer<Fact> _followTarget;
    QPointer<FollowMeVehicleSource> _vehicles;
    QList<QMetaObject::Connection> _vehicleConnections;
    std::function<qint64()> _clock;
    QElapsedTimer _monotonic;
    qint64 _lastSampleMsecs = -1; // on _clock, when the position manager last passed a sample on
};
