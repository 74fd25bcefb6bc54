#pragma once

// QML's "MapItemView": one delegate object per row of its model (a list model, a list or a count),
// placed in the Map beside the view; the objects are made again when the model changes.
//
// Threading: GUI thread.

#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>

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

signals:
    void modelChanged();
    void delegateChanged();

protected:
    void componentComplete() override;

private:
    void _rebuild();
    void _clear();
    QObject* _create(int index, const QVariantMap& roles, const QVariant& modelData);

    QVariant _model;
    QPointer<QQmlComponent> _delegate;
    QList<QPointer<QObject>> _items;
    QMetaObject::Connection _modelConnections[4];
};
