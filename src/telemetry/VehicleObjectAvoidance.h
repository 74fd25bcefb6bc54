#pragma once

// The vehicle's obstacle distances (OBSTACLE_DISTANCE: a ring of 72 sectors) for the fly view's
// overlay, and collision prevention switched through the parameter "CP_DIST".
//
// Threading: GUI thread only.

#include "TelemetryServiceVehicle.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>

class VehicleObjectAvoidance : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool available READ available NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(QList<int> distances READ distances NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(qreal increment READ increment NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int minDistance READ minDistance NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int maxDistance READ maxDistance NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(qreal angleOffset READ angleOffset NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int gridSize READ gridSize NOTIFY objectAvoidanceChanged)

public:
    explicit VehicleObjectAvoidance(TelemetryServiceVehicle& vehicle, QObject* parent = nullptr);

    bool available() const { return !_distances.isEmpty(); }
    bool enabled() const;
    QList<int> distances() const { return _distances; }
    qreal increment() const { return _increment; }
    int minDistance() const { return _minDistance; }
    int maxDistance() const { return _maxDistance; }
    qreal angleOffset() const { return _angleOffset; }
    int gridSize() const { return int(_grid.count()); }

    // An OBSTACLE_DISTANCE of the vehicle (the dispatch hands each one in).
    void update(const mavlink_message_t& message);

    Q_INVOKABLE void start(int minDistance);
    Q_INVOKABLE void stop();
    // (0, 0) and 0 for an index out of range.
    Q_INVOKABLE QPointF grid(int i) const;
    Q_INVOKABLE qreal distance(int i) const;

    static constexpr int noObstacle = 65535; // UINT16_MAX: nothing known in the sector

signals:
    void objectAvoidanceChanged();

private:
    TelemetryServiceVehicle& _vehicle;
    QList<int> _distances;
    qreal _increment = 0;
    int _minDistance = 0;
    int _maxDistance = 0;
    qreal _angleOffset = 0;
    QList<QPointF> _grid;
    QList<qreal> _relativeDistances;
};
