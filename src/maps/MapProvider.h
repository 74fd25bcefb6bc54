#pragma once

// One tile source: how a column, row and zoom become the URL of a tile on its server, how
// coordinates map to tiles, what a tile weighs on average and which referrer and token its server
// expects. Built once into the URL factory's fixed list and never changed.
//
// Threading: immutable; shared between the GUI thread and the tile cache worker without locks.
// URLs and tokens read settings, so they are built on the GUI thread.

#include "KVXTileSet.h"
#include "QGeoMapType.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QUrl>

class Fact;
class AppSettings;

class MapProvider
{
public:
    // Bytes of one tile where a provider gives no better figure.
    static constexpr int defaultAverageTileSize = 13652;

    MapProvider(const QString& providerType, const QString& referrer, const QString& imageFormat,
        int averageTileSize = defaultAverageTileSize,
        KVXLocation::QGeoMapType::MapStyle mapStyle = KVXLocation::QGeoMapType::CustomMap);
    virtual ~MapProvider();

    // The "User-Token" header's bytes; empty for all but Esri.
    virtual QByteArray userToken() const;
    virtual int lonToTileX(double lon, int zoom) const;
    virtual int latToTileY(double lat, int zoom) const;
    virtual bool isElevation() const { return false; }
    virtual bool isBing() const { return false; }
    // The name the 3D viewer's tile loader knows it by; the same answer as isBing().
    bool isBingProvider() const { return isBing(); }
    virtual KVXTileSet tileSetForArea(
        int zoom, double topleftLon, double topleftLat, double bottomRightLon, double bottomRightLat) const;
    // Empty where the provider has no tile.
    virtual QString tileUrlString(int x, int y, int zoom) const = 0;

    QUrl tileUrl(int x, int y, int zoom) const;
    // "png", "jpg" or "gif" by the bytes' signature, else the provider's own format.
    QString detectImageFormat(QByteArrayView image) const;
    // "png", "jpg" or "gif" by the bytes' signature; empty for anything else.
    static QString imageFormatFromSignature(QByteArrayView image);

    const QString& providerType() const { return _providerType; }
    const QString& referrer() const { return _referrer; }
    const QString& imageFormat() const { return _imageFormat; }
    int averageTileSize() const { return _averageTileSize; }
    KVXLocation::QGeoMapType::MapStyle mapStyle() const { return _mapStyle; }
    // A tag such as "en-US", read when a URL is built, so a language chosen later applies to the
    // next tile.
    QString language() const;
    int mapId() const { return _mapId; }

protected:
    // The text of an application setting, empty before the settings exist.
    static QString appSettingText(Fact* (AppSettings::*setting)());
    // 2^zoom as a double, for the Web-Mercator formulas.
    static double tilesAtZoom(int zoom);
    // The count and estimated bytes of the inclusive ranges, in 64 bits.
    KVXTileSet tileSetOf(int tileX0, int tileX1, int tileY0, int tileY1) const;

private:
    const QString _providerType;
    const QString _referrer;
    const QString _imageFormat;
    const int _averageTileSize;
    const KVXLocation::QGeoMapType::MapStyle _mapStyle;
    const int _mapId;
};
