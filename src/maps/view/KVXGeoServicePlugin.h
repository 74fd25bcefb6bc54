/*
 * Keeps the name and parameters set from QML, and the engine and map type objects offered to a
 * map. Because it is a QQmlParserStatus, the QML engine calls componentComplete() after the
 * element's initial properties are set, so name and parameters can be written in either order.
 * Being attached is not stored separately but read from _engine, so mappingEngine() is null
 * exactly while isAttached() is false.
 */
#pragma once

// QML's "Plugin": chooses a geoservice plug-in by name and makes its mapping engine, with the QML
// engine's network manager, once the component is complete.
//
// Threading: GUI thread.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>
#include <QtQml/QQmlParserStatus>

#include <memory>

class KVXGeoMapTypeObject;

namespace KVXLocation {
class QGeoTiledMappingManagerEngine;
}

class KVXGeoServicePlugin : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QVariantMap parameters READ parameters WRITE setParameters NOTIFY parametersChanged)
    Q_PROPERTY(QList<QObject*> supportedMapTypes READ supportedMapTypes NOTIFY supportedMapTypesChanged)
    Q_PROPERTY(bool isAttached READ isAttached NOTIFY attached)

public:
    explicit KVXGeoServicePlugin(QObject* parent = nullptr);
    // Defined out of line because std::unique_ptr needs the complete engine type to delete it, and
    // here that type is only forward declared.
    ~KVXGeoServicePlugin() override;

    const QString& name() const { return _name; }
    void setName(const QString& name);
    const QVariantMap& parameters() const { return _parameters; }
    void setParameters(const QVariantMap& parameters);
    QList<QObject*> supportedMapTypes() const { return _mapTypes; }
    bool isAttached() const { return _engine != nullptr; }

    KVXLocation::QGeoTiledMappingManagerEngine* mappingEngine() const { return _engine.get(); }
    KVXGeoMapTypeObject* mapTypeById(int mapId) const;

    void classBegin() override { }
    void componentComplete() override;

signals:
    void nameChanged();
    void parametersChanged();
    void supportedMapTypesChanged();
    void attached();

private:
    void _attach();

    QString _name;
    QVariantMap _parameters;
    bool _complete = false;
    // Destroyed as a member, so before ~QObject() deletes remaining children: a map type object
    // must not use the engine in its destructor.
    std::unique_ptr<KVXLocation::QGeoTiledMappingManagerEngine> _engine;
    QList<QObject*> _mapTypes; // children
};
