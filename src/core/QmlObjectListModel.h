#pragma once

// The list model through which ordered lists of the system's QObjects reach QML: roles "object"
// and "text", a count for bindings and a dirty flag aggregated over membership changes and the
// elements' own dirtyChanged(bool) signals. The model never deletes an element on its own; only
// clearAndDeleteContents ends the elements' lives.
//
// Threading: GUI thread only.

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

class QmlObjectListModel : public QAbstractListModel
{
    Q_OBJECT

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    static constexpr int ObjectRole = Qt::UserRole;
    static constexpr int TextRole = Qt::UserRole + 1;

    explicit QmlObjectListModel(QObject* parent = nullptr);
    ~QmlObjectListModel() override;

    Q_INVOKABLE QObject* get(int index);

    int count() const { return int(_objectList.count()); }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

    void append(QObject* object);
    void append(const QList<QObject*>& objects);
    void insert(int index, QObject* object);
    void insert(int index, const QList<QObject*>& objects);
    // The caller takes over the returned element.
    QObject* removeAt(int index);
    void clear();
    void clearAndDeleteContents();
    QList<QObject*> swapObjectList(const QList<QObject*>& newList);

    // Brackets many changes in one model reset; clear and swapObjectList then neither reset nor
    // signal the count on their own.
    void beginReset();
    void endReset();

    // Unchecked: 0 <= index < count is the caller's duty.
    QObject* operator[](int index) const { return _objectList[index]; }
    template <class T> T objectAt(int index) const { return qobject_cast<T>(_objectList[index]); }
    const QList<QObject*>& objectList() const { return _objectList; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Rows inserted from outside hold null entries until setData fills them: the model cannot create
    // elements, yet the rows it announces must exist.
    bool insertRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged(int count);
    void dirtyChanged(bool dirtyChanged);

private slots:
    void _childDirtyChanged(bool dirty);

private:
    void _adopt(QObject* object);
    void _insertObjects(int index, const QList<QObject*>& objects);
    void _markDirty();

    QList<QObject*> _objectList;
    bool _dirty = false;
    bool _externalBeginResetModel = false;
};
