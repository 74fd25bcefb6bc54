#pragma once

// The ground of the 3D scene: a flat grid over a latitude and longitude rectangle in the local
// east-north plane, one cell per map tile, with Web-Mercator texture coordinates so that the
// stitched tile texture lies on it undistorted.
//
// Threading: GUI thread.

#include <QtGui/QVector2D>
#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick3D/QQuick3DGeometry>

#include <vector>

class Viewer3DTerrainGeometry : public QQuick3DGeometry
{
    Q_OBJECT

    Q_PROPERTY(int sectorCount READ sectorCount WRITE setSectorCount NOTIFY sectorCountChanged)
    Q_PROPERTY(int stackCount READ stackCount WRITE setStackCount NOTIFY stackCountChanged)
    Q_PROPERTY(int radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QGeoCoordinate roiMin READ roiMin WRITE setRoiMin NOTIFY roiMinChanged)
    Q_PROPERTY(QGeoCoordinate roiMax READ roiMax WRITE setRoiMax NOTIFY roiMaxChanged)
    Q_PROPERTY(QGeoCoordinate refCoordinate READ refCoordinate WRITE setRefCoordinate NOTIFY refCoordinateChanged)

public:
    explicit Viewer3DTerrainGeometry(QQuick3DObject* parent = nullptr);

    int sectorCount() const { return _sectorCount; }
    int stackCount() const { return _stackCount; }
    int radius() const { return _radius; }
    QGeoCoordinate roiMin() const { return _roiMin; }
    QGeoCoordinate roiMax() const { return _roiMax; }
    QGeoCoordinate refCoordinate() const { return _refCoordinate; }
    void setSectorCount(int count);
    void setStackCount(int count);
    void setRadius(int radius);
    void setRoiMin(const QGeoCoordinate& coordinate);
    void setRoiMax(const QGeoCoordinate& coordinate);
    void setRefCoordinate(const QGeoCoordinate& coordinate);

    // The last mesh, three entries per triangle.
    const std::vector<QVector3D>& positions() const { return _positions; }
    const std::vector<QVector2D>& texCoords() const { return _texCoords; }
    const QByteArray& vertexBytes() const { return _vertexBytes; }

    Q_INVOKABLE void updateEarthData();

public slots:
    void clearTerrain();

signals:
    void sectorCountChanged();
    void stackCountChanged();
    void radiusChanged();
    void roiMinChanged();
    void roiMaxChanged();
    void refCoordinateChanged();

private:
    bool _buildGrid();
    void _clearGeometry();

    int _sectorCount = 0;
    int _stackCount = 0;
    int _radius = 6378137;
    QGeoCoordinate _roiMin;
    QGeoCoordinate _roiMax;
    QGeoCoordinate _refCoordinate;
    std::vector<QVector3D> _positions;
    std::vector<QVector3D> _normals;
    std::vector<QVector2D> _texCoords;
    QByteArray _vertexBytes;
};
