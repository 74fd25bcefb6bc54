/*
 * Cuts a polygon with holes into triangles by clipping ears. triangulate cleans the rings, turns
 * the outer one counter-clockwise and the holes clockwise, splices the holes into the outer ring
 * and lets clipEars remove corners until three are left. Each Vertex carries its index in the
 * caller's rings, so dropping, reversing or doubling points does not disturb the indices returned.
 * The sign tests rely on the winding, which must be settled before bridging and clipping.
 */
#include "Earcut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Vertex {
    uint32_t index;
    double x;
    double y;
};

using Polygon = std::vector<Vertex>;

// Exact equality is meant: the two copies a bridge makes of a vertex match, while points that are
// merely close stay distinct.
bool samePosition(const Vertex& a, const Vertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// Twice the signed area of the triangle a, b, c: positive for a left turn at b, zero when the
// three are in line. (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 0 = 1.
double cross(const Vertex& a, const Vertex& b, const Vertex& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// Sums trapezoids between the edges and the x axis, positive for counter-clockwise rings. The
// square (0,0), (1,0), (1,1), (0,1) gets 2 from its top edge and 0 from the others, so 1. An empty
// ring gives 0, as the loop never uses the wrapped j.
double signedArea(const Polygon& ring)
{
    double area = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        area += (ring[j].x - ring[i].x) * (ring[i].y + ring[j].y);
    }
    return area / 2.0;
}

// The ring without points that are not numbers, repeated points and the closing point.
Polygon cleanRing(const Earcut::Ring& ring, uint32_t offset)
{
    Polygon cleaned;
    cleaned.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); i++) {
        // i counts dropped points too, which keeps the index a position in the caller's data.
        const Vertex vertex { uint32_t(offset + i), double(ring[i].x()), double(ring[i].y()) };
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) {
            continue;
        }
        if (!cleaned.empty() && samePosition(cleaned.back(), vertex)) {
            continue;
        }
        cleaned.push_back(vertex);
    }
    while (cleaned.size() > 1 && samePosition(cleaned.front(), cleaned.back())) {
        cleaned.pop_back();
    }
    return cleaned;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool insideTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& p)
{
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Eberly's bridge: the outer vertex that the hole's rightmost vertex can see along a ray to +x,
// or -1 when the ray meets no edge (the hole lies outside the outline).
int bridgeVertex(const Polygon& polygon, const Vertex& m)
{
    double bestX = std::numeric_limits<double>::infinity();
    int candidate = -1;
    for (size_t i = 0; i < polygon.size(); i++) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % polygon.size()];
        // Edges wholly above or below the ray cannot meet it, and a horizontal one would divide by
        // zero below. An edge that only touches the ray stays in.
        if ((a.y < m.y && b.y < m.y) || (a.y > m.y && b.y > m.y) || a.y == b.y) {
            continue;
        }
        const double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < m.x || x >= bestX) {
            continue;
        }
        bestX = x;
        // The end further right is the first guess, as it cannot lie left of m. With m (0,0) and
        // the edge (1,-1) to (3,1), the ray hits at x = 2 and the guess is (3,1). A ray that hits
        // an end exactly takes that end instead.
        candidate = int(a.x > b.x ? i : (i + 1) % polygon.size());
        if (a.y == m.y && a.x == x) {
            candidate = int(i);
        } else if (b.y == m.y && b.x == x) {
            candidate = int((i + 1) % polygon.size());
        }
    }
    if (candidate < 0) {
        return -1;
    }
    const Vertex intersection { 0, bestX, m.y };
    const Vertex& p = polygon[size_t(candidate)];
    if (samePosition(intersection, p)) {
        return candidate;
    }
    // A vertex inside the triangle (m, intersection, p) hides p; the one closest in angle to the
    // ray is then the visible one.
    const bool above = p.y > m.y;
    // insideTriangle needs counter-clockwise order, which depends on the side of the ray p lies
    // on.
    const Vertex& t1 = above ? intersection : p;
    const Vertex& t2 = above ? p : intersection;
    double bestTangent = std::numeric_limits<double>::infinity();
    int visible = candidate;
    for (size_t i = 0; i < polygon.size(); i++) {
        const Vertex& r = polygon[i];
        if (int(i) == candidate || r.x < m.x || samePosition(r, m)) {
            continue;
        }
        if (!insideTriangle(m, t1, t2, r)) {
            continue;
        }
        const double tangent = std::abs(r.y - m.y) / (r.x - m.x);
        if (tangent < bestTangent || (tangent == bestTangent && r.x < polygon[size_t(visible)].x)) {
            bestTangent = tangent;
            visible = int(i);
        }
    }
    return visible;
}

// Splices the hole in after the target vertex: once round from its rightmost point back to that
// point, then the target again. Both bridge ends thus appear twice, so 4 outer and 4 hole corners
// make a ring of 10. On false the polygon is unchanged.
bool bridgeHole(Polygon& polygon, const Polygon& hole)
{
    size_t rightmost = 0;
    for (size_t i = 1; i < hole.size(); i++) {
        if (hole[i].x > hole[rightmost].x) {
            rightmost = i;
        }
    }
    const int target = bridgeVertex(polygon, hole[rightmost]);
    if (target < 0) {
        return false;
    }
    Polygon spliced;
    spliced.reserve(polygon.size() + hole.size() + 2);
    spliced.insert(spliced.end(), polygon.begin(), polygon.begin() + target + 1);
    for (size_t i = 0; i <= hole.size(); i++) {
        spliced.push_back(hole[(rightmost + i) % hole.size()]);
    }
    spliced.insert(spliced.end(), polygon.begin() + target, polygon.end());
    polygon = std::move(spliced);
    return true;
}

bool isEar(const Polygon& polygon, size_t prev, size_t cur, size_t next)
{
    const Vertex& a = polygon[prev];
    const Vertex& b = polygon[cur];
    const Vertex& c = polygon[next];
    for (size_t i = 0; i < polygon.size(); i++) {
        const Vertex& p = polygon[i];
        // Bridging leaves vertices at equal positions; the twin of a corner would otherwise count
        // as inside and block the ear.
        if (i == prev || i == cur || i == next || samePosition(p, a) || samePosition(p, b) || samePosition(p, c)) {
            continue;
        }
        if (insideTriangle(a, b, c, p)) {
            return false;
        }
    }
    return true;
}

// Works on its own copy of the ring, which it uses up. Corners in line with their neighbours are
// removed without a triangle, since theirs would have no area.
bool clipEars(Polygon polygon, std::vector<uint32_t>& triangles)
{
    size_t i = 0;
    size_t sinceLastClip = 0;
    while (polygon.size() > 3) {
        const size_t n = polygon.size();
        const size_t prev = (i + n - 1) % n;
        const size_t next = (i + 1) % n;
        const double turn = cross(polygon[prev], polygon[i], polygon[next]);
        if (turn == 0 || (turn > 0 && isEar(polygon, prev, i, next))) {
            if (turn != 0) {
                triangles.insert(triangles.end(), { polygon[prev].index, polygon[i].index, polygon[next].index });
            }
            polygon.erase(polygon.begin() + long(i));
            // The following vertex has moved into place i; the modulo wraps round when the last
            // one was erased.
            i = i % polygon.size();
            sinceLastClip = 0;
            continue;
        }
        i = next;
        // More than a full round without a clip means that no corner can be removed, and the loop
        // would not end. Triangles found so far stay in the vector, and triangulate discards them.
        if (++sinceLastClip > n) {
            return false;
        }
    }
    if (cross(polygon[0], polygon[1], polygon[2]) > 0) {
        triangles.insert(triangles.end(), { polygon[0].index, polygon[1].index, polygon[2].index });
    }
    return true;
}

} // namespace

namespace Earcut {

std::vector<uint32_t> triangulate(const std::vector<Ring>& rings)
{
    if (rings.empty()) {
        return {};
    }
    uint32_t offset = 0;
    Polygon outer = cleanRing(rings[0], offset);
    offset += uint32_t(rings[0].size());
    if (outer.size() < 3 || signedArea(outer) == 0) {
        return {};
    }
    if (signedArea(outer) < 0) {
        std::reverse(outer.begin(), outer.end());
    }
    std::vector<Polygon> holes;
    for (size_t r = 1; r < rings.size(); r++) {
        Polygon hole = cleanRing(rings[r], offset);
        // Advances by the size of the ring as given, and before a hole can be skipped, so that
        // later indices still fit the rings laid end to end.
        offset += uint32_t(rings[r].size());
        if (hole.size() < 3 || signedArea(hole) == 0) {
            continue;
        }
        if (signedArea(hole) > 0) {
            std::reverse(hole.begin(), hole.end());
        }
        holes.push_back(std::move(hole));
    }
    // Rightmost holes first, so that a later bridge never crosses an earlier hole.
    auto maxX = [](const Polygon& ring) {
        return std::max_element(ring.begin(), ring.end(), [](const Vertex& a, const Vertex& b) { return a.x < b.x; })
            ->x;
    };
    std::sort(holes.begin(), holes.end(), [&](const Polygon& a, const Polygon& b) { return maxX(a) > maxX(b); });
    for (const Polygon& hole : holes) {
        bridgeHole(outer, hole);
    }
    std::vector<uint32_t> triangles;
    // A ring of n corners yields at most n - 2 triangles: the 10 corners of a bridged square in a
    // square give 8, or 24 indices. The size is at least 3 here, so the subtraction cannot wrap.
    triangles.reserve(3 * (outer.size() - 2));
    if (!clipEars(std::move(outer), triangles)) {
        return {};
    }
    return triangles;
}

} // namespace Earcut
