#pragma once

// VWorld's tiles, which exist only over Korea: the operator's key is part of the path, so the
// family goes over https and an address outside the covered area gives no URL at all.

#include "MapProvider.h"

class VWorldMapProvider : public MapProvider
{
public:
    VWorldMapProvider(const QString& providerType, const QString& layerId, const QString& imageFormat,
        KVXLocation::QGeoMapType::MapStyle mapStyle);

    QString tileUrlString(int x, int y, int zoom) const override;

    // Whether the server has the tile (zoom 5 to 19 within the Korean bounds).
    static bool covers(int x, int y, int zoom);

private:
    const QString _layerId;
};

class VWorldStreetMapProvider : public VWorldMapProvider
{
public:
    VWorldStreetMapProvider()
        : VWorldMapProvider(QStringLiteral("VWorld Street Map"), QStringLiteral("Base"), QStringLiteral("png"),
            KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class VWorldSatMapProvider : public VWorldMapProvider
{
public:
    VWorldSatMapProvider()
        : VWorldMapProvider(QStringLiteral("VWorld Satellite Map"), QStringLiteral("Satellite"), QStringLiteral("jpeg"),
            KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};
