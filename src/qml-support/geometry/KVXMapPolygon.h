#pragma once

// The editable polygon of survey areas, structure outlines and geofences. Its vertices are kept
// twice and in step: as a coordinate list that QML binds to a map polygon (`path`), and as a model
// of one KVXQGeoCoordinate per vertex for the drag handles (`pathModel`). The ring is implicitly
// closed. `dirty` means changed since last saved; clearing it also clears every vertex's flag.
//
// Bulk edits from QML are bracketed by beginReset/endReset so that views rebuild once; a bulk
// operation called outside a bracket opens and closes one of its own.
//
// Metric work (centre, area, containment, offset) is done in the local plane of the first vertex
// (KVXLocalPlane); see KVXMapPolygonGeometry.cpp.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class KMLDocumentBuilder;
class QDomElement;

class KVXMapPolygon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)
    Q_PROPERTY(double area READ area NOTIFY pathChanged)
    Q_PROPERTY(QmlObjectListModel* pathModel READ qmlPathModel CONSTANT)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(bool centerDrag READ centerDrag WRITE setCenterDrag NOTIFY centerDragChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool traceMode READ traceMode WRITE setTraceMode NOTIFY traceModeChanged)
    Q_PROPERTY(bool showAltColor READ showAltColor WRITE setShowAltColor NOTIFY showAltColorChanged)
    Q_PROPERTY(int selectedVertex READ selectedVertex WRITE selectVertex NOTIFY selectedVertexChanged)

public:
    explicit KVXMapPolygon(QObject* parent = nullptr);
    KVXMapPolygon(const KVXMapPolygon& other, QObject* parent = nullptr);
    ~KVXMapPolygon() override;

    // The vertices of the other polygon, and dirty.
    const KVXMapPolygon& operator=(const KVXMapPolygon& other);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void appendVertex(const QGeoCoordinate& coordinate);
    Q_INVOKABLE void removeVertex(int vertexIndex);
    Q_INVOKABLE void appendVertices(const QVariantList& varCoords);
    Q_INVOKABLE void adjustVertex(int vertexIndex, const QGeoCoordinate& coordinate);
    // Inserts the midpoint of the edge that starts at the vertex (the last vertex's edge closes the ring).
    Q_INVOKABLE void splitPolygonSegment(int vertexIndex);
    // Odd-even rule.
    Q_INVOKABLE bool containsCoordinate(const QGeoCoordinate& coordinate) const;
    // Moves every edge sideways by distance metres, outwards for a clockwise polygon.
    Q_INVOKABLE void offset(double distance);
    Q_INVOKABLE bool loadKMLOrSHPFile(const QString& file);
    Q_INVOKABLE QGeoCoordinate vertexCoordinate(int vertex) const;
    // Reverses a polygon that runs counter-clockwise with north up.
    Q_INVOKABLE void verifyClockwiseWinding();
    Q_INVOKABLE void beginReset();
    Q_INVOKABLE void endReset();

    void appendVertices(const QList<QGeoCoordinate>& coordinates);
    QList<QGeoCoordinate> pathCoordinates() const;
    // x east, y north in metres against vertex 0.
    QList<QPointF> localPlanePoints() const;

    // The form "polygon": [[latitude, longitude], ...]. A failed read leaves the polygon empty.
    bool readJson(const QJsonObject& json, bool required, QString& errorString);
    void writeJson(QJsonObject& json);
    // "Polygon" clamped to the ground, the ring closed by repeating the first vertex.
    QDomElement toKmlPolygonElement(KMLDocumentBuilder& document) const;

    int count() const { return int(_polygonPath.count()); }
    QVariantList path() const { return _polygonPath; }
    double area() const;
    QmlObjectListModel* qmlPathModel() { return &_polygonModel; }
    QmlObjectListModel& pathModel() { return _polygonModel; }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate& newCenter);
    bool centerDrag() const { return _centerDrag; }
    void setCenterDrag(bool centerDrag);
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool isValid() const { return _polygonModel.count() > 2; }
    bool empty() const { return _polygonModel.count() == 0; }
    bool traceMode() const { return _traceMode; }
    void setTraceMode(bool traceMode);
    bool showAltColor() const { return _showAltColor; }
    void setShowAltColor(bool showAltColor);
    int selectedVertex() const { return _selectedVertexIndex; }
    void selectVertex(int index);

    static constexpr const char* jsonPolygonKey = "polygon";

signals:
    void countChanged(int count);
    void pathChanged();
    void dirtyChanged(bool dirty);
    void cleared();
    void centerChanged(const QGeoCoordinate& center);
    void centerDragChanged(bool centerDrag);
    void interactiveChanged(bool interactive);
    void isValidChanged();
    void isEmptyChanged();
    void traceModeChanged(bool traceMode);
    void showAltColorChanged(bool showAltColor);
    void selectedVertexChanged(int index);

private slots:
    void _polygonModelCountChanged(int count);
    void _polygonModelDirtyChanged(bool dirty);
    void _updateCenter();

private:
    void _init();
    // The reset bracket of bulk replacements: opens a reset unless one is active, and closes only
    // the reset it opened.
    bool _openResetBracket();
    void _closeResetBracket(bool opened);
    void _replaceVertices(const QList<QGeoCoordinate>& coordinates);
    void _moveVertex(int vertexIndex, const QGeoCoordinate& coordinate);

    QVariantList _polygonPath;
    QmlObjectListModel _polygonModel;
    bool _dirty = false;
    QGeoCoordinate _center;
    bool _centerDrag = false;
    bool _ignoreCenterUpdates = false;
    bool _interactive = false;
    bool _resetActive = false;
    bool _traceMode = false;
    bool _showAltColor = false;
    int _selectedVertexIndex = -1;
};
