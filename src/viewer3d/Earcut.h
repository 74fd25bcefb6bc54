#pragma once

// Triangulation of a simple polygon with holes by ear clipping, for the roofs and floors of the
// building mesh. The rings are given as they come from the map file: either winding, the closing
// point repeated or not, collinear and repeated points allowed. Holes are bridged into the outer
// ring before clipping, so one pass yields every triangle.

#include <QtGui/QVector2D>

#include <cstdint>
#include <vector>

namespace Earcut {

using Ring = std::vector<QVector2D>;

// Triangles as indices into the rings laid end to end (outer ring first, then each hole), three
// per triangle, wound counter-clockwise in the (east, north) plane. Empty when the outer ring does
// not enclose an area or cannot be clipped (a self-intersecting outline); a hole that cannot be
// bridged is left out.
std::vector<uint32_t> triangulate(const std::vector<Ring>& rings);

} // namespace Earcut
