/*
 * Holds an ordered list of QObject pointers and tells attached views how it changes. Objects added
 * by append or insert are adopted first, then placed by _insertObjects, and the model is marked
 * dirty last; removeAt undoes the connection and leaves the row change to removeRows. The flag
 * _externalBeginResetModel, set between beginReset and endReset, makes the changing methods leave
 * out their own row and reset notifications, since the outer reset covers them.
 */
#include "QmlObjectListModel.h"

#include <QtCore/QMetaMethod>
#include <QtQml/QQmlEngine>

namespace {

QMetaMethod childDirtySignal(const QObject* object)
{
    static const QByteArray signature = QMetaObject::normalizedSignature("dirtyChanged(bool)");
    const QMetaObject* meta = object->metaObject();
    // The lookup includes inherited signals. An element without the signal yields an invalid
    // method, which callers test before connecting or disconnecting.
    const int index = meta->indexOfSignal(signature.constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

QMetaMethod childDirtySlot(const QmlObjectListModel* model)
{
    const QMetaObject* meta = model->metaObject();
    // The slot is found by its text signature, so renaming it or changing its parameter means
    // changing this string too.
    return meta->method(meta->indexOfSlot("_childDirtyChanged(bool)"));
}

} // namespace

QmlObjectListModel::QmlObjectListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

QmlObjectListModel::~QmlObjectListModel() = default;

QObject* QmlObjectListModel::get(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return _objectList[index];
}

void QmlObjectListModel::setDirty(bool dirty)
{
    if (_dirty == dirty) {
        return;
    }
    _dirty = dirty;
    // Only clearing is passed down to the elements. The flag is already false by now, so a
    // connected element that answers with dirtyChanged(false) leaves it false and merely causes
    // one more dirtyChanged from the model.
    if (!dirty) {
        for (QObject* object : std::as_const(_objectList)) {
            // setProperty on an object without this property would add a dynamic one, hence the
            // check.
            if (object && object->property("dirty").isValid()) {
                object->setProperty("dirty", false);
            }
        }
    }
    emit dirtyChanged(_dirty);
}

void QmlObjectListModel::_childDirtyChanged(bool dirty)
{
    // A clean element never clears the model's flag; the signal goes out every time regardless.
    _dirty |= dirty;
    emit dirtyChanged(_dirty);
}

void QmlObjectListModel::_markDirty()
{
    setDirty(true);
}

void QmlObjectListModel::_adopt(QObject* object)
{
    if (!object) {
        return;
    }
    // Without explicit C++ ownership, the QML engine could garbage-collect a parentless object
    // that reached it through an invokable method such as get.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    const QMetaMethod signal = childDirtySignal(object);
    if (signal.isValid()) {
        connect(object, signal, this, childDirtySlot(this));
    }
}

void QmlObjectListModel::append(QObject* object)
{
    insert(count(), object);
}

void QmlObjectListModel::append(const QList<QObject*>& objects)
{
    insert(count(), objects);
}

void QmlObjectListModel::insert(int index, QObject* object)
{
    // A null object still makes a list of one, so it gets a row of its own; _adopt skips it.
    insert(index, QList<QObject*> { object });
}

void QmlObjectListModel::insert(int index, const QList<QObject*>& objects)
{
    // An index equal to the count is valid and appends.
    if (index < 0 || index > count()) {
        qWarning() << "Invalid index index:count" << index << count();
        return;
    }
    if (objects.isEmpty()) {
        return;
    }
    for (QObject* object : objects) {
        _adopt(object);
    }
    _insertObjects(index, objects);
    // Marked after the rows are in place, so a handler of dirtyChanged sees the new contents.
    _markDirty();
}

// Views must see the rows change between the begin and end notifications, so the list is changed
// inside the bracket rather than before it. Inside a bracketed reset there are no row notifications:
// views rebuild from scratch when it ends, and row changes announced within a reset break them.
void QmlObjectListModel::_insertObjects(int index, const QList<QObject*>& objects)
{
    if (!_externalBeginResetModel) {
        // The last row is inclusive: three objects inserted at index 2 are announced as rows 2 to
        // 4.
        beginInsertRows(QModelIndex(), index, index + int(objects.count()) - 1);
    }
    for (qsizetype i = 0; i < objects.count(); i++) {
        _objectList.insert(index + i, objects[i]);
    }
    if (!_externalBeginResetModel) {
        endInsertRows();
    }
    // Unlike clear and swapObjectList, this signals the count during a bracketed reset as well.
    emit countChanged(count());
}

QObject* QmlObjectListModel::removeAt(int index)
{
    if (index < 0 || index >= count()) {
        qWarning() << "Invalid index index:count" << index << count();
        return nullptr;
    }
    QObject* removed = _objectList[index];
    if (removed) {
        // The caller may keep the element alive, so it is disconnected; otherwise its later
        // changes would still mark this model dirty.
        const QMetaMethod signal = childDirtySignal(removed);
        if (signal.isValid()) {
            disconnect(removed, signal, this, childDirtySlot(this));
        }
    }
    removeRows(index, 1);
    _markDirty();
    return removed;
}

void QmlObjectListModel::clear()
{
    if (!_externalBeginResetModel) {
        beginResetModel();
    }
    _objectList.clear();
    if (!_externalBeginResetModel) {
        endResetModel();
        emit countChanged(count());
    }
}

void QmlObjectListModel::clearAndDeleteContents()
{
    for (QObject* object : std::as_const(_objectList)) {
        if (object) {
            // Deletion waits for the event loop, so the objects still exist while clear empties
            // the list and views let go of their rows.
            object->deleteLater();
        }
    }
    clear();
}

QList<QObject*> QmlObjectListModel::swapObjectList(const QList<QObject*>& newList)
{
    if (!_externalBeginResetModel) {
        beginResetModel();
    }
    QList<QObject*> oldList = _objectList;
    _objectList = newList;
    if (!_externalBeginResetModel) {
        endResetModel();
        emit countChanged(count());
    }
    return oldList;
}

void QmlObjectListModel::beginReset()
{
    if (_externalBeginResetModel) {
        qWarning() << "QmlObjectListModel::beginReset already set";
    }
    // Set before the reset is announced, so code reacting to that announcement already finds row
    // notifications switched off.
    _externalBeginResetModel = true;
    beginResetModel();
}

void QmlObjectListModel::endReset()
{
    if (!_externalBeginResetModel) {
        qWarning() << "QmlObjectListModel::endReset begin not set";
    }
    // Cleared before the reset ends, so a handler of modelReset that changes the list sends
    // ordinary row notifications again.
    _externalBeginResetModel = false;
    endResetModel();
}

int QmlObjectListModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return count();
}

QVariant QmlObjectListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return QVariant();
    }
    QObject* object = _objectList[index.row()];
    switch (role) {
    case ObjectRole:
        // A null entry gives a valid variant holding a null pointer, unlike the invalid variant
        // returned for a bad index.
        return QVariant::fromValue(object);
    case TextRole:
        return object ? object->objectName() : QString();
    default:
        return QVariant();
    }
}

bool QmlObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != ObjectRole || !index.isValid() || index.row() < 0 || index.row() >= count()) {
        return false;
    }
    // A value that does not convert to a QObject pointer is stored as null.
    _objectList.replace(index.row(), value.value<QObject*>());
    emit dataChanged(index, index);
    return true;
}

bool QmlObjectListModel::insertRows(int position, int rows, const QModelIndex& parent)
{
    Q_UNUSED(parent)
    if (position < 0 || position > count()) {
        qWarning() << "Invalid position position:count" << position << count();
        return false;
    }
    if (rows <= 0) {
        return false;
    }
    // These rows bypass insert because null entries have nothing to adopt.
    _insertObjects(position, QList<QObject*>(rows, nullptr));
    return true;
}

bool QmlObjectListModel::removeRows(int position, int rows, const QModelIndex& parent)
{
    Q_UNUSED(parent)
    if (position < 0 || position >= count()) {
        qWarning() << "Invalid position position:count" << position << count();
        return false;
    }
    // With 5 entries and position 3, two rows are accepted (3 + 2 = 5) and removed as rows 3 to 4;
    // three rows are refused.
    if (rows <= 0 || position + rows > count()) {
        qWarning() << "Invalid rows position:rows:count" << position << rows << count();
        return false;
    }
    if (!_externalBeginResetModel) {
        beginRemoveRows(QModelIndex(), position, position + rows - 1);
    }
    _objectList.remove(position, rows);
    if (!_externalBeginResetModel) {
        endRemoveRows();
    }
    emit countChanged(count());
    return true;
}

QHash<int, QByteArray> QmlObjectListModel::roleNames() const
{
    return { { ObjectRole, QByteArrayLiteral("object") }, { TextRole, QByteArrayLiteral("text") } };
}
