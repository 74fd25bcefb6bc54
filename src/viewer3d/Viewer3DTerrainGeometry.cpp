/*
 * Builds the ground mesh in two steps: _buildGrid computes positions, normals and texture
 * coordinates into three parallel vectors, and updateEarthData interleaves them into the vertex
 * buffer. The setters only store a value and announce it; a new reference coordinate is the one
 * input that starts a rebuild. The corners and the cell counts must therefore be set before the
 * reference coordinate, or updateEarthData called afterwards. A new map file path empties the
 * mesh.
 */
#include "Viewer3DTerrainGeometry.h"

#include "Fact.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"
#include "Viewer3DUtils.h"

#include <cmath>

namespace {

// Where the square Web Mercator map ends: v reaches 0 here in the north and 1 in the south. Nearer
// the poles the logarithm in mercatorV grows without bound.
constexpr double mercatorLatitudeLimit = 85.05112878;

struct GridPoint {
    QVector3D position;
    QVector2D uv;
};

float mercatorV(float latitude, float top)
{
    if (std::abs(latitude) < mercatorLatitudeLimit) {
        // v falls northwards. Latitude 0 gives s = 0 and log(1) = 0, so v = 0.5; latitude 45 gives
        // s = 0.707 and v = 0.36.
        const float s = std::sin(latitude * 0.017453292f);
        const float pi = std::acos(-1.0f);
        return 0.5f - std::log((1.0f + s) / (1.0f - s)) / (4.0f * pi);
    }
    return (top - latitude) / 180.0f;
}

// The unit normal of a triangle, pointing to the side from which a, b, c run counter-clockwise.
// Corners on one line or in one point have no direction and give the zero vector instead of a
// division by zero.
QVector3D normalOf(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    const QVector3D normal = QVector3D::crossProduct(b - a, c - a);
    const float length = normal.length();
    return length > 0.000001f ? normal / length : QVector3D();
}

} // namespace

Viewer3DTerrainGeometry::Viewer3DTerrainGeometry(QQuick3DObject* parent)
    : QQuick3DGeometry(parent)
{
    _clearGeometry();
    connect(SettingsManager::instance()->viewer3DSettings()->osmFilePath(), &Fact::rawValueChanged, this,
        &Viewer3DTerrainGeometry::clearTerrain);
    connect(this, &Viewer3DTerrainGeometry::refCoordinateChanged, this, &Viewer3DTerrainGeometry::updateEarthData);
}

void Viewer3DTerrainGeometry::setSectorCount(int count)
{
    if (count != _sectorCount) {
        _sectorCount = count;
        emit sectorCountChanged();
    }
}

void Viewer3DTerrainGeometry::setStackCount(int count)
{
    if (count != _stackCount) {
        _stackCount = count;
        emit stackCountChanged();
    }
}

void Viewer3DTerrainGeometry::setRadius(int radius)
{
    if (radius != _radius) {
        _radius = radius;
        emit radiusChanged();
    }
}

void Viewer3DTerrainGeometry::setRoiMin(const QGeoCoordinate& coordinate)
{
    if (coordinate != _roiMin) {
        _roiMin = coordinate;
        emit roiMinChanged();
    }
}

void Viewer3DTerrainGeometry::setRoiMax(const QGeoCoordinate& coordinate)
{
    if (coordinate != _roiMax) {
        _roiMax = coordinate;
        emit roiMaxChanged();
    }
}

void Viewer3DTerrainGeometry::setRefCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != _refCoordinate) {
        _refCoordinate = coordinate;
        emit refCoordinateChanged();
    }
}

// An emptied geometry keeps its layout: the renderer refuses a geometry without a stride.
void Viewer3DTerrainGeometry::_clearGeometry()
{
    clear();
    // One vertex is 32 bytes: position at 0, normal at 12, texture coordinate at 24. The offsets
    // below must match the order in which updateEarthData writes its floats.
    setStride(8 * int(sizeof(float)));
    setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, 12, QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::TexCoord0Semantic, 24, QQuick3DGeometry::Attribute::F32Type);
}

void Viewer3DTerrainGeometry::clearTerrain()
{
    _clearGeometry();
    // With both counts at 0 a later reference coordinate builds nothing until new counts are set.
    // The corners and the reference are kept, so setting the same reference again emits no signal
    // and starts no rebuild.
    setSectorCount(0);
    setStackCount(0);
    _positions.clear();
    _normals.clear();
    _texCoords.clear();
    _vertexBytes.clear();
    update();
}

void Viewer3DTerrainGeometry::updateEarthData()
{
    _clearGeometry();
    if (!_buildGrid()) {
        return;
    }
    // Sized before the write pointer is taken, since resizing may move the buffer. A grid of 2 by
    // 1 cells has 2 * 2 * 3 = 12 vertices, which makes 384 bytes.
    _vertexBytes.resize(qsizetype(_positions.size() * 8 * sizeof(float)));
    float* out = reinterpret_cast<float*>(_vertexBytes.data());
    for (size_t i = 0; i < _positions.size(); i++) {
        *out++ = _positions[i].x();
        *out++ = _positions[i].y();
        *out++ = _positions[i].z();
        *out++ = _normals[i].x();
        *out++ = _normals[i].y();
        *out++ = _normals[i].z();
        *out++ = _texCoords[i].x();
        *out++ = _texCoords[i].y();
    }
    setVertexData(_vertexBytes);
    update();
}

bool Viewer3DTerrainGeometry::_buildGrid()
{
    const int columns = _sectorCount;
    const int rows = _stackCount;
    if (columns <= 0 || rows <= 0 || !_roiMin.isValid() || !_roiMax.isValid() || !_refCoordinate.isValid()) {
        return false;
    }
    const float lonStep = float(std::abs(_roiMax.longitude() - _roiMin.longitude())) / float(columns);
    const float latStep = float(std::abs(_roiMax.latitude() - _roiMin.latitude())) / float(rows);
    // A rectangle without width or height would make uMax - uMin or vMax - vMin zero in the
    // scaling below. The negated form turns away NaN as well.
    if (!(lonStep > 0) || !(latStep > 0)) {
        return false;
    }
    const float top = float(_roiMax.latitude());
    const float left = float(_roiMin.longitude());

    // Corner points, not cells, row by row from the north-west: 2 rows of 3 cells need 3 * 4 = 12
    // points.
    std::vector<GridPoint> grid(size_t((rows + 1) * (columns + 1)));
    // Starting values outside the range of u and v, so the first point replaces all four.
    float uMin = 10, uMax = -10, vMin = 10, vMax = -10;
    for (int i = 0; i <= rows; i++) {
        const float latitude = top - float(i) * latStep;
        for (int j = 0; j <= columns; j++) {
            const float longitude = left + float(j) * lonStep;
            const QVector3D enu = convertGpsToEnu(QGeoCoordinate(latitude, longitude, 0), _refCoordinate);
            const float u = (longitude + 180.0f) / 360.0f;
            const float v = mercatorV(latitude, top);
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
            // The up component is dropped to keep the ground flat; otherwise points far from the
            // reference would sink below the plane with the curve of the earth.
            grid[size_t(i * (columns + 1) + j)] = { QVector3D(enu.x(), enu.y(), 0), QVector2D(u, v) };
        }
    }
    for (GridPoint& point : grid) {
        // Stretches the rectangle's part of the world map to 0..1, so the texture covers the
        // ground exactly. Longitudes 0 to 90 have u from 0.5 to 0.75; longitude 45 has 0.625 and
        // becomes 0.5.
        point.uv = QVector2D((point.uv.x() - uMin) / (uMax - uMin), (point.uv.y() - vMin) / (vMax - vMin));
    }

    _positions.clear();
    _normals.clear();
    _texCoords.clear();
    auto at = [&](int i, int j) -> const GridPoint& { return grid[size_t(i * (columns + 1) + j)]; };
    // Corners are pushed anew for each triangle, so the mesh needs no index buffer and the three
    // vectors stay equally long. The calls below name the corners counter-clockwise seen from
    // above, which makes the normals point up.
    auto triangle = [&](const GridPoint& a, const GridPoint& b, const GridPoint& c) {
        const QVector3D normal = normalOf(a.position, b.position, c.position);
        for (const GridPoint* point : { &a, &b, &c }) {
            _positions.push_back(point->position);
            _normals.push_back(normal);
            _texCoords.push_back(point->uv);
        }
    };
    for (int i = 0; i < rows; i++) {
        const float rowLatitude = top - float(i) * latStep;
        for (int j = 0; j < columns; j++) {
            // In a row that starts at the north pole both northern corners are the same point, so
            // this triangle would have no area.
            if (rowLatitude < 90) {
                triangle(at(i, j), at(i + 1, j), at(i, j + 1));
            }
            if (rowLatitude > -90) {
                triangle(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
            }
        }
    }
    return !_positions.empty();
}
