/*
 * Makes the map view usable from QML: the geoservice plug-in is registered first, then the element
 * types, and last a singleton shared with C++. It has to run before any QML that imports
 * "Korvane.Location" is loaded, since the import is resolved against these registrations.
 */
#include "KVXMapViewQmlTypes.h"

#include "KVXGeoMap.h"
#include "KVXGeoMapCircle.h"
#include "KVXGeoMapItemView.h"
#include "KVXGeoMapPolygon.h"
#include "KVXGeoMapPolyline.h"
#include "KVXGeoMapQuickItem.h"
#include "KVXGeoMapSegmentLines.h"
#include "KVXGeoMapTypeObject.h"
#include "KVXGeoServicePlugin.h"
#include "KVXMapBadge.h"
#include "KVXMapLineProperties.h"
#include "KVXTileNetworkStatus.h"
#include "QGeoServiceProviderFactoryKVX.h"

#include <QtQml/QQmlEngine>

void registerMapViewQmlTypes()
{
    QGeoServiceProviderFactoryKVX::registerPlugin();
    constexpr const char* uri = "Korvane.Location";
    qmlRegisterType<KVXGeoServicePlugin>(uri, 1, 0, "Plugin");
    qmlRegisterType<KVXGeoMap>(uri, 1, 0, "Map");
    qmlRegisterType<KVXGeoMapPolygon>(uri, 1, 0, "MapPolygon");
    qmlRegisterType<KVXGeoMapPolyline>(uri, 1, 0, "MapPolyline");
    qmlRegisterType<KVXGeoMapCircle>(uri, 1, 0, "MapCircle");
    qmlRegisterType<KVXGeoMapQuickItem>(uri, 1, 0, "MapQuickItem");
    qmlRegisterType<KVXGeoMapItemView>(uri, 1, 0, "MapItemView");
    qmlRegisterType<KVXGeoMapSegmentLines>(uri, 1, 0, "MapSegmentLines");
    qmlRegisterType<KVXMapBadge>(uri, 1, 0, "MapBadge");
    // Uncreatable types can be named in QML and their objects' properties read, but declaring one
    // there fails with the message given.
    qmlRegisterUncreatableType<KVXGeoMapTypeObject>(
        uri, 1, 0, "MapType", QStringLiteral("Map types come from a Plugin"));
    qmlRegisterUncreatableType<KVXMapLineProperties>(
        uri, 1, 0, "MapLineProperties", QStringLiteral("Grouped property"));
    KVXTileNetworkStatus* const networkStatus = KVXTileNetworkStatus::instance();
    // Keeps the QML engine from ever deleting the instance, which C++ code reaches through
    // instance() as well.
    QQmlEngine::setObjectOwnership(networkStatus, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance(uri, 1, 0, "TileNetworkStatus", networkStatus);
}
