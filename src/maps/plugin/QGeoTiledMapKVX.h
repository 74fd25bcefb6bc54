#pragma once

// The map of the "Korvane" plug-in: visible region, anchoring and visible area, no bearing setter.

#include "QGeoTiledMap.h"

class QGeoTiledMapKVX : public KVXLocation::QGeoTiledMap
{
    Q_OBJECT

public:
    QGeoTiledMapKVX(KVXLocation::QGeoTiledMappingManagerEngine* engine, QObject* parent)
        : QGeoTiledMap(engine, parent)
    {
    }

    Capabilities capabilities() const override
    {
        return Capabilities(SupportsVisibleRegion | SupportsAnchoringCoordinate | SupportsVisibleArea);
    }
};
