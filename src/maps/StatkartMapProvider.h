/*
 * The base class builds the URL, and the derived classes only give it a provider name.
 */
#pragma once

// The Norwegian mapping authority's topographic tiles; both providers share one path.

#include "MapProvider.h"

class StatkartMapProvider : public MapProvider
{
public:
    explicit StatkartMapProvider(const QString& providerType);

    QString tileUrlString(int x, int y, int zoom) const override;
};

class StatkartTopoMapProvider : public StatkartMapProvider
{
public:
    StatkartTopoMapProvider()
        : StatkartMapProvider(QStringLiteral("Statkart Topo"))
    {
    }
};

// Requests the same URLs as the topo provider, but its own name gives it a separate entry in the
// provider list.
class StatkartBaseMapProvider : public StatkartMapProvider
{
public:
    StatkartBaseMapProvider()
        : StatkartMapProvider(QStringLiteral("Statkart Basemap"))
    {
    }
};
