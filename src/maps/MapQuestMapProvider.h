/*
 * The base class holds the layer and builds the URL; the two derived classes only supply a name, a
 * layer and a map style.
 */
#pragma once

// MapQuest's tile servers: four servers, the layer in the path.

#include "MapProvider.h"

class MapQuestMapProvider : public MapProvider
{
public:
    MapQuestMapProvider(const QString& providerType, const QString& layerId, KVXLocation::QGeoMapType::MapStyle mapStyle);

    QString tileUrlString(int x, int y, int zoom) const override;

private:
    const QString _layerId;
};

class MapQuestMapMapProvider : public MapQuestMapProvider
{
public:
    // UrlFactory finds providers by this name and hashes it into tile cache keys, so a renamed
    // provider no longer finds its stored tiles.
    MapQuestMapMapProvider()
        : MapQuestMapProvider(QStringLiteral("MapQuest Map"), QStringLiteral("map"), KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class MapQuestSatMapProvider : public MapQuestMapProvider
{
public:
    MapQuestSatMapProvider()
        : MapQuestMapProvider(
            QStringLiteral("MapQuest Sat"), QStringLiteral("sat"), KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};
