/*
 * Turns a service name and parameters into a mapping engine and a list of map type objects for
 * QML. Attaching waits for componentComplete; after that a changed name attaches again, while
 * changed parameters are only stored for the next attach.
 */
#include "KVXGeoServicePlugin.h"

#include "KVXGeoMapTypeObject.h"
#include "QGeoServiceProvider.h"
#include "QGeoTiledMappingManagerEngine.h"

#include <QtQml/QQmlEngine>

KVXGeoServicePlugin::KVXGeoServicePlugin(QObject* parent)
    : QObject(parent)
{
}

KVXGeoServicePlugin::~KVXGeoServicePlugin() = default;

void KVXGeoServicePlugin::setName(const QString& name)
{
    if (name == _name) {
        return;
    }
    _name = name;
    emit nameChanged();
    // QML may set name before parameters, so attaching earlier could build the engine from
    // incomplete settings.
    if (_complete) {
        _attach();
    }
}

void KVXGeoServicePlugin::setParameters(const QVariantMap& parameters)
{
    if (parameters == _parameters) {
        return;
    }
    _parameters = parameters;
    emit parametersChanged();
}

void KVXGeoServicePlugin::componentComplete()
{
    _complete = true;
    _attach();
}

KVXGeoMapTypeObject* KVXGeoServicePlugin::mapTypeById(int mapId) const
{
    for (QObject* object : _mapTypes) {
        // The cast holds because _attach puts only KVXGeoMapTypeObject in the list.
        auto* const mapType = static_cast<KVXGeoMapTypeObject*>(object);
        if (mapType->mapId() == mapId) {
            return mapType;
        }
    }
    return nullptr;
}

void KVXGeoServicePlugin::_attach()
{
    KVXLocation::QGeoServiceProviderFactory* const factory = KVXLocation::QGeoServiceProviderRegistry::factory(_name);
    if (!factory) {
        qWarning() << "No geoservice plug-in named" << _name;
        return;
    }
    factory->setQmlEngine(qmlEngine(this));
    KVXLocation::QGeoServiceProvider::Error error = KVXLocation::QGeoServiceProvider::NoError;
    QString errorString;
    _engine.reset(factory->createMappingManagerEngine(_parameters, &error, &errorString));
    // Pointers handed out by mapTypeById end here.
    qDeleteAll(_mapTypes);
    _mapTypes.clear();
    if (_engine) {
        for (const KVXLocation::QGeoMapType& mapType : _engine->supportedMapTypes()) {
            _mapTypes.append(new KVXGeoMapTypeObject(mapType, this));
        }
    }
    // Sent once the list is filled, so handlers read the new types, or an empty list if no engine
    // was created.
    emit supportedMapTypesChanged();
    emit attached();
}
