/*
 * Keeps the vertex coordinates and the matching handle objects in step while vertices are added,
 * removed, moved, replaced or loaded. Edits change the path list before the model, because count()
 * reads the path while the model's signal drives countChanged. They then emit pathChanged, which
 * recalculates the centre. Bulk replacements run inside a reset bracket that inner operations
 * detect and share. Loading from a file, reading JSON and writing JSON or KML all work on the same
 * path list.
 */
#include "KVXMapPolygon.h"

#include "JsonHelper.h"
#include "KMLDocumentBuilder.h"
#include "KVXAppServices.h"
#include "KVXGeometryLogging.h"
#include "KVXQGeoCoordinate.h"
#include "KVXVertexPath.h"
#include "ShapeFileHelper.h"

#include <QtXml/QDomElement>

KVXMapPolygon::KVXMapPolygon(QObject* parent)
    : QObject(parent)
{
    _init();
}

// Copies the vertices only; the display flags and the selection keep their defaults. The copy
// starts dirty, because the assignment sets that flag.
KVXMapPolygon::KVXMapPolygon(const KVXMapPolygon& other, QObject* parent)
    : QObject(parent)
{
    *this = other;
    _init();
    // The assignment ran before the path was tied to the centre; a copy must not start without one.
    _updateCenter();
}

// The vertex objects are children of the polygon and go with it; the model only lists them.
KVXMapPolygon::~KVXMapPolygon() = default;

void KVXMapPolygon::_init()
{
    connect(&_polygonModel, &QmlObjectListModel::dirtyChanged, this, &KVXMapPolygon::_polygonModelDirtyChanged);
    connect(&_polygonModel, &QmlObjectListModel::countChanged, this, &KVXMapPolygon::_polygonModelCountChanged);
    // Centre, validity and emptiness are derived here from the path and count signals, so an edit
    // only has to emit pathChanged and change the model.
    connect(this, &KVXMapPolygon::pathChanged, this, &KVXMapPolygon::_updateCenter);
    connect(this, &KVXMapPolygon::countChanged, this, &KVXMapPolygon::isValidChanged);
    connect(this, &KVXMapPolygon::countChanged, this, &KVXMapPolygon::isEmptyChanged);
}

const KVXMapPolygon& KVXMapPolygon::operator=(const KVXMapPolygon& other)
{
    clear();
    appendVertices(other.pathCoordinates());
    setDirty(true);
    return *this;
}

void KVXMapPolygon::clear()
{
    // The views see a path of at most one vertex before the model goes, so a map polygon item never
    // draws a ring whose handles are already gone.
    while (_polygonPath.count() > 1) {
        _polygonPath.removeLast();
    }
    // With at most one vertex left, this also resets the centre to an invalid coordinate through
    // _updateCenter. No second pathChanged follows when the last vertex goes.
    emit pathChanged();
    // Emptied before the model, so count() is already 0 when the model reports its change.
    _polygonPath.clear();
    _polygonModel.clearAndDeleteContents();
    emit cleared();
    setDirty(true);
}

void KVXMapPolygon::appendVertex(const QGeoCoordinate& coordinate)
{
    _polygonPath.append(QVariant::fromValue(coordinate));
    _polygonModel.append(new KVXQGeoCoordinate(coordinate, this));
    emit pathChanged();
}

// Keeps at least three vertices: at three or fewer the call does nothing and logs nothing. A
// selection behind the removed vertex moves down with its vertex, so with vertex 4 selected,
// removing vertex 2 selects 3, while removing vertex 4 itself deselects.
void KVXMapPolygon::removeVertex(int vertexIndex)
{
    if (!KVXVertexPath::checkIndex("removePolygonCoordinate", vertexIndex, count())) {
        return;
    }
    if (count() <= 3) {
        return;
    }
    // The path first: the model's count signal is read back through count(), which counts the path.
    _polygonPath.removeAt(vertexIndex);
    QObject* removed = _polygonModel.removeAt(vertexIndex);
    // Deleted only once control returns to the event loop, since a handler of this very object may
    // still be running.
    removed->deleteLater();
    if (vertexIndex == _selectedVertexIndex) {
        selectVertex(-1);
    } else if (vertexIndex < _selectedVertexIndex) {
        selectVertex(_selectedVertexIndex - 1);
    }
    emit pathChanged();
}

// Converts the loosely typed list from QML and hands it to the typed overload. Entries are never
// dropped, so positions in the list and the new vertices correspond one to one.
void KVXMapPolygon::appendVertices(const QVariantList& varCoords)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(varCoords.count());
    for (const QVariant& var : varCoords) {
        QVariant converted = var;
        // An entry that is no coordinate becomes an invalid one rather than a made-up position.
        coordinates.append(converted.convert(QMetaType::fromType<QGeoCoordinate>()) ? converted.value<QGeoCoordinate>()
                                                                                    : QGeoCoordinate());
    }
    appendVertices(coordinates);
}

void KVXMapPolygon::appendVertices(const QList<QGeoCoordinate>& coordinates)
{
    const bool opened = _openResetBracket();
    QList<QObject*> objects;
    objects.reserve(coordinates.count());
    for (const QGeoCoordinate& coordinate : coordinates) {
        objects.append(new KVXQGeoCoordinate(coordinate, this));
        _polygonPath.append(QVariant::fromValue(coordinate));
    }
    // The model gets all objects in one call, after the path is complete, so count() has its final
    // value when the model signals.
    _polygonModel.append(objects);
    _closeResetBracket(opened);
    // Needed when an outer bracket is active, because then nothing is closed above. With a bracket
    // opened here, endReset has already announced the path once.
    emit pathChanged();
}

void KVXMapPolygon::adjustVertex(int vertexIndex, const QGeoCoordinate& coordinate)
{
    if (!KVXVertexPath::checkIndex("adjustVertex", vertexIndex, count())) {
        return;
    }
    _moveVertex(vertexIndex, coordinate);
}

// Writes one vertex to both the path and its handle object. The index must be valid; adjustVertex
// checks it, and setCenter loops only over existing vertices.
void KVXMapPolygon::_moveVertex(int vertexIndex, const QGeoCoordinate& coordinate)
{
    _polygonPath[vertexIndex] = QVariant::fromValue(coordinate);
    _polygonModel.objectAt<KVXQGeoCoordinate*>(vertexIndex)->setCoordinate(coordinate);
    if (!_centerDrag) {
        // While the centre handle is dragged the move announces the path once at its end.
        emit pathChanged();
    }
    setDirty(true);
}

// An index out of range gives a warning and an invalid coordinate, so callers that pass unchecked
// indices must test the result.
QGeoCoordinate KVXMapPolygon::vertexCoordinate(int vertex) const
{
    if (vertex < 0 || vertex >= count()) {
        qCWarning(KVXMapGeometryLog) << "KVXMapPolygon::vertexCoordinate bad vertex requested:count" << vertex
                                     << count();
        return QGeoCoordinate();
    }
    return _polygonPath[vertex].value<QGeoCoordinate>();
}

QList<QGeoCoordinate> KVXMapPolygon::pathCoordinates() const
{
    return KVXVertexPath::coordinates(_polygonPath);
}

void KVXMapPolygon::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    // Only clearing is passed down to the model. Raising the flag must not mark vertices that did
    // not change.
    if (!dirty) {
        _polygonModel.setDirty(false);
    }
    emit dirtyChanged(_dirty);
}

void KVXMapPolygon::setCenterDrag(bool centerDrag)
{
    if (centerDrag != _centerDrag) {
        _centerDrag = centerDrag;
        emit centerDragChanged(centerDrag);
    }
}

void KVXMapPolygon::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void KVXMapPolygon::setTraceMode(bool traceMode)
{
    if (traceMode != _traceMode) {
        _traceMode = traceMode;
        emit traceModeChanged(traceMode);
    }
}

void KVXMapPolygon::setShowAltColor(bool showAltColor)
{
    if (showAltColor != _showAltColor) {
        _showAltColor = showAltColor;
        emit showAltColorChanged(showAltColor);
    }
}

// The bounds come from count(), so callers that add or remove a vertex must change the path before
// they adjust the selection. The signal carries the index that was stored, which can differ from
// the one requested.
void KVXMapPolygon::selectVertex(int index)
{
    if (index == _selectedVertexIndex) {
        return;
    }
    _selectedVertexIndex = KVXVertexPath::boundedSelection(index, count(),
        QStringLiteral("KVXMapPolygon: Selected vertex index (%1) is out of bounds! "
                       "Polygon vertices indexes range is [%2..%3]."));
    emit selectedVertexChanged(_selectedVertexIndex);
}

void KVXMapPolygon::beginReset()
{
    // A flag and not a depth counter, so explicit brackets must not be nested; the first endReset
    // would end the outer one as well.
    _resetActive = true;
    _polygonModel.beginReset();
}

void KVXMapPolygon::endReset()
{
    // Cleared first, so that a handler reacting to the end of the reset can start a bulk operation
    // with its own bracket.
    _resetActive = false;
    _polygonModel.endReset();
    emit pathChanged();
    // Sent even if the centre is unchanged. The pathChanged above has already run _updateCenter,
    // so the value is current.
    emit centerChanged(_center);
}

bool KVXMapPolygon::_openResetBracket()
{
    if (_resetActive) {
        return false;
    }
    beginReset();
    return true;
}

void KVXMapPolygon::_closeResetBracket(bool opened)
{
    if (opened) {
        endReset();
    }
}

// The outer bracket makes the one inside appendVertices a no-op, so clearing and refilling appear
// to views as one model reset. The new coordinates must be computed beforehand, because clear()
// wipes the old ones.
void KVXMapPolygon::_replaceVertices(const QList<QGeoCoordinate>& coordinates)
{
    const bool opened = _openResetBracket();
    clear();
    appendVertices(coordinates);
    _closeResetBracket(opened);
}

// Loads into a local list and checks it there, so a file that is refused leaves the present
// polygon untouched.
bool KVXMapPolygon::loadKMLOrSHPFile(const QString& file)
{
    QList<QGeoCoordinate> vertices;
    QString errorString;
    if (ShapeFileHelper::loadPolygonFromFile(file, vertices, errorString)) {
        errorString = KVXVertexPath::checkLoadedVertices(vertices, 3,
            tr("Polygon load failed. The file holds %1 vertices; a polygon needs at least 3."),
            tr("Polygon load failed. Vertex %1 is not a valid coordinate."));
    }
    // Both steps report through the same string, and only an empty one lets the replacement go
    // ahead.
    if (!errorString.isEmpty()) {
        KVXAppServices::showAppMessage(errorString, QString());
        return false;
    }
    _replaceVertices(vertices);
    return true;
}

void KVXMapPolygon::writeJson(QJsonObject& json)
{
    KVXVertexPath::writePathEntry(json, QLatin1String(jsonPolygonKey), _polygonPath);
    // Writing counts as saving, so the vertex flags are cleared along with the polygon's.
    setDirty(false);
}

bool KVXMapPolygon::readJson(const QJsonObject& json, bool required, QString& errorString)
{
    errorString.clear();
    clear();

    bool present = false;
    if (!KVXVertexPath::readPathEntry(json, QLatin1String(jsonPolygonKey), required, _polygonPath, errorString,
            tr("Polygon vertex %1 is not a valid coordinate"), present)) {
        return false;
    }
    if (!present) {
        // An optional entry that is absent is a success with an empty polygon, which stays dirty
        // from the clear() above.
        return true;
    }

    // The path is already filled, so only the handle objects are added here. The const view avoids
    // detaching the shared list during the loop.
    for (const QVariant& var : std::as_const(_polygonPath)) {
        _polygonModel.append(new KVXQGeoCoordinate(var.value<QGeoCoordinate>(), this));
    }
    // Must come after clear() and the appends, which can raise the flag; a polygon just read
    // counts as unchanged.
    setDirty(false);
    emit pathChanged();
    return true;
}

QDomElement KVXMapPolygon::toKmlPolygonElement(KMLDocumentBuilder& document) const
{
    QDomElement polygonElement = document.createElement(QStringLiteral("Polygon"));
    // The KML schema expects altitudeMode ahead of the boundary.
    document.addTextElement(polygonElement, QStringLiteral("altitudeMode"), QStringLiteral("clampToGround"));

    QDomElement outerBoundary = document.createElement(QStringLiteral("outerBoundaryIs"));
    QDomElement linearRing = document.createElement(QStringLiteral("LinearRing"));

    QString coordinates;
    // An empty polygon writes an empty ring: there is no first vertex to close it with.
    if (!_polygonPath.isEmpty()) {
        for (const QVariant& var : _polygonPath) {
            coordinates
                += QStringLiteral("%1\n").arg(KMLDocumentBuilder::coordinateString(var.value<QGeoCoordinate>()));
        }
        // KML wants the ring closed explicitly, so four vertices give five coordinate lines.
        coordinates += QStringLiteral("%1\n").arg(
            KMLDocumentBuilder::coordinateString(_polygonPath.first().value<QGeoCoordinate>()));
    }
    document.addTextElement(linearRing, QStringLiteral("coordinates"), coordinates);

    outerBoundary.appendChild(linearRing);
    polygonElement.appendChild(outerBoundary);
    return polygonElement;
}

void KVXMapPolygon::_polygonModelCountChanged(int count)
{
    emit countChanged(count);
}

// A model that turns clean is ignored, as the polygon itself may still hold unsaved changes.
void KVXMapPolygon::_polygonModelDirtyChanged(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}
