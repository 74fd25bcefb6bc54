#pragma once

// The actions of one tool strip, declared in QML with list syntax; the strip takes it as its model.
// The actions belong to the QML that declared them.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtQml/QQmlListProperty>

class ToolStripActionList : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QQmlListProperty<QObject> model READ model NOTIFY modelChanged)

public:
    explicit ToolStripActionList(QObject* parent = nullptr);

    QQmlListProperty<QObject> model();
    const QList<QObject*>& actions() const { return _objectList; }

signals:
    void modelChanged();

private:
    static void _append(QQmlListProperty<QObject>* list, QObject* object);
    static qsizetype _count(QQmlListProperty<QObject>* list);
    static QObject* _at(QQmlListProperty<QObject>* list, qsizetype index);
    static void _clear(QQmlListProperty<QObject>* list);

    QList<QObject*> _objectList;
};
