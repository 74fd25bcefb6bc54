#pragma once

// The geoservice plug-in interface and the registry through which QML finds a plug-in by its
// provider name. A factory creates the mapping engine (the only kind of engine this layer has);
// geocoding, routing and places are asked for only so that a factory can refuse them.
//
// Threading: GUI thread. The registry is process-wide and filled before any map is made.

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QQmlEngine;

namespace KVXLocation {

class QGeoTiledMappingManagerEngine;

class QGeoServiceProvider
{
public:
    enum Error {
        NoError,
        NotSupportedError,
        UnknownParameterError,
        MissingRequiredParameterError,
        ConnectionError,
        LoaderError,
    };
};

class QGeoServiceProviderFactory
{
public:
    virtual ~QGeoServiceProviderFactory() = default;

    virtual QObject* createGeocodingManagerEngine(
        const QVariantMap& parameters, QGeoServiceProvider::Error* error, QString* errorString) const = 0;
    virtual QGeoTiledMappingManagerEngine* createMappingManagerEngine(
        const QVariantMap& parameters, QGeoServiceProvider::Error* error, QString* errorString) const = 0;
    virtual QObject* createRoutingManagerEngine(
        const QVariantMap& parameters, QGeoServiceProvider::Error* error, QString* errorString) const = 0;
    virtual QObject* createPlaceManagerEngine(
        const QVariantMap& parameters, QGeoServiceProvider::Error* error, QString* errorString) const = 0;
    virtual void setQmlEngine(QQmlEngine* engine) = 0;
};

class QGeoServiceProviderRegistry
{
public:
    struct Entry {
        QGeoServiceProviderFactory* factory = nullptr; // not owned; lives as long as the process
        QJsonObject metadata;
    };

    // The metadata carries "Provider", "Keys", "Version", "Experimental" and "Features".
    static void registerFactory(QGeoServiceProviderFactory* factory, const QJsonObject& metadata);
    // Null when no plug-in has that provider name.
    static QGeoServiceProviderFactory* factory(const QString& providerName);
    static QJsonObject metadata(const QString& providerName);
};

} // namespace KVXLocation
