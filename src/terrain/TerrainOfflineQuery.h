#pragma once

// The back end of the system's own terrain queries: coordinate and path requests answered by the
// terrain tile manager from its in-memory elevation tiles (at once when the tiles are there).
// Carpet requests are not supported.
//
// Threading: GUI thread.

#include "TerrainQueryInterface.h"

class TerrainOfflineQuery : public TerrainQueryInterface
{
    Q_OBJECT

public:
    explicit TerrainOfflineQuery(QObject* parent = nullptr);
    ~TerrainOfflineQuery() override;

    void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates) override;
    void requestPathHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord) override;
};
