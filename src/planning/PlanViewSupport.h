#pragma once

// What the plan view asks of C++ besides the controllers themselves: the rounding of the positions
// it takes from the map, the middle of the split segment, the refusal texts of Save and Upload and
// the texts of the mission statistics in its tool bar. The view only binds to these, so the rules
// stay here, where they are tested. The "PlanViewSupport" singleton of "Korvane.Controllers".
//
// Threading: GUI thread.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

class QQmlEngine;
class QJSEngine;
class VisualMissionItem;

class PlanViewSupport : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("VisualMissionItem.h")

public:
    explicit PlanViewSupport(QObject* parent = nullptr);

    static QObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Latitude, longitude and altitude rounded to 8 decimal places.
    Q_INVOKABLE static QGeoCoordinate mapCoordinate(const QGeoCoordinate& coordinate);
    // Half the segment's length along its azimuth from its first coordinate; invalid without one.
    Q_INVOKABLE static QGeoCoordinate splitPoint(QObject* segment);

    // "" when the plan may be saved or uploaded in its readiness state; else the dialog's title and
    // text for the operation ("Save", "Upload").
    Q_INVOKABLE static QString saveRefusalTitle(int readyForSaveState, const QString& operation);
    Q_INVOKABLE static QString saveRefusalText(int readyForSaveState, const QString& operation);
    // The title and text shown for an upload pre-check result other than Ok ("" when none).
    Q_INVOKABLE static QString uploadPreCheckTitle(int preCheckState);
    Q_INVOKABLE static QString uploadPreCheckText(int preCheckState);

    // Tool bar statistics. Unknown values (NaN) read "-.-".
    Q_INVOKABLE static QString missionTimeText(double seconds);
    Q_INVOKABLE static QString batteriesText(int batteriesRequired);
    // Metres in the operator's horizontal or vertical distance units with the unit.
    Q_INVOKABLE static QString horizontalDistanceText(double metres, int decimals);
    Q_INVOKABLE static QString verticalDistanceText(double metres, int decimals);
    // Whole degrees modulo 360.
    Q_INVOKABLE static QString headingText(double degrees);
    // The climb or descent angle to the item from the one before: whole degrees with " deg"; 0 for
    // a VTOL takeoff (command 84), which climbs straight up.
    Q_INVOKABLE static QString gradientText(VisualMissionItem* item);
    static QString gradientText(int command, double altDifference, double distance);

    // The altitude modes a transect pattern's terrain page offers (KorvaneQmlGlobal::AltMode values):
    // never mixed; the terrain frame only where the vehicle flies it; absolute only where the core
    // plugin shows absolute mission altitudes and the camera is manual.
    Q_INVOKABLE static QVariantList transectAltitudeModes(bool supportsTerrainFrame, bool manualCamera);
    static bool showMissionAbsoluteAltitude() { return false; }

    static QString unknownValueText() { return QStringLiteral("-.-"); }
};
