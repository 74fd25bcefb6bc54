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
        _modelConnections
            << connect(_model, &QAbstractItemModel::modelReset, this, &KVXGeoMapSegmentLines::_rewatch)
            << connect(_model, &QAbstractItemModel::layoutChanged, this, &KVXGeoMapSegmentLines::_rewatch)
            << connect(_model, &QAbstractItemModel::rowsMoved, this, &KVXGeoMapSegmentLines::_rewatch)
            << connect(_model, &QAbstractItemModel::rowsInserted, this, &KVXGeoMapSegmentLines::_rowsInserted)
            << connect(_model, &QAbstractItemModel::rowsRemoved, this, &KVXGeoMapSegmentLines::_rowsRemoved)
            << connect(_model, &QAbstractItemModel::dataChanged, this, &KVXGeoMapSegmentLines::_dataChanged);
    }
    _rewatch();
    emit modelChanged();
}

void KVXGeoMapSegmentLines::_unwatch(Row& row)
{
    for (const QMetaObject::Connection& connection : std::as_const(row.connections)) {
        disconnect(connection);
    }
    row.connections.clear();
}

void KVXGeoMapSegmentLines::_unwatch()
{
    for (Row& row : _rows) {
        _unwatch(row);
    }
    _rows.clear();
}

// Each object's own change signals repaint; the legs themselves are read at paint time.
KVXGeoMapSegmentLines::Row KVXGeoMapSegmentLines::_watch(int modelRow)
{
    Row row;
    QObject* const object = _model->data(_model->index(modelRow, 0), _objectRole).value<QObject*>();
    if (!object) {
        return row;
    }
    row.object = object;
    const QMetaObject* const meta = object->metaObject();
    const auto property = [meta](const char* name) {
        const int index = meta->indexOfProperty(name);
        return index >= 0 ? meta->property(index) : QMetaProperty();
    };
    row.from = property("coordinate1");
    row.to = property("coordinate2");
    if (!_alternateProperty.isEmpty()) {
        row.alternate = property(_alternateProperty.toUtf8().constData());
    }
    const QMetaMethod repaint = metaObject()->method(metaObject()->indexOfMethod("_rowChanged()"));
    for (const QMetaProperty& watched : { row.from, row.to, row.alternate }) {
        if (watched.isValid() && watched.hasNotifySignal()) {
            row.connections << connect(object, watched.notifySignal(), this, repaint);
        }
    }
    row.connections << connect(object, &QObject::destroyed, this, &KVXGeoMapSegmentLines::_changed);
    row.leg = _readLeg(row);
    return row;
}

KVXGeoMapSegmentLines::Leg KVXGeoMapSegmentLines::_readLeg(const Row& row)
{
    Leg leg;
    QObject* const object = row.object.data();
    if (!object) {
        return leg;
    }
    leg.from = row.from.read(object).value<QGeoCoordinate>();
    leg.to = row.to.read(object).value<QGeoCoordinate>();
    leg.alternate = row.alternate.isValid() && row.alternate.read(object).toBool();
    return leg;
}

QRectF KVXGeoMapSegmentLines::_screenArea(const Leg& leg) const
{
    if (!map() || !leg.from.isValid() || !leg.to.isValid()) {
        return QRectF();
    }
    // The pen's half width and round caps, the arrow head (as wide as long) and a pixel of
    // antialiasing.
    const double margin = qMax(_lineWidth, qMax(6.0, _lineWidth * 3)) + 2;
    return QRectF(map()->fromCoordinate(leg.from), map()->fromCoordinate(leg.to))
        .normalized()
        .adjusted(-margin, -margin, margin, margin);
}

void KVXGeoMapSegmentLines::_rowChanged()
{
    QObject* const object = sender();
    QRectF dirty;
    for (Row& row : _rows) {
        if (row.object.data() != object) {
            continue;
        }
        dirty |= _screenArea(row.leg);
        row.leg = _readLeg(row);
        dirty |= _screenArea(row.leg);
    }
    emit segmentsChanged();
    if (!dirty.isEmpty()) {
        update(dirty.toAlignedRect());
    }
}

void KVXGeoMapSegmentLines::_rewatch()
{
    _unwatch();
    if (_model) {
        _objectRole = objectRole(_model);
        const int count = _model->rowCount();
        _rows.reserve(count);
        for (int row = 0; row < count; row++) {
            _rows.append(_watch(row));
        }
    }
    _changed();
}

void KVXGeoMapSegmentLines::_rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        return;
    }
    if (first > _rows.size()) {
        _rewatch();
        return;
    }
    for (int row = first; row <= last; row++) {
        _rows.insert(row, _watch(row));
    }
    _changed();
}

void KVXGeoMapSegmentLines::_rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        return;
    }
    first = qMax(first, 0);
    last = qMin(last, int(_rows.size()) - 1);
    for (int row = first; row <= last; row++) {
        _unwatch(_rows[row]);
    }
    if (first <= last) {
        _rows.remove(first, last - first + 1);
    }
    _changed();
}

void KVXGeoMapSegmentLines::_dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid()) {
        return;
    }
    const int last = qMin(bottomRight.row(), int(_rows.size()) - 1);
    for (int row = qMax(topLeft.row(), 0); row <= last; row++) {
        _unwatch(_rows[row]);
        _rows[row] = _watch(row);
    }
    _changed();
}

void KVXGeoMapSegmentLines::_changed()
{
    emit segmentsChanged();
    refit();
}

QRectF KVXGeoMapSegmentLines::paintedArea() const
{
    return !_rows.isEmpty() || _lines.size() >= 2 ? KVXGeoMapItemBase::paintedArea() : QRectF();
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
    legs.reserve(_rows.size() + _lines.size() / 2);
    for (const Row& row : _rows) {
        if (row.object && row.leg.from.isValid() && row.leg.to.isValid()) {
            legs.append(row.leg);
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
    // A partial update (one leg moved) draws only the legs that cross its area.
    const QRectF area = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    // As far out as a leg's pen or arrow head reaches into it.
    const double margin = qMax(_lineWidth, qMax(6.0, _lineWidth * 3)) + 2;
    const QRectF visible = area.adjusted(-margin, -margin, margin, margin);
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
            const QPolygonF head { tip, tip - along * size + across * size * 0.6,
                tip - along * size - across * size * 0.6 };
            painter->drawPolygon(head);
        }
    }
}
