#pragma once

// The "Korvane" geoservice plug-in (key "kvx-maps"): mapping only; geocoding, routing and places
// are refused as not supported. registerPlugin() enters it in the layer's registry once.
//
// Threading: GUI thread.

#include "QGeoServiceProvider.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

class QGeoServiceProviderFactoryKVX : public QObject, public KVXLocation::QGeoServiceProviderFactory
{
    Q_OBJECT

public:
    QGeoServiceProviderFactoryKVX() = default;
    ~QGeoServiceProviderFactoryKVX() override;

    static void registerPlugin();
    static QJsonObject pluginMetadata();

    QObject* createGeocodingManagerEngine(const QVariantMap& parameters, KVXLocation::QGeoServiceProvider::Error* error,
        QString* errorString) const override;
    KVXLocation::QGeoTiledMappingManagerEngine* createMappingManagerEngine(const QVariantMap& parameters,
        KVXLocation::QGeoServiceProvider::Error* error, QString* errorString) const override;
    QObject* createRoutingManagerEngine(const QVariantMap& parameters, KVXLocation::QGeoServiceProvider::Error* error,
        QString* errorString) const override;
    QObject* createPlaceManagerEngine(const QVariantMap& parameters, KVXLocation::QGeoServiceProvider::Error* error,
        QString* errorString) const override;
    void setQmlEngine(QQmlEngine* engine) override { _engine = engine; }

private:
    QPointer<QQmlEngine> _engine;
};
