#pragma once

// Esri's map services: the layer in the path, the operator's token in the "User-Token" header
// (never in the URL, so it never reaches a logged URL).

#include "MapProvider.h"

class EsriMapProvider : public MapProvider
{
public:
    EsriMapProvider(const QString& providerType, const QString& layerId, KVXLocation::QGeoMapType::MapStyle mapStyle);

    QByteArray userToken() const override;
    QString tileUrlString(int x, int y, int zoom) const override;

private:
    const QString _layerId;
};

class EsriWorldStreetMapProvider : public EsriMapProvider
{
public:
    EsriWorldStreetMapProvider()
        : EsriMapProvider(
            QStringLiteral("Esri World Street"), QStringLiteral("World_Street_Map"), KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class EsriWorldSatelliteMapProvider : public EsriMapProvider
{
public:
    EsriWorldSatelliteMapProvider()
        : EsriMapProvider(QStringLiteral("Esri World Satellite"), QStringLiteral("World_Imagery"),
            KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};

class EsriTerrainMapProvider : public EsriMapProvider
{
public:
    EsriTerrainMapProvider()
        : EsriMapProvider(
            QStringLiteral("Esri Terrain"), QStringLiteral("World_Terrain_Base"), KVXLocation::QGeoMapType::TerrainMap)
    {
    }
};
