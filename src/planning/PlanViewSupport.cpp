/*
 * Gives the plan view its map geometry and altitude mode choices in types QML can use directly.
 * The functions keep no state between calls; applyGlobalAltitudeMode is the one that alters
 * objects passed to it, the others compute a result from their input. Both landing shapes are
 * built on landingCorners, so they share an edge on the map.
 */
#include "PlanViewSupport.h"

#include "MissionController.h"
#include "PlanAltitudeMode.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"

#include <QtQml/QQmlEngine>

#include <cmath>

namespace {

double rounded8(double value)
{
    // Eight decimals of a degree are about a millimetre on the ground. NaN passes through, so a
    // coordinate without altitude stays without one.
    return std::isnan(value) ? value : std::round(value * 1e8) / 1e8;
}

constexpr double landingAreaWidth = 15.0;
constexpr double landingAreaLength = 100.0;
// Where the glide slope's first height is read: this far out from the landing point.
constexpr double glideSlopeNearDistance = 50.0;

// The landing area's corners, along the bearing from the landing point to the approach point: the
// two on the approach side first (left, right), then the two beyond the landing point.
QList<QGeoCoordinate> landingCorners(const QGeoCoordinate& landing, const QGeoCoordinate& approach)
{
    const double bearing = landing.azimuthTo(approach);
    const QGeoCoordinate near = landing.atDistanceAndAzimuth(landingAreaLength / 2, bearing);
    const QGeoCoordinate far = landing.atDistanceAndAzimuth(landingAreaLength / 2, bearing + 180);
    const double half = landingAreaWidth / 2;
    // The order runs round the outline; swapping the last two would make the polygon cross itself.
    // With the approach due north, the corners are north-west, north-east, south-east and
    // south-west, 50 m along and 7.5 m across from the landing point.
    return { near.atDistanceAndAzimuth(half, bearing - 90), near.atDistanceAndAzimuth(half, bearing + 90),
        far.atDistanceAndAzimuth(half, bearing + 90), far.atDistanceAndAzimuth(half, bearing - 90) };
}

QVariantList toVariants(const QList<QGeoCoordinate>& coordinates)
{
    QVariantList list;
    for (const QGeoCoordinate& coordinate : coordinates) {
        list.append(QVariant::fromValue(coordinate));
    }
    return list;
}

} // namespace

PlanViewSupport::PlanViewSupport(QObject* parent)
    : QObject(parent)
{
}

QObject* PlanViewSupport::create(QQmlEngine* engine, QJSEngine* scriptEngine)
{
    Q_UNUSED(scriptEngine)
    return new PlanViewSupport(engine);
}

QGeoCoordinate PlanViewSupport::mapCoordinate(const QGeoCoordinate& coordinate)
{
    if (!coordinate.isValid()) {
        return coordinate;
    }
    return QGeoCoordinate(
        rounded8(coordinate.latitude()), rounded8(coordinate.longitude()), rounded8(coordinate.altitude()));
}

QGeoCoordinate PlanViewSupport::splitPoint(QObject* segment)
{
    if (!segment) {
        return {};
    }
    // Read by property name, so any QObject will do; one lacking either property yields an invalid
    // coordinate and thus an empty result.
    const QGeoCoordinate from = segment->property("coordinate1").value<QGeoCoordinate>();
    const QGeoCoordinate to = segment->property("coordinate2").value<QGeoCoordinate>();
    if (!from.isValid() || !to.isValid()) {
        return {};
    }
    // Half the way along the great circle, not the mean of the coordinates: between longitudes 179
    // and -179 a mean would give 0, on the far side of the globe.
    return from.atDistanceAndAzimuth(from.distanceTo(to) / 2, from.azimuthTo(to));
}

QVariantList PlanViewSupport::transectAltitudeModes(bool supportsTerrainFrame, bool manualCamera)
{
    // KorvaneQmlGlobal::AltMode: relative 1, absolute 2, calculated above terrain 3, terrain frame 4.
    QVariantList modes { 1 };
    if (showMissionAbsoluteAltitude() && manualCamera) {
        modes << 2;
    }
    modes << 3;
    if (supportsTerrainFrame) {
        modes << 4;
    }
    return modes;
}

QVariantList PlanViewSupport::itemAltitudeModes(bool supportsTerrainFrame, bool showAbsolute, int currentMode)
{
    QVariantList modes { PlanAltitudeMode::Relative };
    // An item already in absolute mode keeps that choice even when showAbsolute is false, so its
    // current mode is not missing from the list.
    if (showAbsolute || currentMode == PlanAltitudeMode::Absolute) {
        modes << PlanAltitudeMode::Absolute;
    }
    modes << PlanAltitudeMode::CalcAboveTerrain;
    if (supportsTerrainFrame) {
        modes << PlanAltitudeMode::TerrainFrame;
    }
    return modes;
}

QVariantList PlanViewSupport::globalAltitudeModes(bool supportsTerrainFrame, bool showAbsolute)
{
    QVariantList modes { PlanAltitudeMode::Mixed };
    // Passing Mixed as the current mode leaves showAbsolute alone to decide on the absolute entry.
    // The list's elements are appended one by one, not nested.
    modes << itemAltitudeModes(supportsTerrainFrame, showAbsolute, PlanAltitudeMode::Mixed);
    return modes;
}

int PlanViewSupport::applyGlobalAltitudeMode(QObject* missionController, int mode)
{
    auto* const controller = qobject_cast<MissionController*>(missionController);
    if (!controller) {
        return 0;
    }
    controller->setGlobalAltitudeMode(mode);
    // Mixed lets every item keep its own mode, so none is touched and the count is 0.
    if (mode == PlanAltitudeMode::Mixed) {
        return 0;
    }
    int changed = 0;
    QmlObjectListModel* const items = controller->visualItems();
    for (int i = 0; items && i < items->count(); i++) {
        auto* const item = items->objectAt<SimpleMissionItem*>(i);
        // Items already in the mode are left out of the count: of four eligible items with one
        // already there, three are changed and 3 is returned.
        if (!item || item->homePosition() || !item->specifiesAltitude() || item->altitudeMode() == mode) {
            continue;
        }
        item->setAltitudeMode(mode);
        changed++;
    }
    return changed;
}

QVariantMap PlanViewSupport::openingMapView(const QGeoCoordinate& flyCenter, double flyZoom,
    const QGeoCoordinate& plannedHome, const QGeoCoordinate& groundStation)
{
    QGeoCoordinate center = flyCenter;
    double zoom = flyZoom;
    // NaN needs its own test because it compares false with any limit. If neither fallback place
    // is valid, the fly view's values are returned as they came.
    if (!center.isValid() || std::isnan(zoom) || zoom < worldZoomLevel) {
        const QGeoCoordinate place = plannedHome.isValid() ? plannedHome : groundStation;
        if (place.isValid()) {
            center = QGeoCoordinate(place.latitude(), place.longitude());
            zoom = planningZoomLevel;
        }
    }
    return { { QStringLiteral("center"), QVariant::fromValue(center) }, { QStringLiteral("zoom"), zoom } };
}

QVariantList PlanViewSupport::landingArea(const QGeoCoordinate& landing, const QGeoCoordinate& approach)
{
    if (!landing.isValid() || !approach.isValid()) {
        return {};
    }
    return toVariants(landingCorners(landing, approach));
}

QVariantList PlanViewSupport::glideSlopeTriangle(const QGeoCoordinate& landing, const QGeoCoordinate& approach)
{
    if (!landing.isValid() || !approach.isValid()) {
        return {};
    }
    const QList<QGeoCoordinate> corners = landingCorners(landing, approach);
    // The first two corners are the edge 50 m out towards the approach; the approach point is the
    // tip.
    return toVariants({ corners.at(0), corners.at(1), approach });
}

QVariantMap PlanViewSupport::glideSlopeHeights(
    const QGeoCoordinate& landing, const QGeoCoordinate& approach, double finalApproachAltitude, double landingAltitude)
{
    if (!landing.isValid() || !approach.isValid() || std::isnan(finalApproachAltitude) || std::isnan(landingAltitude)) {
        return {};
    }
    const double adjacent = landing.distanceTo(approach);
    if (adjacent <= 0) {
        return {};
    }
    // Heights are above the landing point. A drop of 60 m over 600 m gives a slope of 0.1: 5 m at
    // the near point, and 32.5 m at the middle one, 50 + 550 / 2 = 325 m out.
    const double slope = std::tan(std::atan((finalApproachAltitude - landingAltitude) / adjacent));
    const double bearing = landing.azimuthTo(approach);
    const double midDistance = glideSlopeNearDistance + (adjacent - glideSlopeNearDistance) / 2;
    return { { QStringLiteral("nearHeight"), slope * glideSlopeNearDistance },
        { QStringLiteral("nearCoordinate"),
            QVariant::fromValue(landing.atDistanceAndAzimuth(glideSlopeNearDistance, bearing)) },
        { QStringLiteral("midHeight"), slope * midDistance },
        { QStringLiteral("midCoordinate"), QVariant::fromValue(landing.atDistanceAndAzimuth(midDistance, bearing)) } };
}
