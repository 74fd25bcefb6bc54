/*
 * Makes one delegate object per row of a model, which may be an item model, a list or a number,
 * and places them in the map beside the view. Entry i of _items stands for row i, so inserting,
 * removing and moving rows must keep that order and then renumber the contexts. Row signals of an
 * item model touch just the rows concerned; a new list or number is compared with the former one
 * in _updateList(), and other changes go through _rebuild(). Setting the model or delegate creates
 * nothing until componentComplete().
 */
#include "KVXGeoMapItemView.h"

#include <QtCore/QAbstractItemModel>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace {

const QString indexName = QStringLiteral("index");
const QString modelDataName = QStringLiteral("modelData");

bool isCount(const QVariant& model)
{
    return model.typeId() == QMetaType::Int || model.typeId() == QMetaType::Double;
}

} // namespace

KVXGeoMapItemView::KVXGeoMapItemView(QQuickItem* parent)
    : QQuickItem(parent)
{
}

KVXGeoMapItemView::~KVXGeoMapItemView()
{
    _clear();
}

// Null when the model is a list or a number, which is how the other methods tell the kinds apart.
QAbstractItemModel* KVXGeoMapItemView::_itemModel() const
{
    return qobject_cast<QAbstractItemModel*>(_model.value<QObject*>());
}

void KVXGeoMapItemView::setModel(const QVariant& model)
{
    for (const QMetaObject::Connection& connection : std::as_const(_modelConnections)) {
        disconnect(connection);
    }
    _modelConnections.clear();
    const QVariant oldModel = _model;
    // Has to be asked before _model is replaced, because _itemModel() reads it.
    const bool wasItemModel = _itemModel() != nullptr;
    _model = model;
    QAbstractItemModel* const itemModel = _itemModel();
    if (itemModel) {
        _modelConnections
            << connect(itemModel, &QAbstractItemModel::modelReset, this, &KVXGeoMapItemView::_rebuild)
            << connect(itemModel, &QAbstractItemModel::layoutChanged, this, &KVXGeoMapItemView::_rebuild)
            << connect(itemModel, &QAbstractItemModel::rowsInserted, this, &KVXGeoMapItemView::_rowsInserted)
            << connect(itemModel, &QAbstractItemModel::rowsRemoved, this, &KVXGeoMapItemView::_rowsRemoved)
            << connect(itemModel, &QAbstractItemModel::rowsMoved, this, &KVXGeoMapItemView::_rowsMoved)
            << connect(itemModel, &QAbstractItemModel::dataChanged, this, &KVXGeoMapItemView::_dataChanged);
    }
    emit modelChanged();
    if (!isComponentComplete()) {
        return;
    }
    // Delegates of an item model have role names in their contexts and those of a list don't, so a
    // change to or from an item model starts afresh.
    if (itemModel || wasItemModel) {
        _rebuild();
    } else {
        _updateList(oldModel);
    }
}

void KVXGeoMapItemView::setDelegate(QQmlComponent* delegate)
{
    if (delegate == _delegate) {
        return;
    }
    _delegate = delegate;
    emit delegateChanged();
    if (isComponentComplete()) {
        _rebuild();
    }
}

QList<QObject*> KVXGeoMapItemView::delegateObjects() const
{
    QList<QObject*> objects;
    objects.reserve(_items.size());
    for (const Delegate& item : _items) {
        // Null for a row whose delegate could not be created, so that positions still match rows.
        objects.append(item.object.data());
    }
    return objects;
}

void KVXGeoMapItemView::componentComplete()
{
    QQuickItem::componentComplete();
    _rebuild();
}

void KVXGeoMapItemView::_clear()
{
    for (const Delegate& item : std::as_const(_items)) {
        // The context is a child of its object and goes with it; an entry without an object holds
        // null, which delete ignores.
        delete item.object.data();
    }
    _items.clear();
}

int KVXGeoMapItemView::_listCount(const QVariant& model) const
{
    if (isCount(model)) {
        // A negative number counts as no rows.
        return qMax(0, model.toInt());
    }
    return int(model.toList().size());
}

QVariantMap KVXGeoMapItemView::_roles(int row, const QList<int>& only) const
{
    QVariantMap roles;
    QAbstractItemModel* const itemModel = _itemModel();
    if (!itemModel) {
        return roles;
    }
    const QModelIndex index = itemModel->index(row, 0);
    for (auto it = _roleNames.cbegin(); it != _roleNames.cend(); ++it) {
        // An empty list means all roles, the same convention as in the model's dataChanged signal.
        if (only.isEmpty() || only.contains(it.key())) {
            roles.insert(QString::fromUtf8(it.value()), itemModel->data(index, it.key()));
        }
    }
    return roles;
}

void KVXGeoMapItemView::_setRoles(QQmlContext* context, const QVariantMap& roles)
{
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        context->setContextProperty(it.key(), it.value());
    }
}

KVXGeoMapItemView::Delegate KVXGeoMapItemView::_create(int index, const QVariantMap& roles, const QVariant& modelData)
{
    // The context in which the delegate was written comes first, so that its bindings find the
    // names around it.
    QQmlContext* const parentContext = _delegate->creationContext() ? _delegate->creationContext() : qmlContext(this);
    auto* const context = new QQmlContext(parentContext);
    // Set before beginCreate(), so that the bindings find index, modelData and the roles when they
    // are first evaluated.
    context->setContextProperty(indexName, index);
    context->setContextProperty(modelDataName, modelData);
    _setRoles(context, roles);
    QObject* const object = _delegate->beginCreate(context);
    if (!object) {
        delete context;
        // The caller still stores this empty entry, which keeps the later rows at their own
        // positions.
        return {};
    }
    context->setParent(object);
    if (auto* const item = qobject_cast<QQuickItem*>(object)) {
        // Delegates live in the map, beside the view.
        item->setParentItem(parentItem());
    }
    // The view owns the object, though its visual parent is the map; both are set before
    // completeCreate() finishes the delegate.
    object->setParent(this);
    _delegate->completeCreate();
    return { object, context };
}

void KVXGeoMapItemView::_createRows(int first, int last)
{
    // An empty model arrives here as 0 to -1 and creates nothing.
    if (!_delegate || first > last) {
        return;
    }
    QList<Delegate> created;
    created.reserve(last - first + 1);
    if (_itemModel()) {
        for (int row = first; row <= last; row++) {
            const QVariantMap roles = _roles(row);
            // modelData is the role of that name if the model has one, otherwise the display role.
            created.append(_create(row, roles, roles.value(modelDataName, roles.value(QStringLiteral("display")))));
        }
    } else {
        const bool count = isCount(_model);
        const QVariantList list = count ? QVariantList() : _model.toList();
        for (int row = first; row <= last; row++) {
            // With a number as the model, modelData is the row number itself.
            created.append(_create(row, {}, count ? QVariant(row) : list.value(row)));
        }
    }
    for (int i = 0; i < created.size(); i++) {
        _items.insert(first + i, created.at(i));
    }
}

void KVXGeoMapItemView::_removeRows(int first, int last)
{
    // Rows beyond those held are ignored: with 3 entries, removing 2 to 5 removes just entry 2.
    first = qMax(first, 0);
    last = qMin(last, int(_items.size()) - 1);
    if (first > last) {
        return;
    }
    for (int row = first; row <= last; row++) {
        delete _items.at(row).object.data();
    }
    _items.remove(first, last - first + 1);
}

void KVXGeoMapItemView::_renumberFrom(int row)
{
    for (int i = qMax(row, 0); i < _items.size(); i++) {
        if (QQmlContext* const context = _items.at(i).context) {
            context->setContextProperty(indexName, i);
        }
    }
}

void KVXGeoMapItemView::_rebuild()
{
    _clear();
    QAbstractItemModel* const itemModel = _itemModel();
    // Read again on each rebuild, since a model may change its role names in a reset.
    _roleNames = itemModel ? itemModel->roleNames() : QHash<int, QByteArray>();
    const int count = itemModel ? itemModel->rowCount() : _listCount(_model);
    _createRows(0, count - 1);
}

void KVXGeoMapItemView::_rowsInserted(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows have delegates; changes under a parent row are passed over.
    if (parent.isValid() || !isComponentComplete()) {
        return;
    }
    if (first > _items.size()) {
        // Rows the view never saw: start again from what the model holds.
        _rebuild();
        return;
    }
    _createRows(first, last);
    // The new rows received their index in _create(); those pushed down behind them still carry
    // the old one.
    _renumberFrom(last + 1);
}

void KVXGeoMapItemView::_rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !isComponentComplete()) {
        return;
    }
    _removeRows(first, last);
    _renumberFrom(first);
}

void KVXGeoMapItemView::_rowsMoved(
    const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row)
{
    if (parent.isValid() || destination.isValid() || !isComponentComplete() || start < 0 || end >= _items.size()) {
        _rebuild();
        return;
    }
    // The entries are moved rather than made again, so the delegates keep their state.
    const QList<Delegate> moved = _items.mid(start, end - start + 1);
    _items.remove(start, end - start + 1);
    // The destination row counts the rows before the move.
    const int to = row > end ? row - int(moved.size()) : row;
    for (int i = 0; i < moved.size(); i++) {
        _items.insert(to + i, moved.at(i));
    }
    // Rows before both the old and the new place keep their numbers.
    _renumberFrom(qMin(start, to));
}

void KVXGeoMapItemView::_dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!isComponentComplete() || topLeft.parent().isValid()) {
        return;
    }
    // The range is cut to the rows held here.
    const int last = qMin(bottomRight.row(), int(_items.size()) - 1);
    for (int row = qMax(topLeft.row(), 0); row <= last; row++) {
        QQmlContext* const context = _items.at(row).context;
        if (!context) {
            continue;
        }
        const QVariantMap values = _roles(row, roles);
        _setRoles(context, values);
        if (roles.isEmpty() || values.contains(modelDataName) || values.contains(QStringLiteral("display"))) {
            // If only display changed, values may lack a modelData role that takes precedence, so
            // the whole row is read before choosing.
            const QVariantMap all = roles.isEmpty() ? values : _roles(row);
            context->setContextProperty(modelDataName, all.value(modelDataName, all.value(QStringLiteral("display"))));
        }
    }
}

void KVXGeoMapItemView::_updateList(const QVariant& oldModel)
{
    if (!_delegate) {
        _clear();
        return;
    }
    const bool count = isCount(_model);
    const bool wasCount = isCount(oldModel);
    const QVariantList list = count ? QVariantList() : _model.toList();
    const QVariantList oldList = wasCount ? QVariantList() : oldModel.toList();
    const int newCount = count ? qMax(0, _model.toInt()) : int(list.size());
    // Rows up to here keep their delegates. Going from 5 to 3 updates 3 and removes entries 3 and
    // 4; going from 3 to 5 updates 3 and creates rows 3 and 4.
    const int common = qMin(newCount, int(_items.size()));
    for (int row = 0; row < common; row++) {
        QQmlContext* const context = _items.at(row).context;
        if (!context) {
            continue;
        }
        const QVariant element = count ? QVariant(row) : list.at(row);
        // value() gives an invalid variant where the old list was shorter, and that differs from
        // any valid element.
        const QVariant oldElement = wasCount ? QVariant(row) : oldList.value(row);
        // An unchanged element keeps its delegate's bindings as they are.
        if (element.typeId() != oldElement.typeId() || element != oldElement) {
            context->setContextProperty(modelDataName, element);
        }
    }
    // Only the tail shrinks or grows, so no index needs renumbering.
    _removeRows(common, int(_items.size()) - 1);
    _createRows(common, newCount - 1);
}
