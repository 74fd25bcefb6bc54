/*
 * Builds a KML document that shows a plan as styled placemarks. The constructor writes the shared
 * styles, which placemarks later refer to by id. addMission then adds the flight path line and a
 * folder with a point for each positioned item, and lets each complex item append its own drawing.
 * Heights relative to home are first turned into heights above mean sea level, so that points and
 * line can use KML's absolute altitude mode.
 */
#include "KMLPlanDocument.h"

#include "ComplexMissionItem.h"
#include "FactMetaData.h"
#include "KVXPalette.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtPositioning/QGeoCoordinate>

namespace {

constexpr int commandWaypoint = 16; // MAV_CMD_NAV_WAYPOINT
constexpr int frameGlobal = 0; // MAV_FRAME_GLOBAL: altitudes are already above mean sea level

QString translate(const char* text)
{
    return QCoreApplication::translate("KMLPlanDocument", text);
}

// The value is converted to the vertical unit chosen in the application settings and rounded to
// two decimals, followed by that unit's name.
QString verticalText(double meters)
{
    return QStringLiteral("%1 %2").arg(
        QString::number(FactMetaData::metersToAppSettingsVerticalDistanceUnits(meters).toDouble(), 'f', 2),
        FactMetaData::appSettingsVerticalDistanceUnitsString());
}

} // namespace

KMLPlanDocument::KMLPlanDocument()
    : KMLDocumentBuilder(translate("%1 Plan KML").arg(QCoreApplication::applicationName()))
{
    _addStyles();
}

void KMLPlanDocument::_addStyles()
{
    const KVXPalette palette;

    QDomElement lineStyleElement = createElement(QStringLiteral("Style"));
    lineStyleElement.setAttribute(QStringLiteral("id"), QLatin1String(missionLineStyleName));
    QDomElement lineStyle = createElement(QStringLiteral("LineStyle"));
    addTextElement(lineStyle, QStringLiteral("color"), colorString(palette.mapMissionTrajectory(), 1.0));
    addTextElement(lineStyle, QStringLiteral("width"), QStringLiteral("4"));
    lineStyleElement.appendChild(lineStyle);
    addToDocument(lineStyleElement);

    // Half transparent, so the map stays visible beneath the area; fill and outline share the
    // colour.
    const QString polygonColor = colorString(palette.surveyPolygonInterior(), 0.5);
    QDomElement polygonStyleElement = createElement(QStringLiteral("Style"));
    polygonStyleElement.setAttribute(QStringLiteral("id"), QLatin1String(surveyPolygonStyleName));
    QDomElement polyStyle = createElement(QStringLiteral("PolyStyle"));
    addTextElement(polyStyle, QStringLiteral("color"), polygonColor);
    QDomElement polygonLineStyle = createElement(QStringLiteral("LineStyle"));
    addTextElement(polygonLineStyle, QStringLiteral("color"), polygonColor);
    polygonStyleElement.appendChild(polyStyle);
    polygonStyleElement.appendChild(polygonLineStyle);
    addToDocument(polygonStyleElement);
}

void KMLPlanDocument::addMission(
    Vehicle* vehicle, QmlObjectListModel* visualItems, const QList<MissionItem*>& rgMissionItems)
{
    _addFlightPath(vehicle, rgMissionItems);
    // A null list is accepted and skipped. Items of other types give a null cast and add nothing
    // here, as their points come from _addFlightPath.
    for (int i = 0; visualItems && i < visualItems->count(); i++) {
        if (auto* const complexItem = visualItems->objectAt<ComplexMissionItem*>(i)) {
            complexItem->addKMLVisuals(*this);
        }
    }
}

void KMLPlanDocument::_addFlightPath(Vehicle* vehicle, const QList<MissionItem*>& rgMissionItems)
{
    // Home is read with first() below, which needs a non-empty list.
    if (rgMissionItems.isEmpty()) {
        return;
    }

    QDomElement itemFolder = createElement(QStringLiteral("Folder"));
    addTextElement(itemFolder, QStringLiteral("name"), translate("Items"));
    // Attached while it holds just its name: a QDomElement is a handle to a shared node, so the
    // placemarks added to it later still appear in the document.
    addToDocument(itemFolder);

    QDomElement flightPath = createPlacemark(translate("Flight Path"), true);
    // The style link comes first, as in every placemark of the document.
    QDomElement styleUrl = createElement(QStringLiteral("styleUrl"));
    styleUrl.appendChild(createTextNode(QStringLiteral("#%1").arg(QLatin1String(missionLineStyleName))));
    flightPath.insertBefore(styleUrl, flightPath.firstChild());
    addLookAt(flightPath, rgMissionItems.first()->coordinate());

    const QGeoCoordinate home = rgMissionItems.first()->coordinate();
    const double homeAltitude = home.altitude();
    QList<QGeoCoordinate> path;
    MissionCommandTree* const tree = MissionCommandTree::instance();
    for (const MissionItem* const item : rgMissionItems) {
        // A command the tree has no description for adds neither a path vertex nor a placemark.
        const MissionCommandUIInfo* const uiInfo = tree->getUIInfo(vehicle, 0, item->command());
        if (!uiInfo) {
            continue;
        }
        // Frames other than the global one are taken as relative to home. With home at 100 m, an
        // item at 50 m becomes 150 m, while a global item at 150 m stays as it is.
        const double altitudeAdjustment = item->frame() == frameGlobal ? 0.0 : homeAltitude;
        if (uiInfo->isTakeoffCommand() && !vehicle->fixedWing()) {
            // The vehicle climbs straight up over home first.
            path.append(QGeoCoordinate(home.latitude(), home.longitude(), item->param7() + altitudeAdjustment));
        }
        if (uiInfo->specifiesCoordinate()) {
            QGeoCoordinate coordinate = item->coordinate();
            coordinate.setAltitude(coordinate.altitude() + altitudeAdjustment);
            // A standalone coordinate gets its placemark but is left out of the flown line.
            if (!uiInfo->isStandaloneCoordinate()) {
                path.append(coordinate);
            }
            _addItemPlacemark(itemFolder, *item, uiInfo->friendlyName(), coordinate, homeAltitude);
        }
    }

    QDomElement lineString = createElement(QStringLiteral("LineString"));
    addTextElement(lineString, QStringLiteral("extrude"), QStringLiteral("1"));
    addTextElement(lineString, QStringLiteral("tessellate"), QStringLiteral("1"));
    addTextElement(lineString, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    QString coordinates;
    for (const QGeoCoordinate& vertex : std::as_const(path)) {
        // KML separates coordinate tuples by white space, so each vertex ends with a line break.
        coordinates += coordinateString(vertex) + QLatin1Char('\n');
    }
    addTextElement(lineString, QStringLiteral("coordinates"), coordinates);
    flightPath.appendChild(lineString);
}

void KMLPlanDocument::_addItemPlacemark(QDomElement& folder, const MissionItem& item, const QString& friendlyName,
    const QGeoCoordinate& coordinate, double homeAltitude)
{
    QDomElement placemark = createElement(QStringLiteral("Placemark"));
    folder.appendChild(placemark);
    // A plain waypoint is named by its sequence number alone; other items add the command's
    // friendly name.
    const QString nameSuffix = item.command() == commandWaypoint ? QString() : friendlyName;
    addTextElement(placemark, QStringLiteral("name"), QStringLiteral("%1 %2").arg(item.sequenceNumber()).arg(nameSuffix));
    addTextElement(placemark, QStringLiteral("styleUrl"), QStringLiteral("#%1").arg(QLatin1String(balloonStyleName)));

    // The relative height is worked back from the absolute one, so it fits items of either frame:
    // 150 m with home at 100 m reads 50 m. Seven decimals of a degree resolve about one
    // centimetre.
    const QString description = translate("Index: %1\n").arg(item.sequenceNumber()) + friendlyName
        + QLatin1Char('\n') + translate("Alt AMSL: %1\n").arg(verticalText(coordinate.altitude()))
        + translate("Alt Rel: %1\n").arg(verticalText(coordinate.altitude() - homeAltitude))
        + translate("Lat: %1\n").arg(QString::number(coordinate.latitude(), 'f', 7))
        + translate("Lon: %1\n").arg(QString::number(coordinate.longitude(), 'f', 7));
    QDomElement descriptionElement = createElement(QStringLiteral("description"));
    // CDATA keeps ampersands or angle brackets in translated text and command names from being
    // read as markup.
    descriptionElement.appendChild(createCDATASection(description));
    placemark.appendChild(descriptionElement);

    QDomElement point = createElement(QStringLiteral("Point"));
    // Must stay absolute, because the coordinate passed in already includes home's altitude where
    // that applied.
    addTextElement(point, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    addTextElement(point, QStringLiteral("coordinates"), coordinateString(coordinate));
    addTextElement(point, QStringLiteral("extrude"), QStringLiteral("1"));
    placemark.appendChild(point);
}
