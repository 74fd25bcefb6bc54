#include "UrlFactory.h"

#include "MapProvider.h"

namespace {

std::shared_ptr<const MapProvider> map(const char* name)
{
    return std::make_shared<const MapProvider>(QLatin1String(name), false);
}

const QList<std::shared_ptr<const MapProvider>> providerList = {
    map("Google Street Map"),
    map("Google Satellite"),
    map("Google Terrain"),
    map("Google Hybrid"),
    map("Google Labels"),
    map("Bing Road"),
    map("Bing Satellite"),
    map("Bing Hybrid"),
    map("Statkart Topo"),
    map("Statkart Basemap"),
    map("Svalbard Topo"),
    map("Eniro Topo"),
    map("Esri World Street"),
    map("Esri World Satellite"),
    map("Esri Terrain"),
    map("Mapbox Streets"),
    map("Mapbox Light"),
    map("Mapbox Dark"),
    map("Mapbox Satellite"),
    map("Mapbox Hybrid"),
    map("Mapbox StreetsBasic"),
    map("Mapbox Outdoors"),
    map("Mapbox Bright"),
    map("Mapbox Custom"),
    map("MapQuest Map"),
    map("MapQuest Sat"),
    map("VWorld Street Map"),
    map("VWorld Satellite Map"),
    map("Japan-GSI Contour"),
    map("Japan-GSI Seamless"),
    map("Japan-GSI Anaglyph"),
    map("Japan-GSI Slope"),
    map("Japan-GSI Relief"),
    map("LINZ Basemap"),
    map("CustomURL Custom"),
    std::make_shared<const MapProvider>(QStringLiteral("Copernicus"), true),
};

QStringList namesWhere(bool elevation)
{
    QStringList names;
    for (const auto& provider : providerList) {
        if (provider->isElevationProvider() == elevation) {
            names.append(provider->name());
        }
    }
    return names;
}

} // namespace

const QList<std::shared_ptr<const MapProvider>>& UrlFactory::providers()
{
    return providerList;
}

std::shared_ptr<const MapProvider> UrlFactory::providerAt(int index)
{
    return index >= 0 && index < providerList.size() ? providerList.at(index) : nullptr;
}

QStringList UrlFactory::providerTypes()
{
    return namesWhere(false);
}

QStringList UrlFactory::elevationProviderTypes()
{
    return namesWhere(true);
}
