#include "KVXGeoMapItemView.h"

#include <QtCore/QAbstractItemModel>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

KVXGeoMapItemView::KVXGeoMapItemView(QQuickItem* parent)
    : QQuickItem(parent)
{
}

KVXGeoMapItemView::~KVXGeoMapItemView()
{
    _clear();
}

void KVXGeoMapItemView::setModel(const QVariant& model)
{
    for (const QMetaObject::Connection& connection : _modelConnections) {
        disconnect(connection);
    }
    _model = model;
    if (auto* const itemModel = qobject_cast<QAbstractItemModel*>(model.value<QObject*>())) {
        _modelConnections[0] = connect(itemModel, &QAbstractItemModel::modelReset, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[1]
            = connect(itemModel, &QAbstractItemModel::rowsInserted, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[2] = connect(itemModel, &QAbstractItemModel::rowsRemoved, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[3] = connect(itemModel, &QAbstractItemModel::dataChanged, this, &KVXGeoMapItemView::_rebuild);
    }
    emit modelChanged();
    if (isComponentComplete()) {
        _rebuild();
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

void KVXGeoMapItemView::componentComplete()
{
    QQuickItem::componentComplete();
    _rebuild();
}

void KVXGeoMapItemView::_clear()
{
    for (const QPointer<QObject>& item : std::as_const(_items)) {
        delete item.data();
    }
    _items.clear();
}

QObject* KVXGeoMapItemView::_create(int index, const QVariantMap& roles, const QVariant& modelData)
{
    QQmlContext* const parentContext = _delegate->creationContext() ? _delegate->creationContext() : qmlContext(this);
    auto* const context = new QQmlContext(parentContext);
    context->setContextProperty(QStringLiteral("index"), index);
    context->setContextProperty(QStringLiteral("modelData"), modelData);
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        context->setContextProperty(it.key(), it.value());
    }
    QObject* const object = _delegate->beginCreate(context);
    if (!object) {
        delete context;
        return nullptr;
    }
    context->setParent(object);
    if (auto* const item = qobject_cast<QQuickItem*>(object)) {
        // Delegates live in the map, beside the view.
        item->setParentItem(parentItem());
    }
    object->setParent(this);
    _delegate->completeCreate();
    return object;
}

void KVXGeoMapItemView::_rebuild()
{
    _clear();
    if (!_delegate) {
        return;
    }
    if (auto* const itemModel = qobject_cast<QAbstractItemModel*>(_model.value<QObject*>())) {
        const QHash<int, QByteArray> roleNames = itemModel->roleNames();
        for (int row = 0; row < itemModel->rowCount(); row++) {
            QVariantMap roles;
            const QModelIndex index = itemModel->index(row, 0);
            for (auto it = roleNames.cbegin(); it != roleNames.cend(); ++it) {
                roles.insert(QString::fromUtf8(it.value()), itemModel->data(index, it.key()));
            }
            _items.append(
                _create(row, roles, roles.value(QStringLiteral("modelData"), roles.value(QStringLiteral("display")))));
        }
        return;
    }
    if (_model.typeId() == QMetaType::Int || _model.typeId() == QMetaType::Double) {
        for (int i = 0; i < _model.toInt(); i++) {
            _items.append(_create(i, {}, i));
        }
        return;
    }
    const QVariantList list = _model.toList();
    for (int i = 0; i < list.size(); i++) {
        _items.append(_create(i, {}, list.at(i)));
    }
}
