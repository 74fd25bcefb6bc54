/*
 * Draws the legs between coordinate pairs, taken from the objects of a model and from a plain
 * list, as image tiles in the scene graph. Each model row caches its object's leg and its last
 * projection, and a small relay reports the object's changes. A moved object marks just the tiles
 * under its old and new place as dirty, while changes of rows, look or view mark everything.
 * updatePaintNode then projects what it must, gathers the legs that reach the dirty tiles and
 * replaces those tiles' textures. The paint method draws all legs directly, without tiles.
 */
#include "KVXGeoMapSegmentLines.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QMetaProperty>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGRendererInterface>

#include <cmath>
#include <utility>

namespace {

// The side of a tile of the legs' drawing, in the map's pixels. The software renderer repaints
// every marker over a changed tile: small tiles keep a dragged waypoint's repaint small in a dense
// plan. A graphics API draws the whole window each frame anyway: larger tiles make fewer textures
// to upload after a pan.
constexpr int softwareTileSize = 32;
constexpr int hardwareTileSize = 128;

// Whether the segment passes through the rectangle (Liang-Barsky clipping).
bool segmentReaches(const QPointF& from, const QPointF& to, const QRectF& rect)
{
    // enter and leave bound the part of the segment, from 0 at its start to 1 at its end, that
    // lies inside the edges tested so far. For (0, 0) to (10, 0) and a rectangle with x from 4 to
    // 6 and y from -1 to 1, the left edge raises enter to 0.4 and the right edge lowers leave to
    // 0.6, so it passes through.
    double enter = 0;
    double leave = 1;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4]
        = { from.x() - rect.left(), rect.right() - from.x(), from.y() - rect.top(), rect.bottom() - from.y() };
    for (int i = 0; i < 4; i++) {
        // Parallel to this pair of edges: a negative q means the whole segment lies outside,
        // otherwise this edge sets no limit. The test also avoids a division by zero, and lets a
        // segment of no length work as a point.
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            enter = qMax(enter, t);
        } else {
            leave = qMin(leave, t);
        }
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

// Tiles form a grid over the map's pixels, not the item's, and are cut off at the item's edge.
// With size 32, tile (2, 1) covers x 64 to 96 and y 32 to 64.
QRectF tileArea(const QPoint& tile, const QRectF& itemArea, int tileSize)
{
    return QRectF(tile.x() * double(tileSize), tile.y() * double(tileSize), tileSize, tileSize) & itemArea;
}

// Calls visit with each tile of the item a leg draws on (the leg's line widened by the margin).
template <class ScreenLeg, class Visit>
void forEachTile(const ScreenLeg& leg, const QRectF& itemArea, int tileSize, double margin, Visit visit)
{
    if (!leg.drawn) {
        return;
    }
    // The margin also gives a horizontal or vertical leg, whose bounds have no height or width, an
    // area that does not count as empty.
    const QRectF reach = QRectF(leg.from, leg.to).normalized().adjusted(-margin, -margin, margin, margin) & itemArea;
    if (reach.isEmpty()) {
        return;
    }
    // floor, as a cast alone would round towards zero and put pixel -5 in tile 0 instead of -1.
    // With size 32, a reach from 40 to 100 covers tiles 1 to 3.
    const int left = int(std::floor(reach.left() / tileSize));
    const int right = int(std::floor(reach.right() / tileSize));
    const int top = int(std::floor(reach.top() / tileSize));
    const int bottom = int(std::floor(reach.bottom() / tileSize));
    // A short leg takes every tile of its bounds; a long one only those its line passes near.
    const bool few = (right - left + 1) * (bottom - top + 1) <= 4;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            const QPoint tile(x, y);
            if (few
                || segmentReaches(
                    leg.from, leg.to, tileArea(tile, itemArea, tileSize).adjusted(-margin, -margin, margin, margin))) {
                visit(tile);
            }
        }
    }
}

// Passes one object's change signals on with the object.
class RowWatch : public QObject
{
    Q_OBJECT

public:
    // A relay is needed because notify signals found at run time can only be connected to a slot
    // given as a QMetaMethod, not to a lambda. The slot takes no arguments, so it fits a notify
    // signal of whatever signature.
    RowWatch(QObject* watched, QObject* parent)
        : QObject(parent)
        , _watched(watched)
    {
    }

signals:
    void changed(const QObject* watched);

public slots:
    void relay() { emit changed(_watched); }

private:
    // Serves to identify the object and is not dereferenced here, so it does no harm if the object
    // goes first.
    const QObject* _watched;
};

int objectRole(const QAbstractItemModel* model)
{
    const QHash<int, QByteArray> names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == "object") {
            return it.key();
        }
    }
    // A model without a role named "object" is read through the first user role.
    return Qt::UserRole;
}

} // namespace

KVXGeoMapSegmentLines::KVXGeoMapSegmentLines(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
{
}

KVXGeoMapSegmentLines::~KVXGeoMapSegmentLines()
{
    // Done here while _rows still exists; left to QObject, the relays would be deleted as children
    // only after the members are gone.
    _unwatch();
}

QObject* KVXGeoMapSegmentLines::model() const
{
    return _model.data();
}

void KVXGeoMapSegmentLines::setModel(QObject* model)
{
    // An object that is not an item model counts as no model.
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
        // Resets, layout changes and moves can reorder rows at will, so they read everything
        // again. Insertions, removals and data changes touch only their own rows.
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
    // The field is cleared along with the delete, so unwatching a row twice does nothing more.
    delete std::exchange(row.watch, nullptr);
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
    // A row without an object is still returned, empty, so that positions in _rows stay equal to
    // the model's row numbers.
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
    // Properties are looked up once per row and then read through these handles. A missing one
    // stays invalid and reads as an invalid coordinate, so the leg is not drawn.
    row.from = property("coordinate1");
    row.to = property("coordinate2");
    if (!_alternateProperty.isEmpty()) {
        row.alternate = property(_alternateProperty.toUtf8().constData());
    }
    auto* const watch = new RowWatch(object, this);
    row.watch = watch;
    connect(watch, &RowWatch::changed, this, &KVXGeoMapSegmentLines::_objectChanged);
    static const QMetaMethod relay
        = RowWatch::staticMetaObject.method(RowWatch::staticMetaObject.indexOfSlot("relay()"));
    // A property without a notify signal is still read, but its later changes go unnoticed until
    // the row is watched again.
    for (const QMetaProperty& watched : { row.from, row.to, row.alternate }) {
        if (watched.isValid() && watched.hasNotifySignal()) {
            row.connections << connect(object, watched.notifySignal(), watch, relay);
        }
    }
    // Guarded pointers are already null when destroyed is emitted, so the redraw this starts
    // leaves the leg out.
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

// Without a map or with an invalid end, the result is returned without drawn being set, and the
// tile code passes over it.
KVXGeoMapSegmentLines::ScreenLeg KVXGeoMapSegmentLines::_project(const Leg& leg) const
{
    ScreenLeg screen;
    if (!map() || !leg.from.isValid() || !leg.to.isValid()) {
        return screen;
    }
    screen.from = map()->fromCoordinate(leg.from);
    screen.to = map()->fromCoordinate(leg.to);
    screen.alternate = leg.alternate;
    screen.drawn = true;
    return screen;
}

double KVXGeoMapSegmentLines::_margin() const
{
    // How far drawing can reach beyond the leg's own line: the arrow head's size, as computed in
    // _drawLegs, plus 2 pixels to spare. A width of 1 gives 8, a width of 3 gives 11. Keep the two
    // formulas in step, or arrow heads are cut off at tile edges.
    return qMax(_lineWidth, qMax(6.0, _lineWidth * 3)) + 2;
}

QRectF KVXGeoMapSegmentLines::_tileArea(const QPoint& tile) const
{
    return tileArea(tile, QRectF(position(), size()), _tileSize);
}

void KVXGeoMapSegmentLines::_addTiles(const ScreenLeg& leg, QSet<QPoint>& tiles) const
{
    forEachTile(
        leg, QRectF(position(), size()), _tileSize, _margin(), [&tiles](const QPoint& tile) { tiles.insert(tile); });
}

void KVXGeoMapSegmentLines::_objectChanged(const QObject* object)
{
    // The index from object to rows is built only when an object changes after the rows did, so a
    // run of row changes costs no rebuilding. One object may stand in several rows, hence the
    // range below.
    if (_rowsOfObjectStale) {
        _rowsOfObject.clear();
        _rowsOfObject.reserve(_rows.size());
        for (qsizetype i = 0; i < _rows.size(); i++) {
            _rowsOfObject.insert(_rows[i].object.data(), i);
        }
        _rowsOfObjectStale = false;
    }
    const auto [first, last] = _rowsOfObject.equal_range(object);
    for (auto it = first; it != last; ++it) {
        Row& row = _rows[it.value()];
        // The index holds plain pointers; the row's guarded pointer tells whether its object is
        // still alive.
        if (row.object.data() != object) {
            continue;
        }
        row.leg = _readLeg(row);
        // With everything dirty, updatePaintNode projects all rows anyway, so only the leg's
        // coordinates need refreshing here.
        if (_allDirty) {
            continue;
        }
        // The tiles of its old place and of its new one.
        _addTiles(row.screen, _dirtyTiles);
        row.screen = _project(row.leg);
        _addTiles(row.screen, _dirtyTiles);
    }
    emit segmentsChanged();
    update();
}

void KVXGeoMapSegmentLines::_rewatch()
{
    _unwatch();
    if (_model) {
        // Must come before the loop, since _watch reads each row's object through this role.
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
    // An insertion beyond the known rows means that _rows and the model are out of step; reading
    // all of it again brings them together.
    if (first > _rows.size()) {
        _rewatch();
        return;
    }
    // In ascending order, so each row is inserted at its final place: rows already held from first
    // on move up by one each time.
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
    // Clamped to the rows actually held; an empty range after that removes nothing.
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
        // Watched afresh rather than just read again, because the row may now hold a different
        // object.
        _unwatch(_rows[row]);
        _rows[row] = _watch(row);
    }
    _changed();
}

// For changes to the set of legs: it invalidates the object index, notifies, and refits the item.
// _repaintAll is the lighter form for changes of look, which leave legs and area alone.
void KVXGeoMapSegmentLines::_changed()
{
    _rowsOfObjectStale = true;
    emit segmentsChanged();
    _allDirty = true;
    refit();
    update();
}

void KVXGeoMapSegmentLines::_repaintAll()
{
    _allDirty = true;
    update();
}

QRectF KVXGeoMapSegmentLines::paintedArea() const
{
    // With rows or at least one pair of list coordinates the base class decides the area;
    // otherwise it is empty.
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
        _repaintAll();
    }
}

void KVXGeoMapSegmentLines::setAlternateColor(const QColor& color)
{
    if (color != _alternateColor) {
        _alternateColor = color;
        emit alternateColorChanged();
        _repaintAll();
    }
}

void KVXGeoMapSegmentLines::setAlternateProperty(const QString& name)
{
    if (name != _alternateProperty) {
        _alternateProperty = name;
        emit alternatePropertyChanged();
        // The property handles are resolved when a row is watched, so a new name takes effect only
        // by watching all rows again.
        _rewatch();
    }
}

void KVXGeoMapSegmentLines::setLineWidth(double width)
{
    if (!qFuzzyCompare(width + 1, _lineWidth + 1)) {
        _lineWidth = width;
        emit lineWidthChanged();
        _repaintAll();
    }
}

void KVXGeoMapSegmentLines::setDrawLines(bool drawLines)
{
    if (drawLines != _drawLines) {
        _drawLines = drawLines;
        emit drawLinesChanged();
        _repaintAll();
    }
}

void KVXGeoMapSegmentLines::setArrowPosition(int position)
{
    if (position != _arrowPosition) {
        _arrowPosition = position;
        emit arrowPositionChanged();
        _repaintAll();
    }
}

// Model legs first, then those of the list, leaving out legs with an invalid end or a vanished
// object. The count and the screen segments both rest on this, so they cover the same legs.
QList<KVXGeoMapSegmentLines::Leg> KVXGeoMapSegmentLines::_legs() const
{
    QList<Leg> legs;
    legs.reserve(_rows.size() + _lines.size() / 2);
    for (const Row& row : _rows) {
        if (row.object && row.leg.from.isValid() && row.leg.to.isValid()) {
            legs.append(row.leg);
        }
    }
    // The list is flat: even positions start a leg and the following odd ones end it. A last
    // coordinate without a partner is ignored, so five coordinates make two legs.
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

void KVXGeoMapSegmentLines::_drawLegs(QPainter& painter, const QList<const ScreenLeg*>& legs) const
{
    // Plain legs first, the alternate ones over them, so that a collision is never hidden.
    for (int pass = 0; pass < 2; pass++) {
        const QColor color = pass == 0 ? _color : _alternateColor;
        painter.setPen(QPen(color, _lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        for (const ScreenLeg* const leg : legs) {
            if (leg->alternate != (pass == 1)) {
                continue;
            }
            const QPointF from = leg->from;
            const QPointF to = leg->to;
            if (_drawLines) {
                painter.drawLine(from, to);
            }
            const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
            // Position 0 or less means no arrows. A leg shorter than a pixel has no usable
            // direction, and skipping it keeps the division below from dividing by zero.
            if (_arrowPosition <= 0 || length < 1) {
                continue;
            }
            // A filled head, its tip at the position along the leg.
            const QPointF along = (to - from) / length;
            const QPointF across(-along.y(), along.x());
            const double size = qMax(6.0, _lineWidth * 3);
            // The position counts sixteenths of the leg: 8 puts the tip halfway, and values above
            // 15 are held at 15, short of the leg's end.
            const QPointF tip = from + (to - from) * (qBound(1, _arrowPosition, 15) / 16.0);
            const QPolygonF head { tip, tip - along * size + across * size * 0.6,
                tip - along * size - across * size * 0.6 };
            painter.drawPolygon(head);
        }
    }
}

void KVXGeoMapSegmentLines::paint(QPainter* painter)
{
    if (!map()) {
        return;
    }
    QList<ScreenLeg> screens;
    const QList<Leg> legs = _legs();
    screens.reserve(legs.size());
    // _drawLegs does not test drawn. It need not here, as _legs returns only valid ends and the
    // map was checked above.
    for (const Leg& leg : legs) {
        screens.append(_project(leg));
    }
    QList<const ScreenLeg*> drawn;
    drawn.reserve(screens.size());
    // Pointers into screens are taken only once it is filled; appending to it later could move its
    // elements.
    for (const ScreenLeg& screen : std::as_const(screens)) {
        drawn.append(&screen);
    }
    painter->save();
    translateToItem(*painter);
    _drawLegs(*painter, drawn);
    painter->restore();
}

// Compared exactly: tiles hold finished pixels for one view, so the slightest pan, zoom, turn,
// resize or change of pixel ratio makes them all out of date.
bool KVXGeoMapSegmentLines::View::operator==(const View& other) const
{
    return center == other.center && zoomLevel == other.zoomLevel && bearing == other.bearing
        && mapSize == other.mapSize && area == other.area && devicePixelRatio == other.devicePixelRatio;
}

// Needs both a map and a window; updatePaintNode checks them first.
KVXGeoMapSegmentLines::View KVXGeoMapSegmentLines::_view() const
{
    View view;
    view.center = map()->center();
    view.zoomLevel = map()->zoomLevel();
    view.bearing = map()->bearing();
    view.mapSize = map()->size();
    view.area = QRectF(position(), size());
    view.devicePixelRatio = window()->effectiveDevicePixelRatio();
    return view;
}

// Invalid list legs are appended too, undrawn, and rows without an object get an empty projection,
// so that no place from an earlier view survives.
void KVXGeoMapSegmentLines::_projectAll()
{
    for (Row& row : _rows) {
        row.screen = row.object ? _project(row.leg) : ScreenLeg();
    }
    _lineScreens.clear();
    for (int i = 0; i + 1 < _lines.size(); i += 2) {
        Leg leg;
        leg.from = _lines.at(i).value<QGeoCoordinate>();
        leg.to = _lines.at(i + 1).value<QGeoCoordinate>();
        _lineScreens.append(_project(leg));
    }
}

QImage KVXGeoMapSegmentLines::_tileImage(const QRectF& area, const QList<const ScreenLeg*>& legs) const
{
    const double ratio = window()->effectiveDevicePixelRatio();
    // Sized in device pixels: a 32 pixel tile at a ratio of 1.5 makes an image of 48 by 48. With
    // the ratio set on the image, the painter goes on working in the map's pixels.
    QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiasing());
    painter.translate(-area.topLeft());
    _drawLegs(painter, legs);
    return image;
}

// A tile drawn again keeps its node and takes a new texture; one with nothing left to draw keeps
// its node with no area. Nodes are only ever added with a new tree (see updatePaintNode).
void KVXGeoMapSegmentLines::_placeTile(QSGNode* root, const QPoint& tile, const QImage& image)
{
    const QRectF area = _tileArea(tile);
    QSGImageNode* node = _tiles.value(tile);
    if (image.isNull() || area.isEmpty()) {
        if (node) {
            node->setRect(QRectF());
        }
        return;
    }
    QSGTexture* const texture = window()->createTextureFromImage(image);
    if (!node) {
        node = window()->createImageNode();
        // Drawn pixel for pixel on whole pixels of the map.
        node->setFiltering(QSGTexture::Nearest);
        root->appendChildNode(node);
        _tiles.insert(tile, node);
    }
    // The node gives up ownership for the swap, so the old texture is freed exactly once, by the
    // delete below, and only after the node has the new one.
    QSGTexture* const old = node->ownsTexture() ? node->texture() : nullptr;
    node->setOwnsTexture(false);
    node->setTexture(texture);
    node->setOwnsTexture(true);
    delete old;
    // The tile's area is in the map's pixels, while the node's rectangle is relative to this item.
    node->setRect(area.translated(-position()));
    node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
}

void KVXGeoMapSegmentLines::_paintTiles(QSGNode* root, const QHash<QPoint, QList<const ScreenLeg*>>& legsOfTile)
{
    // Many tiles (a pan, a new plan) are cut from one drawing of all their legs: a leg crossing
    // several tiles is drawn once, not once in each.
    if (_dirtyTiles.size() > 16) {
        QRectF bounds;
        QList<const ScreenLeg*> legs;
        for (auto it = legsOfTile.cbegin(); it != legsOfTile.cend(); ++it) {
            bounds |= _tileArea(it.key());
        }
        for (const Row& row : std::as_const(_rows)) {
            if (row.object && row.screen.drawn) {
                legs.append(&row.screen);
            }
        }
        for (const ScreenLeg& leg : std::as_const(_lineScreens)) {
            if (leg.drawn) {
                legs.append(&leg);
            }
        }
        // Covers just the dirty tiles that have legs; if there are none, no image is made.
        const QImage whole = bounds.isEmpty() ? QImage() : _tileImage(bounds, legs);
        const double ratio = whole.devicePixelRatio();
        for (const QPoint& tile : std::as_const(_dirtyTiles)) {
            QImage image;
            if (legsOfTile.contains(tile)) {
                const QRectF area = _tileArea(tile);
                // The offset is turned into device pixels: with bounds starting at 64, a tile at
                // 128 and a ratio of 2, the cut starts 128 pixels in.
                image = whole.copy(
                    QRect(((area.topLeft() - bounds.topLeft()) * ratio).toPoint(), (area.size() * ratio).toSize()));
                image.setDevicePixelRatio(ratio);
            }
            _placeTile(root, tile, image);
        }
        return;
    }
    for (const QPoint& tile : std::as_const(_dirtyTiles)) {
        const QList<const ScreenLeg*> legs = legsOfTile.value(tile);
        // A dirty tile that no leg reaches any more gets a null image, which makes _placeTile
        // blank it.
        _placeTile(root, tile, legs.isEmpty() ? QImage() : _tileImage(_tileArea(tile), legs));
    }
}

// The scene graph calls this with the GUI thread blocked, so rows and dirty tiles can be read and
// changed without a lock. It either builds a new tree for the whole view or replaces single tiles
// in the old one.
QSGNode* KVXGeoMapSegmentLines::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    Q_UNUSED(data)
    if (!oldNode) {
        // First drawn, or the scene graph let go of the tiles with the old node.
        _tiles.clear();
        _allDirty = true;
    }
    if (!map() || !window() || width() <= 0 || height() <= 0) {
        // Deleting the node takes the tile nodes and their textures with it, so _tiles must be
        // emptied as well or it would keep dangling pointers.
        delete oldNode;
        _tiles.clear();
        _allDirty = true;
        return nullptr;
    }
    const int tileSize = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
        ? softwareTileSize
        : hardwareTileSize;
    // Tile numbers mean something only for one tile size, so a change of size makes the whole set
    // void.
    if (tileSize != _tileSize) {
        _tileSize = tileSize;
        _allDirty = true;
    }
    const View view = _view();
    if (!_allDirty && view == _drawnView) {
        // A tile that had nothing to draw has no node: adding one to the drawn tree is left to a
        // new tree, as the software renderer places nodes added under a clipped, moved ancestor
        // wrongly.
        for (const QPoint& tile : std::as_const(_dirtyTiles)) {
            if (!_tiles.contains(tile)) {
                _allDirty = true;
                break;
            }
        }
    }
    QSGNode* root = oldNode;
    if (_allDirty || !(view == _drawnView)) {
        delete oldNode;
        _tiles.clear();
        root = new QSGNode;
        // Must come before the tiles are collected, since _addTiles works on the projections. The
        // dirty tiles gathered so far belong to the old view and are replaced by all tiles the
        // legs reach now.
        _projectAll();
        _dirtyTiles.clear();
        for (const Row& row : std::as_const(_rows)) {
            _addTiles(row.screen, _dirtyTiles);
        }
        for (const ScreenLeg& leg : std::as_const(_lineScreens)) {
            _addTiles(leg, _dirtyTiles);
        }
        _drawnView = view;
        _allDirty = false;
    }
    if (_dirtyTiles.isEmpty()) {
        return root;
    }
    // Each dirty tile with the legs that reach it, in the model's order. A leg far from all of
    // them (most legs, after a drag) is passed over on its bounds alone.
    const QRectF itemArea(position(), size());
    // The same margin as when tiles were marked, so a leg is found again for each tile it made
    // dirty.
    const double margin = _margin();
    QRectF dirtyBounds;
    for (const QPoint& tile : std::as_const(_dirtyTiles)) {
        dirtyBounds |= tileArea(tile, itemArea, _tileSize);
    }
    dirtyBounds.adjust(-margin, -margin, margin, margin);
    QHash<QPoint, QList<const ScreenLeg*>> legsOfTile;
    const auto collect = [&](const ScreenLeg& leg) {
        // Widened by 1 because intersects is false for a rectangle without width or height, as a
        // straight horizontal or vertical leg would have.
        if (!leg.drawn || !QRectF(leg.from, leg.to).normalized().adjusted(-1, -1, 1, 1).intersects(dirtyBounds)) {
            return;
        }
        forEachTile(leg, itemArea, _tileSize, margin, [&](const QPoint& tile) {
            if (_dirtyTiles.contains(tile)) {
                // Stores pointers into _rows and _lineScreens, which stay untouched until
                // _paintTiles is done. All legs on a dirty tile are gathered, not just the moved
                // one, because the tile's image is drawn from nothing.
                legsOfTile[tile].append(&leg);
            }
        });
    };
    for (const Row& row : std::as_const(_rows)) {
        if (row.object) {
            collect(row.screen);
        }
    }
    for (const ScreenLeg& leg : std::as_const(_lineScreens)) {
        collect(leg);
    }
    _paintTiles(root, legsOfTile);
    // Emptied only after painting, which loops over this set.
    _dirtyTiles.clear();
    return root;
}

#include "KVXGeoMapSegmentLines.moc"
