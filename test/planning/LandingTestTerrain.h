#pragma once

// The terrain the landing pattern tests fly over, served by the terrain tests' responder: flat at
// 400 m, with a 430 m hill on the cells 100 to 250 m east of hillLanding. One terrain for every
// test function of a process, since the tile cache keeps what it was served.

#include "TerrainTestFixture.h"

#include <cmath>

namespace LandingTestTerrain {

const QGeoCoordinate hillLanding(47.00045, 8.50035, 0);

inline int height(int x, int y, int row, int column)
{
    const QGeoCoordinate centre = TerrainTest::cellCentre(x, y, row, column);
    const double distance = centre.distanceTo(hillLanding);
    const bool onHill = std::abs(centre.latitude() - hillLanding.latitude()) < TerrainTest::cellSize / 2
        && centre.longitude() > hillLanding.longitude() && distance > 100 && distance < 250;
    return onHill ? 430 : 400;
}

// Once per process, in initTestCase: the tile cache and one responder for the whole process, since
// tile requests of an earlier test function may still be on their way.
inline std::unique_ptr<TerrainTest::TerrainServer> start()
{
    if (!MapsTest::initMapEngine()) {
        return {};
    }
    auto server = std::make_unique<TerrainTest::TerrainServer>();
    server->heights = &height;
    return server;
}

} // namespace LandingTestTerrain
