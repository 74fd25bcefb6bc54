#pragma once

// The 3D viewer's local frame: metres east, north and up of a reference coordinate on the WGS-84
// ellipsoid. Scene objects are drawn at 10 scene units per metre of this frame.

#include <QtGui/QVector3D>

class QGeoCoordinate;

namespace Viewer3D {
constexpr float sceneUnitsPerMetre = 10.0f;
}

// (east, north, up) in metres of `point` relative to `reference`. Both coordinates are taken in
// double precision all the way, so that points kilometres from the reference keep centimetres.
QVector3D convertGpsToEnu(const QGeoCoordinate& point, const QGeoCoordinate& reference);
