#include "KVXGeoMapSegmentLines.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QMetaProperty>
#include <QtGui/QPainter>

#include <cmath>

namespace {

int objectRole(const QAbstractItemModel* model)
{
    const QHash<int, QByteArray> names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == "object") {
            return it.key();
        }
    }
    return Qt::UserRole;
}

} // namespace

KVXGeoMapSegmentLines::KVXGeoMapSegmentLines(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
{
}

KVXGeoMapSegmentLines::~KVXGeoMapSegmentLines()
{
    _unwatch();
}

QObject* KVXGeoMapSegmentLines::model() const
{
    return _model.data();
}

void KVXGeoMapSegmentLines::setModel(QObject* model)
{
    auto* const itemModel = qobject_cast<QAbstractItemModel*>(model);
    if (itemModel == _model) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(_modelConnections)) {
        disconnect(connection);
    }
    _modelConnections.clear();
    _model = itemModel;
    if (_model) {
        _modelConnections << connect(_model, &QAbstractItemModel::modelReset, this, &KVXGeoMapSegmentLines::_rewatch)
                          << connect(_model, &QAbstractItemModel::rowsInserted, this, &KVXGeoMapSegmentLines::_rewatch)
                          << connect(_model, &QAbstractItemModel::rowsRemoved, this, &KVXGeoMapSegmentLines::_rewatch)
                          << connect(_model, &QAbstractItemModel::dataChanged, this, &KVXGeoMapSegmentLines::_rewatch);
    }
    _rewatch();
    emit modelChanged();
}

void KVXGeoMapSegmentLines::_unwatch()
{
    for (const QMetaObject::Connection& connection : std::as_const(_objectConnections)) {
        disconnect(connection);
    }
    _objectConnections.clear();
    _objects.clear();
}

// Each object's own change signals repaint; the legs themselves are read at paint time.
void KVXGeoMapSegmentLines::_rewatch()
{
    _unwatch();
    if (_model) {
        const int role = objectRole(_model);
        const QMetaMethod repaint = metaObject()->method(metaObject()->indexOfMethod("_changed()"));
        QByteArrayList names { "coordinate1", "coordinate2" };
        if (!_alternateProperty.isEmpty()) {
            names << _alternateProperty.toUtf8();
        }
        for (int row = 0; row < _model->rowCount(); row++) {
            QObject* const object = _model->data(_model->index(row, 0), role).value<QObject*>();
            if (!object) {
                continue;
            }
            _objects.append(object);
            for (const QByteArray& name : std::as_const(names)) {
                const int index = object->metaObject()->indexOfProperty(name.constData());
                if (index >= 0) {
                    const QMetaProperty property = object->metaObject()->property(index);
                    if (property.hasNotifySignal()) {
                        _objectConnections << connect(object, property.notifySignal(), this, repaint);
                    }
                }
            }
            _objectConnections << connect(object, &QObject::destroyed, this, &KVXGeoMapSegmentLines::_changed);
        }
    }
    _changed();
}

void KVXGeoMapSegmentLines::_changed()
{
    emit segmentsChanged();
    update();
}

void KVXGeoMapSegmentLines::setLines(const QVariantList& lines)
{
    _lines = lines;
    emit linesChanged();
    _changed();
}

void KVXGeoMapSegmentLines::setColor(const QColor& color)
{
    if (color != _color) {
        _color = color;
        emit colorChanged();
        update();
    }
}

void KVXGeoMapSegmentLines::setAlternateColor(const QColor& color)
{
    if (color != _alternateColor) {
        _alternateColor = color;
        emit alternateColorChanged();
        update();
    }
}

void KVXGeoMapSegmentLines::setAlternateProperty(const QString& name)
{
    if (name != _alternateProperty) {
        _alternateProperty = name;
        emit alternatePropertyChanged();
        _rewatch();
    }
}

void KVXGeoMapSegmentLines::setLineWidth(double width)
{
    if (!qFuzzyCompare(width + 1, _lineWidth + 1)) {
        _lineWidth = width;
        emit lineWidthChanged();
        update();
    }
}

void KVXGeoMapSegmentLines::setDrawLines(bool drawLines)
{
    if (drawLines != _drawLines) {
        _drawLines = drawLines;
        emit drawLinesChanged();
        update();
    }
}

void KVXGeoMapSegmentLines::setArrowPosition(int position)
{
    if (position != _arrowPosition) {
        _arrowPosition = position;
        emit arrowPositionChanged();
        update();
    }
}

QList<KVXGeoMapSegmentLines::Leg> KVXGeoMapSegmentLines::_legs() const
{
    QList<Leg> legs;
    const QByteArray alternate = _alternateProperty.toUtf8();
    for (const QPointer<QObject>& object : _objects) {
        if (!object) {
            continue;
        }
        Leg leg;
        leg.from = object->property("coordinate1").value<QGeoCoordinate>();
        leg.to = object->property("coordinate2").value<QGeoCoordinate>();
        leg.alternate = !alternate.isEmpty() && object->property(alternate.constData()).toBool();
        if (leg.from.isValid() && leg.to.isValid()) {
            legs.append(leg);
        }
    }
    for (int i = 0; i + 1 < _lines.size(); i += 2) {
        Leg leg;
        leg.from = _lines.at(i).value<QGeoCoordinate>();
        leg.to = _lines.at(i + 1).value<QGeoCoordinate>();
        if (leg.from.isValid() && leg.to.isValid()) {
            legs.append(leg);
        }
    }
    return legs;
}

int KVXGeoMapSegmentLines::segmentCount() const
{
    return int(_legs().size());
}

QVariantList KVXGeoMapSegmentLines::screenSegments() const
{
    QVariantList result;
    if (!map()) {
        return result;
    }
    for (const Leg& leg : _legs()) {
        result.append(QVariantMap { { QStringLiteral("from"), map()->fromCoordinate(leg.from) },
            { QStringLiteral("to"), map()->fromCoordinate(leg.to) }, { QStringLiteral("alternate"), leg.alternate } });
    }
    return result;
}

void KVXGeoMapSegmentLines::paint(QPainter* painter)
{
    if (!map()) {
        return;
    }
    const QList<Leg> legs = _legs();
    const QRectF visible = boundingRect().adjusted(-_lineWidth, -_lineWidth, _lineWidth, _lineWidth);
    // Plain legs first, the alternate ones over them, so that a collision is never hidden.
    for (int pass = 0; pass < 2; pass++) {
        const QColor color = pass == 0 ? _color : _alternateColor;
        painter->setPen(QPen(color, _lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(color);
        for (const Leg& leg : legs) {
            if (leg.alternate != (pass == 1)) {
                continue;
            }
            const QPointF from = map()->fromCoordinate(leg.from);
            const QPointF to = map()->fromCoordinate(leg.to);
            if (!QRectF(from, to).normalized().adjusted(-1, -1, 1, 1).intersects(visible)) {
                continue;
            }
            if (_drawLines) {
                painter->drawLine(from, to);
            }
            const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
            if (_arrowPosition <= 0 || length < 1) {
                continue;
            }
            // A filled head, its tip at the position along the leg.
            const QPointF along = (to - from) / length;
            const QPointF across(-along.y(), along.x());
            const double size = qMax(6.0, _lineWidth * 3);
            const QPointF tip = from + (to - from) * (qBound(1, _arrowPosition, 15) / 16.0);
            const QPolygonF head { tip, tip - along * size + across * size * 0.6, tip - along * size - across * size * 0.6 };
            painter->drawPolygon(head);
        }
    }
}
