#pragma once

// QML's "MapSegmentLines": many straight legs drawn by one map item, so that a plan of thousands of
// legs costs one texture and one paint rather than one item per leg. The legs come either from a
// list model of objects with the properties "coordinate1" and "coordinate2" (a flight path's
// segments; the object's boolean property named by alternateProperty, when set, draws that leg in
// alternateColor) or from a flat list of coordinates taken in pairs. Each leg may carry an arrow
// head pointing along it at arrowPosition sixteenths of its length (0: none); drawLines false
// draws the arrows alone.
//
// Threading: GUI thread.

#include "KVXGeoMapItemBase.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>

class QAbstractItemModel;

class KVXGeoMapSegmentLines : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList lines READ lines WRITE setLines NOTIFY linesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor alternateColor READ alternateColor WRITE setAlternateColor NOTIFY alternateColorChanged)
    Q_PROPERTY(
        QString alternateProperty READ alternateProperty WRITE setAlternateProperty NOTIFY alternatePropertyChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool drawLines READ drawLines WRITE setDrawLines NOTIFY drawLinesChanged)
    Q_PROPERTY(int arrowPosition READ arrowPosition WRITE setArrowPosition NOTIFY arrowPositionChanged)
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY segmentsChanged)

public:
    explicit KVXGeoMapSegmentLines(QQuickItem* parent = nullptr);
    ~KVXGeoMapSegmentLines() override;

    QObject* model() const;
    void setModel(QObject* model);
    QVariantList lines() const { return _lines; }
    void setLines(const QVariantList& lines);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QColor alternateColor() const { return _alternateColor; }
    void setAlternateColor(const QColor& color);
    QString alternateProperty() const { return _alternateProperty; }
    void setAlternateProperty(const QString& name);
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width);
    bool drawLines() const { return _drawLines; }
    void setDrawLines(bool drawLines);
    int arrowPosition() const { return _arrowPosition; }
    void setArrowPosition(int position);
    // Legs drawn (those with two valid ends).
    int segmentCount() const;

    // The legs as drawn, in map pixels, and whether each is in the alternate colour: for tests and
    // for callers that place things along the legs.
    Q_INVOKABLE QVariantList screenSegments() const;

    void paint(QPainter* painter) override;

protected:
    // A plan without patterns left incomplete has no such lines: no texture for them.
    QRectF paintedArea() const override;

signals:
    void modelChanged();
    void linesChanged();
    void colorChanged();
    void alternateColorChanged();
    void alternatePropertyChanged();
    void lineWidthChanged();
    void drawLinesChanged();
    void arrowPositionChanged();
    void segmentsChanged();

private slots:
    void _changed();
    // One row's object changed: only the screen area of its old and new leg is drawn again.
    void _rowChanged();

private:
    struct Leg {
        QGeoCoordinate from;
        QGeoCoordinate to;
        bool alternate = false;
    };
    // A row of the model: its object, the properties the legs are read from, the connections
    // that repaint when they change, and the leg as last read.
    struct Row {
        QPointer<QObject> object;
        QMetaProperty from;
        QMetaProperty to;
        QMetaProperty alternate;
        QList<QMetaObject::Connection> connections;
        Leg leg;
    };

    // A reset watches every row again; inserted, removed and changed rows watch only themselves.
    void _rewatch();
    void _unwatch();
    Row _watch(int row);
    static void _unwatch(Row& row);
    void _rowsInserted(const QModelIndex& parent, int first, int last);
    void _rowsRemoved(const QModelIndex& parent, int first, int last);
    void _dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QList<Leg> _legs() const;
    static Leg _readLeg(const Row& row);
    // The screen area a leg is drawn in (its line, arrow head and antialiasing); empty when it is
    // not drawn.
    QRectF _screenArea(const Leg& leg) const;

    QPointer<QAbstractItemModel> _model;
    int _objectRole = Qt::UserRole;
    QList<QMetaObject::Connection> _modelConnections;
    QList<Row> _rows;
    QVariantList _lines;
    QColor _color = Qt::black;
    QColor _alternateColor = Qt::red;
    QString _alternateProperty;
    double _lineWidth = 1;
    bool _drawLines = true;
    int _arrowPosition = 0;
};
