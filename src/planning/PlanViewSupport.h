#pragma once

// What the plan view asks of C++ besides the controllers themselves: the rounding of the positions
// it takes from the map, the middle of the split segment and the altitude modes of the transect
// patterns' terrain page. The view only binds to these, so the rules stay here, where they are
// tested. The "PlanViewSupport" singleton of "Korvane.Controllers". (The tool bar's texts are
// PlanToolBarStatistics'; the refusals of Save and Upload the plan master's.)
//
// Threading: GUI thread.

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtPositioning/QGeoCoordinate>

class QQmlEngine;
class QJSEngine;

class PlanViewSupport : public QObject
{
    Q_OBJECT

public:
    explicit PlanViewSupport(QObject* parent = nullptr);

    static QObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Latitude, longitude and altitude rounded to 8 decimal places.
    Q_INVOKABLE static QGeoCoordinate mapCoordinate(const QGeoCoordinate& coordinate);
    // Half the segment's length along its azimuth from its first coordinate; invalid without one.
    Q_INVOKABLE static QGeoCoordinate splitPoint(QObject* segment);

    // The altitude modes a transect pattern's terrain page offers (KorvaneQmlGlobal::AltMode values):
    // never mixed; the terrain frame only where the vehicle flies it; absolute only where the core
    // plugin shows absolute mission altitudes and the camera is manual.
    Q_INVOKABLE static QVariantList transectAltitudeModes(bool supportsTerrainFrame, bool manualCamera);
    static bool showMissionAbsoluteAltitude() { return false; }

    // The modes a simple item's "Select Altitude Mode" choice offers: never mixed; the terrain frame
    // only where the vehicle flies it; absolute only where absolute altitudes are shown or the item
    // already is absolute (so that it can be left and come back to).
    Q_INVOKABLE static QVariantList itemAltitudeModes(bool supportsTerrainFrame, bool showAbsolute, int currentMode);
    // The plan-wide choice: mixed (each item its own) first, then the modes an item may have.
    Q_INVOKABLE static QVariantList globalAltitudeModes(bool supportsTerrainFrame, bool showAbsolute);
    // A plan-wide mode other than mixed holds for the whole plan: every simple item that gives an
    // altitude takes it (a takeoff too; the launch item has no mode). Mixed leaves the items as
    // they are. Returns the number of items changed.
    Q_INVOKABLE static int applyGlobalAltitudeMode(QObject* missionController, int mode);

    // Where the plan view's map opens: where the fly view's map is, unless that shows the whole
    // world (nothing was ever looked at, as on a first start); then at the plan's launch point, or
    // else at the ground station, close enough to click waypoints. { "center", "zoom" }.
    Q_INVOKABLE static QVariantMap openingMapView(const QGeoCoordinate& flyCenter, double flyZoom,
        const QGeoCoordinate& plannedHome, const QGeoCoordinate& groundStation);
    // Below this zoom the map shows continents: no place to plan at.
    static constexpr double worldZoomLevel = 4.0;
    // The zoom a plan opens at when the map had none worth keeping.
    static constexpr double planningZoomLevel = 16.0;

    // The fixed-wing landing's drawing on the map, along the bearing from the landing point to the
    // approach (tangent) point. The landing area: 15 m wide and 100 m long, centred on the landing
    // point (four corners, the two on the approach side first).
    Q_INVOKABLE static QVariantList landingArea(const QGeoCoordinate& landing, const QGeoCoordinate& approach);
    // The glide slope: the approach-side corners of the landing area and the approach point.
    Q_INVOKABLE static QVariantList glideSlopeTriangle(const QGeoCoordinate& landing, const QGeoCoordinate& approach);
    // The heights of the glide slope above the landing point 50 m out and half way between there
    // and the approach point, in metres, with the places they are shown at: { "nearHeight",
    // "nearCoordinate", "midHeight", "midCoordinate" }; empty while either point is unknown.
    Q_INVOKABLE static QVariantMap glideSlopeHeights(const QGeoCoordinate& landing, const QGeoCoordinate& approach,
        double finalApproachAltitude, double landingAltitude);
};
