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
};
