#pragma once

// QML's "MapItemView": one delegate object per row of its model (a list model, a list or a count),
// placed in the Map beside the view. The delegates stay as long as their rows do: a list model's
// changed rows give their delegates the new role values, inserted and removed rows add and drop
// only their own delegates (the others learn their new index), and a reset makes them all again.
// A new list of the same length gives each delegate its new element; a longer or shorter one adds
// or drops delegates at the end.
//
// Threading: GUI thread.

#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>

class QAbstractItemModel;
class QQmlContext;

class KVXGeoMapItemView : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)

public:
    explicit KVXGeoMapItemView(QQuickItem* parent = nullptr);
    ~KVXGeoMapItemView() override;

    QVariant model() const { return _model; }
    void setModel(const QVariant& model);
    QQmlComponent* delegate() const { return _delegate; }
    void setDelegate(QQmlComponent* delegate);

    // The delegate objects in row order (null where a delegate failed to create): for tests.
    QList<QObject*> delegateObjects() const;

signals:
    void modelChanged();
    void delegateChanged();

protected:
    void componentComplete() override;

private:
    struct Delegate {
        QPointer<QObject> object;
        QPointer<QQmlContext> context;
    };

    QAbstractItemModel* _itemModel() const;
    void _rebuild();
    void _clear();
    // The delegates of rows first to last of what the model or list holds now.
    void _createRows(int first, int last);
    void _removeRows(int first, int last);
    void _renumberFrom(int row);
    void _rowsInserted(const QModelIndex& parent, int first, int last);
    void _rowsRemoved(const QModelIndex& parent, int first, int last);
    void _rowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);
    void _dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    // A list or count that follows a list or count: the delegates of the common rows take the new
    // elements, the rest are added or dropped.
    void _updateList(const QVariant& oldModel);
    QVariantMap _roles(int row, const QList<int>& only = {}) const;
    void _setRoles(QQmlContext* context, const QVariantMap& roles);
    Delegate _create(int index, const QVariantMap& roles, const QVariant& modelData);
    int _listCount(const QVariant& model) const;
    QVariant _listElement(const QVariant& model, int row) const;

    QVariant _model;
    QPointer<QQmlComponent> _delegate;
    QList<Delegate> _items;
    QHash<int, QByteArray> _roleNames;
    QList<QMetaObject::Connection> _modelConnections;
};
