/*
 * Starts map reads, accepts their results and turns the accepted building table into a triangle
 * mesh. parseOsmFile clears the reference, raises the request number and sends the path to the
 * worker; the worker's queued signals come back to osmParserFinished or _fileUnreadable, which
 * ignore answers to older requests. The accepted result is held by shared pointer, and
 * buildingToMesh combines it with the current level height, so a new level height needs a new mesh
 * but no new read.
 */
#include "OsmParser.h"

#include "Fact.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <cmath>

namespace {

// Copied byte for byte into the mesh, so the order of the fields is part of the output format.
struct MeshVertex {
    float x;
    float y;
    float z;
};
static_assert(sizeof(MeshVertex) == 12, "the mesh format is three packed floats");

// Vertices go straight into the bytes the renderer takes: a city's mesh is hundreds of megabytes,
// and a second copy of it would double the peak.
struct MeshBytes {
    QByteArray bytes;
    void insert(std::initializer_list<MeshVertex> vertices)
    {
        bytes.append(reinterpret_cast<const char*>(vertices.begin()), qsizetype(vertices.size() * sizeof(MeshVertex)));
    }
};

// The map is static so that buildings() has something to refer to before the first result is
// accepted.
const std::map<qint64, BuildingType_t>& noBuildings()
{
    static const std::map<qint64, BuildingType_t> empty;
    return empty;
}

// Ray casting; a hole belongs to the outline its first point lies in.
bool contains(const Earcut::Ring& ring, const QVector2D& point)
{
    // Each edge that crosses the point's height to its right flips the answer. In the square (0,0)
    // (10,0) (10,10) (0,10), the point (5,5) has only the edge at x = 10 to its right: one flip,
    // inside. Level edges fail the first test, so the division never sees equal y values. An empty
    // ring skips the loop and gives false.
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const QVector2D& a = ring[i];
        const QVector2D& b = ring[j];
        if ((a.y() > point.y()) != (b.y() > point.y())
            && point.x() < (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            inside = !inside;
        }
    }
    return inside;
}

void appendRoofAndFloor(
    MeshBytes& out, const Earcut::Ring& outer, const std::vector<const Earcut::Ring*>& holes, float height)
{
    std::vector<Earcut::Ring> rings { outer };
    // The triangle indices are looked up here, so the points must follow the order of the rings:
    // the outline first, then each hole.
    std::vector<QVector2D> points(outer.begin(), outer.end());
    for (const Earcut::Ring* hole : holes) {
        rings.push_back(*hole);
        points.insert(points.end(), hole->begin(), hole->end());
    }
    const std::vector<uint32_t> triangles = Earcut::triangulate(rings);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const QVector2D& a = points[triangles[t]];
        const QVector2D& b = points[triangles[t + 1]];
        const QVector2D& c = points[triangles[t + 2]];
        out.insert({ { a.x(), a.y(), height }, { b.x(), b.y(), height }, { c.x(), c.y(), height } });
        // The floor takes the corners in reverse, so it faces the opposite way to the roof.
        out.insert({ { c.x(), c.y(), 0 }, { b.x(), b.y(), 0 }, { a.x(), a.y(), 0 } });
    }
}

void appendQuad(MeshBytes& out, const MeshVertex& q0, const MeshVertex& q1, const MeshVertex& q2, const MeshVertex& q3)
{
    // Split along the diagonal q1 to q3; the corners must be given in order around the quad.
    out.insert({ q0, q1, q3, q1, q2, q3 });
}

// Both facings of every wall, so the walls show from inside a courtyard as well as from the street.
void appendWalls(MeshBytes& out, const Earcut::Ring& ring, float height)
{
    const size_t n = ring.size();
    for (int pass = 0; pass < 2; pass++) {
        for (size_t k = 0; k < n; k++) {
            const QVector2D& p = ring[k];
            // The wrap to the first point closes an outline that was left open. Where the ring
            // already repeats its first point, this last quad has no width.
            const QVector2D& q = ring[(k + 1) % n];
            if (pass == 0) {
                appendQuad(
                    out, { p.x(), p.y(), 0 }, { q.x(), q.y(), 0 }, { q.x(), q.y(), height }, { p.x(), p.y(), height });
            } else {
                appendQuad(
                    out, { q.x(), q.y(), 0 }, { p.x(), p.y(), 0 }, { p.x(), p.y(), height }, { q.x(), q.y(), height });
            }
        }
    }
}

} // namespace

OsmParser::OsmParser(QObject* parent)
    : QObject(parent)
    , _worker(new OsmParserThread())
{
    // The setting is applied once by hand, because the connection reports only later changes.
    Fact* levelHeight = SettingsManager::instance()->viewer3DSettings()->buildingLevelHeight();
    setBuildingLevelHeight(levelHeight->rawValue());
    connect(levelHeight, &Fact::rawValueChanged, this, &OsmParser::setBuildingLevelHeight);
    connect(_worker, &OsmParserThread::fileParsed, this, &OsmParser::osmParserFinished, Qt::QueuedConnection);
    connect(_worker, &OsmParserThread::fileUnreadable, this, &OsmParser::_fileUnreadable, Qt::QueuedConnection);
}

OsmParser::~OsmParser()
{
    // The worker lives on its own thread, so that thread must have ended before the object is
    // deleted from this one.
    _worker->stop();
    delete _worker;
}

const std::map<qint64, BuildingType_t>& OsmParser::buildings() const
{
    // The reference points into _result and ends when a newer result replaces it.
    return _result ? _result->buildings : noBuildings();
}

void OsmParser::parseOsmFile(const QString& path)
{
    _gpsRefSet = false;
    _mapLoaded = false;
    _gpsRef = QGeoCoordinate(0, 0, 0);
    emit gpsRefChanged(_gpsRef, false);
    _path = path;
    // Raised even when no file is chosen, so that a read still running for the former path is
    // dropped when it finishes.
    ++_request;
    if (path.isEmpty() || path == QLatin1String(OsmParserThread::noFileText)) {
        _setFileError(tr("No 3D map file chosen: choose an OpenStreetMap file (.osm) under \"3D View\" in "
                         "Application Settings › \"Fly View\"."));
    } else {
        _setFileError(QString());
    }
    emit _worker->startThread(path, _request);
}

void OsmParser::_fileUnreadable(quint64 request)
{
    // An empty path is "no file chosen", already said.
    if (request == _request && !_path.isEmpty()) {
        _setFileError(tr("The 3D map file %1 cannot be opened.").arg(QFileInfo(_path).fileName()));
    }
}

void OsmParser::_setFileError(const QString& error)
{
    if (error != _fileError) {
        _fileError = error;
        emit fileErrorChanged();
    }
}

void OsmParser::setBuildingLevelHeight(const QVariant& value)
{
    bool ok = false;
    const float height = value.toFloat(&ok);
    // An unusable setting becomes 0, which leaves buildings known only by their levels out of the
    // mesh.
    _buildingLevelHeight = ok && std::isfinite(height) && height > 0 ? height : 0.0f;
    emit buildingLevelHeightChanged();
}

void OsmParser::osmParserFinished(bool /*isValid*/)
{
    // If two reads finish before this slot runs, the first call takes the newer result and the
    // second finds null.
    QSharedPointer<const OsmParseResult> result = _worker->takeResult();
    // A read that a newer request overtook is not shown.
    if (!result || result->request != _request) {
        return;
    }
    // The former table stays in _result here, but mapLoaded() remains false since parseOsmFile
    // cleared it.
    if (!result->valid) {
        _setFileError(tr("The 3D map file %1 holds no usable map: no readable OpenStreetMap \"bounds\" element.")
                          .arg(QFileInfo(_path).fileName()));
        return;
    }
    _result = result;
    if (!_gpsRefSet) {
        _gpsRef = _result->gpsRef;
        _gpsRefSet = true;
        emit gpsRefChanged(_gpsRef, true);
        _coordinateMin = _result->coordinateMin;
        _coordinateMax = _result->coordinateMax;
    }
    _mapLoaded = true;
    emit mapChanged();
}

QByteArray OsmParser::buildingToMesh() const
{
    MeshBytes vertices;
    for (const auto& [id, building] : buildings()) {
        // A known height wins over levels: 2 levels at 3 m give 6 m, but with a height of 12 the
        // building is 12 m high.
        const float height = building.height > 0
            ? building.height
            : (building.levels > 0 ? building.levels * _buildingLevelHeight : 0.0f);
        if (!(height > 0)) {
            continue;
        }
        for (const Earcut::Ring& outer : building.outerRings) {
            std::vector<const Earcut::Ring*> holes;
            for (const Earcut::Ring& inner : building.innerRings) {
                // Holes are matched to each outline in turn, since a multipolygon can have several
                // outlines and its holes are stored in one list.
                if (!inner.empty() && contains(outer, inner.front())) {
                    holes.push_back(&inner);
                }
            }
            appendRoofAndFloor(vertices, outer, holes, height);
        }
        for (const Earcut::Ring& ring : building.outerRings) {
            appendWalls(vertices, ring, height);
        }
        for (const Earcut::Ring& ring : building.innerRings) {
            appendWalls(vertices, ring, height);
        }
    }
    return vertices.bytes;
}
