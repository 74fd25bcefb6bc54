#pragma once

// The providers without a family of their own: Svalbard, Eniro, LINZ and the operator's custom URL.

#include "MapProvider.h"

class SvalbardMapProvider : public MapProvider
{
public:
    SvalbardMapProvider();
    QString tileUrlString(int x, int y, int zoom) const override;
};

// Eniro counts its rows from the south (TMS).
class EniroMapProvider : public MapProvider
{
public:
    EniroMapProvider();
    QString tileUrlString(int x, int y, int zoom) const override;
};

// The access key comes from the "linzToken" credential setting; without one there are no tiles.
class LINZBasemapMapProvider : public MapProvider
{
public:
    LINZBasemapMapProvider();
    QString tileUrlString(int x, int y, int zoom) const override;
};

// The "customURL" setting with "{x}", "{y}" and "{z}" or "{zoom}" filled in.
class CustomURLMapProvider : public MapProvider
{
public:
    CustomURLMapProvider();
    QString tileUrlString(int x, int y, int zoom) const override;
};
