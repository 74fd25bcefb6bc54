/*
 * Backs a QML list property with a plain QList of object pointers, which QML fills and reads
 * through four static callbacks.
 */
#include "ToolStripActionList.h"

ToolStripActionList::ToolStripActionList(QObject* parent)
    : QObject(parent)
{
}

QQmlListProperty<QObject> ToolStripActionList::model()
{
    // Passes the address of _objectList, not a copy, so the property is a live view that must not
    // outlive this object.
    return QQmlListProperty<QObject>(this, &_objectList, &ToolStripActionList::_append, &ToolStripActionList::_count,
        &ToolStripActionList::_at, &ToolStripActionList::_clear);
}

void ToolStripActionList::_append(QQmlListProperty<QObject>* list, QObject* object)
{
    static_cast<QList<QObject*>*>(list->data)->append(object);
}

qsizetype ToolStripActionList::_count(QQmlListProperty<QObject>* list)
{
    return static_cast<QList<QObject*>*>(list->data)->count();
}

QObject* ToolStripActionList::_at(QQmlListProperty<QObject>* list, qsizetype index)
{
    // The index must lie between 0 and count - 1.
    return static_cast<QList<QObject*>*>(list->data)->at(index);
}

void ToolStripActionList::_clear(QQmlListProperty<QObject>* list)
{
    // Drops the pointers without deleting the objects.
    static_cast<QList<QObject*>*>(list->data)->clear();
}
