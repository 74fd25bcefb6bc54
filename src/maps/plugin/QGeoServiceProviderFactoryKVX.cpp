/*
 * Registers one process-wide factory object and builds the tiled mapping engine when it is asked
 * for one. The three other create methods go through one helper that reports NotSupportedError and
 * returns null. A QML engine set through setQmlEngine() before a mapping engine is created lends
 * that engine its network manager; one set later has no effect on mapping engines that already
 * exist.
 */
#include "QGeoServiceProviderFactoryKVX.h"

#include "KVXLoggingCategory.h"
#include "QGeoTiledMappingManagerEngineKVX.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>

#include <mutex>

KVX_LOGGING_CATEGORY(QGeoServiceProviderFactoryKVXLog, "kvx.qtlocationplugin.qgeoserviceproviderfactorykvx")

namespace {

// Callers may pass null for either out pointer, so each is tested before it is written. The text
// is looked up under the translation context QGeoServiceProviderFactoryKVX.
QObject* refuse(KVXLocation::QGeoServiceProvider::Error* error, QString* errorString, const char* text)
{
    if (error) {
        *error = KVXLocation::QGeoServiceProvider::NotSupportedError;
    }
    if (errorString) {
        *errorString = QCoreApplication::translate("QGeoServiceProviderFactoryKVX", text);
    }
    return nullptr;
}

} // namespace

QGeoServiceProviderFactoryKVX::~QGeoServiceProviderFactoryKVX() = default;

QJsonObject QGeoServiceProviderFactoryKVX::pluginMetadata()
{
    return QJsonObject {
        { "Provider", "Korvane" },
        { "Keys", QJsonArray { "kvx-maps" } },
        { "Version", 101 },
        { "Experimental", false },
        { "Features", QJsonArray { "OnlineMappingFeature", "OfflineMappingFeature" } },
    };
}

void QGeoServiceProviderFactoryKVX::registerPlugin()
{
    // Later calls return without registering again, and a caller that arrives during the first
    // registration waits until it is done.
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives as long as the process, as a static plug-in does.
        static QGeoServiceProviderFactoryKVX factory;
        KVXLocation::QGeoServiceProviderRegistry::registerFactory(&factory, pluginMetadata());
    });
}

QObject* QGeoServiceProviderFactoryKVX::createGeocodingManagerEngine(
    const QVariantMap&, KVXLocation::QGeoServiceProvider::Error* error, QString* errorString) const
{
    return refuse(error, errorString, "Geocoding Not Supported");
}

KVXLocation::QGeoTiledMappingManagerEngine* QGeoServiceProviderFactoryKVX::createMappingManagerEngine(
    const QVariantMap& parameters, KVXLocation::QGeoServiceProvider::Error* error, QString* errorString) const
{
    if (error) {
        *error = KVXLocation::QGeoServiceProvider::NoError;
    }
    if (errorString) {
        errorString->clear();
    }
    // The QPointer reads as null once the QML engine is destroyed, and a null manager makes the
    // mapping engine create its own.
    QNetworkAccessManager* const networkManager = _engine ? _engine->networkAccessManager() : nullptr;
    return new QGeoTiledMappingManagerEngineKVX(parameters, error, errorString, networkManager);
}

QObject* QGeoServiceProviderFactoryKVX::createRoutingManagerEngine(
    const QVariantMap&, KVXLocation::QGeoServiceProvider::Error* error, QString* errorString) const
{
    return refuse(error, errorString, "Routing Not Supported");
}

QObject* QGeoServiceProviderFactoryKVX::createPlaceManagerEngine(
    const QVariantMap&, KVXLocation::QGeoServiceProvider::Error* error, QString* errorString) const
{
    return refuse(error, errorString, "Place Not Supported");
}
