/*
 * Declares a base that places a layer id in the tile path and five map types that supply their
 * name, layer id and image format. The base sets the tile size and street-map style for all of
 * them, so these cannot be chosen per layer here.
 */
#pragma once

// The Geospatial Information Authority of Japan's tiles, the layer in the path.

#include "MapProvider.h"

class CyberJapanMapProvider : public MapProvider
{
public:
    CyberJapanMapProvider(const QString& providerType, const QString& layerId, const QString& imageFormat);

    QString tileUrlString(int x, int y, int zoom) const override;

private:
    // Used as the layer's path element exactly as given, so it must match the server's spelling.
    const QString _layerId;
};

class JapanStdMapProvider : public CyberJapanMapProvider
{
public:
    JapanStdMapProvider()
        : CyberJapanMapProvider(QStringLiteral("Japan-GSI Contour"), QStringLiteral("std"), QStringLiteral("png"))
    {
    }
};

// This layer uses "jpg" where the other four use "png"; the format becomes the file ending in the
// address.
class JapanSeamlessMapProvider : public CyberJapanMapProvider
{
public:
    JapanSeamlessMapProvider()
        : CyberJapanMapProvider(
            QStringLiteral("Japan-GSI Seamless"), QStringLiteral("seamlessphoto"), QStringLiteral("jpg"))
    {
    }
};

// The id differs from the display name: the name is passed to MapProvider, the id goes into the
// address.
class JapanAnaglyphMapProvider : public CyberJapanMapProvider
{
public:
    JapanAnaglyphMapProvider()
        : CyberJapanMapProvider(
            QStringLiteral("Japan-GSI Anaglyph"), QStringLiteral("anaglyphmap_color"), QStringLiteral("png"))
    {
    }
};

class JapanSlopeMapProvider : public CyberJapanMapProvider
{
public:
    JapanSlopeMapProvider()
        : CyberJapanMapProvider(QStringLiteral("Japan-GSI Slope"), QStringLiteral("slopemap"), QStringLiteral("png"))
    {
    }
};

class JapanReliefMapProvider : public CyberJapanMapProvider
{
public:
    JapanReliefMapProvider()
        : CyberJapanMapProvider(QStringLiteral("Japan-GSI Relief"), QStringLiteral("relief"), QStringLiteral("png"))
    {
    }
};
