#pragma once

// The three-dimensional bounding box of a set of coordinates: pointNW carries the northern
// latitude, the western longitude and the lowest altitude, pointSE the southern latitude, the
// eastern longitude and the highest altitude. Callers widen it themselves, starting from the empty
// cube (the inverted extremes). No handling of boxes across the 180° meridian.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class KVXGeoBoundingCube : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate pointNW MEMBER pointNW CONSTANT)
    Q_PROPERTY(QGeoCoordinate pointSE MEMBER pointSE CONSTANT)

public:
    explicit KVXGeoBoundingCube(QObject* parent = nullptr);
    KVXGeoBoundingCube(const QGeoCoordinate& northWest, const QGeoCoordinate& southEast, QObject* parent = nullptr);
    // A copy has no parent.
    KVXGeoBoundingCube(const KVXGeoBoundingCube& other);
    const KVXGeoBoundingCube& operator=(const KVXGeoBoundingCube& other);

    bool operator==(const KVXGeoBoundingCube& other) const;
    bool operator!=(const KVXGeoBoundingCube& other) const { return !(*this == other); }

    Q_INVOKABLE void reset();
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE QGeoCoordinate center() const;
    // Metres along the northern bound.
    Q_INVOKABLE double width() const;
    // Metres along the western bound.
    Q_INVOKABLE double height() const;
    // Square kilometres.
    Q_INVOKABLE double area() const;
    // Half the diagonal, in metres.
    Q_INVOKABLE double radius() const;
    // The closed five-point ring of the box at the highest altitude, or, for 0 < clipTo < area(),
    // a square of clipTo square kilometres around the centre; empty when the cube is not valid.
    Q_INVOKABLE QList<QGeoCoordinate> polygon2D(double clipTo = 0.0) const;

    QGeoCoordinate pointNW;
    QGeoCoordinate pointSE;

    static constexpr double MaxAlt = 1000000.0;
    static constexpr double MinAlt = -1000000.0;
    static constexpr double MaxNorth = 90.0;
    static constexpr double MaxSouth = -90.0;
    static constexpr double MaxWest = -180.0;
    static constexpr double MaxEast = 180.0;
};
