#pragma once

// One straight leg of the planned path between two positions with their altitudes above mean sea
// level. It fetches the terrain under the leg (200 ms after the last move; at once when built)
// and flags a collision when the straight climb or descent between the two altitudes passes below
// a terrain sample. Takeoff legs ignore their first 10 m, landing legs their last 10 m, and legs
// flown above the terrain never collide.
//
// Threading: GUI thread only.

#include "TerrainPathQuery.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class FlightPathSegment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate1 READ coordinate1 WRITE setCoordinate1 NOTIFY coordinate1Changed)
    Q_PROPERTY(QGeoCoordinate coordinate2 READ coordinate2 WRITE setCoordinate2 NOTIFY coordinate2Changed)
    Q_PROPERTY(double coord1AMSLAlt READ coord1AMSLAlt WRITE setCoord1AMSLAlt NOTIFY coord1AMSLAltChanged)
    Q_PROPERTY(double coord2AMSLAlt READ coord2AMSLAlt WRITE setCoord2AMSLAlt NOTIFY coord2AMSLAltChanged)
    Q_PROPERTY(bool specialVisual READ specialVisual WRITE setSpecialVisual NOTIFY specialVisualChanged)
    Q_PROPERTY(QVariantList amslTerrainHeights READ amslTerrainHeights NOTIFY amslTerrainHeightsChanged)
    Q_PROPERTY(double distanceBetween READ distanceBetween NOTIFY distanceBetweenChanged)
    Q_PROPERTY(double finalDistanceBetween READ finalDistanceBetween NOTIFY finalDistanceBetweenChanged)
    Q_PROPERTY(double totalDistance READ totalDistance NOTIFY totalDistanceChanged)
    Q_PROPERTY(bool terrainCollision READ terrainCollision NOTIFY terrainCollisionChanged)
    Q_PROPERTY(SegmentType segmentType READ segmentType CONSTANT)

public:
    enum SegmentType {
        SegmentTypeTakeoff = 0,
        SegmentTypeGeneric = 1,
        SegmentTypeLand = 2,
        SegmentTypeTerrainFrame = 3, // flown at a height above the terrain
    };
    Q_ENUM(SegmentType)

    static constexpr int terrainQueryDelayMs = 200;
    // Takeoff and landing legs may start or end on the ground.
    static constexpr double groundClearanceDistance = 10.0;

    FlightPathSegment(SegmentType segmentType, const QGeoCoordinate& coord1, double coord1AMSLAlt,
        const QGeoCoordinate& coord2, double coord2AMSLAlt, bool queryTerrainData, QObject* parent);
    ~FlightPathSegment() override;

    QGeoCoordinate coordinate1() const { return _coord1; }
    QGeoCoordinate coordinate2() const { return _coord2; }
    double coord1AMSLAlt() const { return _coord1AMSLAlt; }
    double coord2AMSLAlt() const { return _coord2AMSLAlt; }
    bool specialVisual() const { return _specialVisual; }
    QVariantList amslTerrainHeights() const { return _amslTerrainHeights; }
    double distanceBetween() const { return _distanceBetween; }
    double finalDistanceBetween() const { return _finalDistanceBetween; }
    double totalDistance() const { return _totalDistance; }
    bool terrainCollision() const { return _terrainCollision; }
    SegmentType segmentType() const { return _segmentType; }

    void setSpecialVisual(bool specialVisual);

public slots:
    void setCoordinate1(const QGeoCoordinate& coordinate);
    void setCoordinate2(const QGeoCoordinate& coordinate);
    void setCoord1AMSLAlt(double alt);
    void setCoord2AMSLAlt(double alt);

signals:
    void coordinate1Changed(const QGeoCoordinate& coordinate);
    void coordinate2Changed(const QGeoCoordinate& coordinate);
    void coord1AMSLAltChanged();
    void coord2AMSLAltChanged();
    void specialVisualChanged(bool specialVisual);
    void amslTerrainHeightsChanged();
    void distanceBetweenChanged(double distanceBetween);
    void finalDistanceBetweenChanged(double finalDistanceBetween);
    void totalDistanceChanged(double totalDistance);
    void terrainCollisionChanged(bool terrainCollision);

private slots:
    void _sendTerrainPathQuery();
    void _terrainDataReceived(bool success, const TerrainPathQuery::PathHeightInfo_t& pathHeightInfo);
    void _updateTotalDistance();
    void _updateTerrainCollision();

private:
    void _coordinateMoved();
    void _forgetTerrainQuery();
    bool _collides() const;

    QGeoCoordinate _coord1;
    QGeoCoordinate _coord2;
    double _coord1AMSLAlt;
    double _coord2AMSLAlt;
    const bool _queryTerrainData;
    bool _terrainCollision = false;
    bool _specialVisual = false;
    QTimer _delayedTerrainPathQueryTimer;
    QPointer<TerrainPathQuery> _currentTerrainPathQuery; // deletes itself after answering
    QVariantList _amslTerrainHeights;
    double _distanceBetween = 0;
    double _finalDistanceBetween = 0;
    double _totalDistance = 0;
    const SegmentType _segmentType;
};
