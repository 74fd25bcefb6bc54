/*
 * Keeps an open path both as a coordinate list and as a model of vertex objects, and edits, loads,
 * saves and measures it. Changes reach the list before the model, because the model's count signal
 * makes listeners read count(), which counts the list. Bulk changes run inside a reset bracket
 * that is opened only if the caller has not opened one. A dirty model marks the polyline dirty,
 * while setDirty(false) cleans the model in turn. The sideways offset is worked out in a plane
 * around vertex 0 and converted back to coordinates.
 */
#include "KVXMapPolyline.h"

#include "JsonHelper.h"
#include "KMLHelper.h"
#include "KVXAppServices.h"
#include "KVXGeometryLogging.h"
#include "KVXLocalPlane.h"
#include "KVXQGeoCoordinate.h"
#include "KVXVertexPath.h"

#include <cmath>

KVXMapPolyline::KVXMapPolyline(QObject* parent)
    : QObject(parent)
{
    _init();
}

KVXMapPolyline::KVXMapPolyline(const KVXMapPolyline& other, QObject* parent)
    : QObject(parent)
{
    *this = other;
    // The vertices are copied before the connections exist, so the model's signals reach no slot
    // here meanwhile; operator= sets the dirty flag itself.
    _init();
}

// The vertex objects are children of the polyline and go with it; the model only lists them.
KVXMapPolyline::~KVXMapPolyline() = default;

void KVXMapPolyline::_init()
{
    connect(&_polylineModel, &QmlObjectListModel::dirtyChanged, this, &KVXMapPolyline::_polylineModelDirtyChanged);
    connect(&_polylineModel, &QmlObjectListModel::countChanged, this, &KVXMapPolyline::_polylineModelCountChanged);
    // Both properties depend on the count alone, so they are announced with it, even when their
    // value stays the same, as on going from 3 to 4 vertices.
    connect(this, &KVXMapPolyline::countChanged, this, &KVXMapPolyline::isValidChanged);
    connect(this, &KVXMapPolyline::countChanged, this, &KVXMapPolyline::isEmptyChanged);
}

const KVXMapPolyline& KVXMapPolyline::operator=(const KVXMapPolyline& other)
{
    clear();
    for (const QGeoCoordinate& coordinate : other.coordinateList()) {
        appendVertex(coordinate);
    }
    setDirty(true);
    return *this;
}

void KVXMapPolyline::clear()
{
    _polylinePath.clear();
    emit pathChanged();
    _polylineModel.clearAndDeleteContents();
    emit cleared();
    setDirty(true);
}

// Announces the path for each vertex; appendVertices announces a whole list once.
void KVXMapPolyline::appendVertex(const QGeoCoordinate& coordinate)
{
    _polylinePath.append(QVariant::fromValue(coordinate));
    _polylineModel.append(new KVXQGeoCoordinate(coordinate, this));
    emit pathChanged();
}

void KVXMapPolyline::removeVertex(int vertexIndex)
{
    if (!KVXVertexPath::checkIndex("removeVertex", vertexIndex, count())) {
        return;
    }
    // isValid() needs more than one vertex, so a path of two refuses the removal without a
    // warning.
    if (count() <= 2) {
        return;
    }
    // The path first: the model's count signal is read back through count(), which counts the path.
    _polylinePath.removeAt(vertexIndex);
    QObject* removed = _polylineModel.removeAt(vertexIndex);
    // Deletion waits for the event loop, so handlers still running for this removal can use the
    // object.
    removed->deleteLater();
    // The selection follows its vertex: with vertex 2 selected, removing vertex 0 selects 1,
    // removing vertex 2 selects none (-1), and removing vertex 3 changes nothing.
    if (vertexIndex == _selectedVertexIndex) {
        selectVertex(-1);
    } else if (vertexIndex < _selectedVertexIndex) {
        selectVertex(_selectedVertexIndex - 1);
    }
    emit pathChanged();
}

void KVXMapPolyline::appendVertices(const QList<QGeoCoordinate>& coordinates)
{
    const bool opened = _openResetBracket();
    QList<QObject*> objects;
    objects.reserve(coordinates.count());
    for (const QGeoCoordinate& coordinate : coordinates) {
        objects.append(new KVXQGeoCoordinate(coordinate, this));
        _polylinePath.append(QVariant::fromValue(coordinate));
    }
    // The objects go in as one list, after the path already holds all their coordinates.
    _polylineModel.append(objects);
    // Closing the bracket announces the path; inside a caller's bracket its endReset does.
    _closeResetBracket(opened);
}

void KVXMapPolyline::adjustVertex(int vertexIndex, const QGeoCoordinate& coordinate)
{
    if (!KVXVertexPath::checkIndex("adjustVertex", vertexIndex, count())) {
        return;
    }
    _polylinePath[vertexIndex] = QVariant::fromValue(coordinate);
    emit pathChanged();
    _polylineModel.objectAt<KVXQGeoCoordinate*>(vertexIndex)->setCoordinate(coordinate);
    // setCoordinate does nothing for an equal coordinate, so the dirty flag is set here without
    // relying on it.
    setDirty(true);
}

void KVXMapPolyline::splitSegment(int vertexIndex)
{
    if (vertexIndex + 1 == count()) {
        // The last vertex starts no segment: nothing to split, and nothing wrong with asking.
        return;
    }
    if (!KVXVertexPath::checkIndex("splitSegment", vertexIndex, count())) {
        return;
    }
    const int nextIndex = vertexIndex + 1;
    const QGeoCoordinate first = vertexCoordinate(vertexIndex);
    const QGeoCoordinate second = vertexCoordinate(nextIndex);
    // Goes half the distance along the starting azimuth. Averaging longitudes would fail across
    // the 180th meridian: 179 and -179 average to 0, the far side of the globe.
    const QGeoCoordinate midpoint
        = first.atDistanceAndAzimuth(first.distanceTo(second) / 2, first.azimuthTo(second), 0);
    // The path first, as in removeVertex.
    _polylinePath.insert(nextIndex, QVariant::fromValue(midpoint));
    _polylineModel.insert(nextIndex, new KVXQGeoCoordinate(midpoint, this));
    emit pathChanged();
}

QGeoCoordinate KVXMapPolyline::vertexCoordinate(int vertex) const
{
    if (vertex < 0 || vertex >= count()) {
        qCWarning(KVXMapGeometryLog) << "KVXMapPolyline::vertexCoordinate bad vertex requested";
        return QGeoCoordinate();
    }
    return _polylinePath[vertex].value<QGeoCoordinate>();
}

QList<QGeoCoordinate> KVXMapPolyline::coordinateList() const
{
    return KVXVertexPath::coordinates(_polylinePath);
}

double KVXMapPolyline::totalLength() const
{
    double length = 0;
    // With fewer than two vertices the loop does not run and the length is 0.
    for (int i = 0; i + 1 < count(); ++i) {
        length += vertexCoordinate(i).distanceTo(vertexCoordinate(i + 1));
    }
    return length;
}

QList<QPointF> KVXMapPolyline::localPlanePoints() const
{
    return KVXLocalPlane::toPlane(coordinateList());
}

// Shifts each segment sideways, then joins neighbouring shifted edges where their lines meet. The
// ends are the first edge's start and the last edge's end, so n kept vertices give n results.
QList<QGeoCoordinate> KVXMapPolyline::offsetPath(double distance) const
{
    QList<QGeoCoordinate> result;
    if (count() < 2) {
        return result;
    }
    // A repeated vertex (a double click, a KML line that stops twice) makes a segment with no
    // direction to offset it by: such vertices are skipped, so every offset edge has one.
    const QList<QPointF> allPoints = localPlanePoints();
    QList<QPointF> points { allPoints.first() };
    for (qsizetype i = 1; i < allPoints.count(); ++i) {
        const QPointF step = allPoints[i] - points.last();
        // The step is measured from the last vertex kept, not from the one just before, so tiny
        // steps add up: after two steps of 0.6e-6 m in one direction the second vertex is 1.2e-6 m
        // away and is kept.
        if (std::hypot(step.x(), step.y()) > minimumSegmentLength) {
            points.append(allPoints[i]);
        }
    }
    const int n = int(points.count());
    if (n < 2) {
        return result;
    }
    QList<QLineF> edges;
    edges.reserve(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        edges.append(KVXLocalPlane::offsetEdge(points[i], points[i + 1], distance));
    }

    // Worked example in metres: (0,0), (0,10), (10,10) moved 2 to the left gives edges on x = -2
    // and y = 12, which meet at (-2,12); the result is (-2,0), (-2,12), (10,12).
    const QGeoCoordinate origin = vertexCoordinate(0);
    result.append(KVXLocalPlane::toGeo(edges.first().p1(), origin));
    for (int k = 1; k + 1 < n; ++k) {
        // A path that goes straight on (or turns back) has parallel offset edges that never meet;
        // the far end of the next edge keeps the vertex count.
        const std::optional<QPointF> corner = KVXLocalPlane::intersection(edges[k - 1], edges[k]);
        result.append(KVXLocalPlane::toGeo(corner ? *corner : edges[k].p2(), origin));
    }
    result.append(KVXLocalPlane::toGeo(edges.last().p2(), origin));
    return result;
}

void KVXMapPolyline::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    // Only cleaning is passed down; otherwise the model would stay dirty after the polyline was
    // saved.
    if (!dirty) {
        _polylineModel.setDirty(false);
    }
    emit dirtyChanged(_dirty);
}

void KVXMapPolyline::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void KVXMapPolyline::setTraceMode(bool traceMode)
{
    if (traceMode != _traceMode) {
        _traceMode = traceMode;
        emit traceModeChanged(traceMode);
    }
}

void KVXMapPolyline::selectVertex(int index)
{
    if (index == _selectedVertexIndex) {
        return;
    }
    // An index out of range becomes -1: with 3 vertices, asking for 3 logs the range 0..2 and
    // clears the selection.
    _selectedVertexIndex = KVXVertexPath::boundedSelection(index, count(),
        QStringLiteral("KVXMapPolyline: Selected vertex index (%1) is out of bounds! "
                       "Polyline vertices indexes range is [%2..%3]."));
    emit selectedVertexChanged(_selectedVertexIndex);
}

void KVXMapPolyline::beginReset()
{
    // A flag, not a counter: brackets do not nest, and the first endReset closes the reset.
    _resetActive = true;
    _polylineModel.beginReset();
}

void KVXMapPolyline::endReset()
{
    _resetActive = false;
    _polylineModel.endReset();
    emit pathChanged();
}

// Returns true only if this call opened the bracket; the result must go to _closeResetBracket, so
// that a caller's own bracket stays open.
bool KVXMapPolyline::_openResetBracket()
{
    if (_resetActive) {
        return false;
    }
    beginReset();
    return true;
}

void KVXMapPolyline::_closeResetBracket(bool opened)
{
    if (opened) {
        endReset();
    }
}

bool KVXMapPolyline::loadKMLFile(const QString& kmlFile)
{
    QList<QGeoCoordinate> coordinates;
    QString errorString;
    if (KMLHelper::loadPolylineFromFile(kmlFile, coordinates, errorString)) {
        errorString = KVXVertexPath::checkLoadedVertices(coordinates, 2,
            tr("Polyline load failed. The file holds %1 vertices; a polyline needs at least 2."),
            tr("Polyline load failed. Vertex %1 is not a valid coordinate."));
    }
    // Everything is checked before clear(), so a failed load leaves the present vertices as they
    // were.
    if (!errorString.isEmpty()) {
        KVXAppServices::showAppMessage(errorString, QString());
        return false;
    }
    const bool opened = _openResetBracket();
    clear();
    appendVertices(coordinates);
    _closeResetBracket(opened);
    return true;
}

void KVXMapPolyline::writeJson(QJsonObject& json)
{
    KVXVertexPath::writePathEntry(json, QLatin1String(jsonPolylineKey), _polylinePath);
    // Writing counts as saving, which is why this method is not const.
    setDirty(false);
}

bool KVXMapPolyline::readJson(const QJsonObject& json, bool required, QString& errorString)
{
    errorString.clear();
    clear();

    bool present = false;
    if (!KVXVertexPath::readPathEntry(json, QLatin1String(jsonPolylineKey), required, _polylinePath, errorString,
            tr("Polyline vertex %1 is not a valid coordinate"), present)) {
        return false;
    }
    if (!present) {
        return true;
    }

    // readPathEntry filled only the path, so the model is brought into step here.
    for (const QVariant& var : std::as_const(_polylinePath)) {
        _polylineModel.append(new KVXQGeoCoordinate(var.value<QGeoCoordinate>(), this));
    }
    // clear() left the polyline dirty, so this call gets past setDirty's early return and cleans
    // the model too.
    setDirty(false);
    emit pathChanged();
    return true;
}

void KVXMapPolyline::_polylineModelCountChanged(int count)
{
    emit countChanged(count);
}

void KVXMapPolyline::_polylineModelDirtyChanged(bool dirty)
{
    // Only true is passed up, so a model that turns clean never clears the polyline's own flag.
    if (dirty) {
        setDirty(true);
    }
}
