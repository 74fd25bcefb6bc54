#pragma once

// The editable open path on the map: the centre line of a corridor scan. Vertices are kept twice
// and in step, as for KVXMapPolygon (a coordinate list for the map line and a model of
// KVXQGeoCoordinate handles), with the same dirty tracking, reset bracket and selection; it adds
// its length and a sideways offset of the whole path. QML reaches it as a property of its owner.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class KVXMapPolyline : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)
    Q_PROPERTY(QmlObjectListModel* pathModel READ qmlPathModel CONSTANT)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool traceMode READ traceMode WRITE setTraceMode NOTIFY traceModeChanged)
    Q_PROPERTY(int selectedVertex READ selectedVertex WRITE selectVertex NOTIFY selectedVertexChanged)

public:
    explicit KVXMapPolyline(QObject* parent = nullptr);
    KVXMapPolyline(const KVXMapPolyline& other, QObject* parent = nullptr);
    ~KVXMapPolyline() override;

    // The vertices of the other polyline, and dirty.
    const KVXMapPolyline& operator=(const KVXMapPolyline& other);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void appendVertex(const QGeoCoordinate& coordinate);
    Q_INVOKABLE void removeVertex(int vertexIndex);
    Q_INVOKABLE void appendVertices(const QList<QGeoCoordinate>& coordinates);
    Q_INVOKABLE void adjustVertex(int vertexIndex, const QGeoCoordinate& coordinate);
    // Inserts the midpoint of the segment that starts at the vertex; the last vertex has none.
    Q_INVOKABLE void splitSegment(int vertexIndex);
    Q_INVOKABLE bool loadKMLFile(const QString& kmlFile);
    Q_INVOKABLE void beginReset();
    Q_INVOKABLE void endReset();
    Q_INVOKABLE QGeoCoordinate vertexCoordinate(int vertex) const;

    QList<QGeoCoordinate> coordinateList() const;
    // Great-circle metres along the path.
    double totalLength() const;
    // x east, y north in metres against vertex 0.
    QList<QPointF> localPlanePoints() const;
    // The path moved sideways by distance metres, to the left of the direction of travel for a
    // positive distance; the polyline itself is unchanged. A vertex closer than
    // minimumSegmentLength to the one kept before it has no offset of its own and is left out;
    // a path with no segment longer than that gives an empty list.
    QList<QGeoCoordinate> offsetPath(double distance) const;
    static constexpr double minimumSegmentLength = 1e-6; // metres

    // The form "polyline": [[latitude, longitude], ...]. A failed read leaves the polyline empty.
    bool readJson(const QJsonObject& json, bool required, QString& errorString);
    void writeJson(QJsonObject& json);

    int count() const { return int(_polylinePath.count()); }
    QVariantList path() const { return _polylinePath; }
    QmlObjectListModel* qmlPathModel() { return &_polylineModel; }
    QmlObjectListModel& pathModel() { return _polylineModel; }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool isValid() const { return _polylineModel.count() > 1; }
    bool empty() const { return _polylineModel.count() == 0; }
    bool traceMode() const { return _traceMode; }
    void setTraceMode(bool traceMode);
    int selectedVertex() const { return _selectedVertexIndex; }
    void selectVertex(int index);

    static constexpr const char* jsonPolylineKey = "polyline";

signals:
    void countChanged(int count);
    void pathChanged();
    void dirtyChanged(bool dirty);
    void cleared();
    void interactiveChanged(bool interactive);
    void isValidChanged();
    void isEmptyChanged();
    void traceModeChanged(bool traceMode);
    void selectedVertexChanged(int index);

private slots:
    void _polylineModelCountChanged(int count);
    void _polylineModelDirtyChanged(bool dirty);

private:
    void _init();
    bool _openResetBracket();
    void _closeResetBracket(bool opened);

    QVariantList _polylinePath;
    QmlObjectListModel _polylineModel;
    bool _dirty = false;
    bool _interactive = false;
    bool _resetActive = false;
    bool _traceMode = false;
    int _selectedVertexIndex = -1;
};
