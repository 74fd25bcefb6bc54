// The KML export of a plan: styles and their colours, the item placemarks with their descriptions
// in the operator's vertical unit, and the flight path at absolute altitude, with the climb over
// home of a vertical takeoff; and the file the plan master writes.
#include "KMLPlanDocument.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "UnitsSettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

using namespace PlanMasterTest;

namespace {

// Frame 0 carries altitudes above mean sea level, frame 3 altitudes above home.
constexpr int frameGlobal = 0;
constexpr int frameRelative = 3;

// Home at 100 m AMSL, a takeoff to 30 m relative, a waypoint at 50 m relative, a loiter in frame 0.
QList<MissionItem*> mission(QObject* parent)
{
    // The absolute altitudes follow from home at 100 m: 100 + 30 = 130 for the takeoff (22), 100 +
    // 50 = 150 for the waypoint (16), and 180 as it stands for the loiter (17).
    return {
        new MissionItem(0, 16, frameGlobal, 0, 0, 0, 0, 47.3977, 8.5456, 100, true, false, parent),
        new MissionItem(1, 22, frameRelative, 0, 0, 0, 0, 47.3980, 8.5460, 30, true, false, parent),
        new MissionItem(2, 16, frameRelative, 0, 0, 0, 0, 47.3990, 8.5470, 50, true, false, parent),
        new MissionItem(3, 17, frameGlobal, 0, 0, 0, 0, 47.4000, 8.5480, 180, true, false, parent),
    };
}

// Returns the vertices of the first LineString, one "longitude,latitude,altitude" string each.
// Without a line the list is empty, and blank lines around the coordinates are dropped.
QStringList lineVertices(const QDomDocument& document)
{
    const QDomNodeList lines = document.elementsByTagName(QStringLiteral("LineString"));
    if (lines.isEmpty()) {
        return {};
    }
    const QString coordinates = lines.at(0).firstChildElement(QStringLiteral("coordinates")).text();
    return coordinates.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Goes through the text form, so the tests see what a reader of the exported file would see and
// not the document's inner state.
QDomDocument reparsed(const KMLPlanDocument& document)
{
    QDomDocument parsed;
    parsed.setContent(document.toString(1), true);
    return parsed;
}

} // namespace

// The tests up to the last fill a document directly with addMission and read it back through
// reparsed. The last one goes through the plan master to a file on disk.
class tst_KMLPlanDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stylesOnlyWithoutItems();
    void verticalTakeoffClimbsOverHome_data();
    void verticalTakeoffClimbsOverHome();
    void placemarks();
    void feetInDescriptions();
    void masterWritesKml22();
};

void tst_KMLPlanDocument::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoKMLPlanDocumentTest"));
}

void tst_KMLPlanDocument::cleanup()
{
    // The unit is a setting shared by the whole process. Resetting it after each test, failed ones
    // included, keeps the feet of one test out of the descriptions of the next.
    SettingsManager::instance()->unitsSettings()->verticalDistanceUnits()->setRawValue(
        UnitsSettings::VerticalDistanceUnitsMeters);
}

void tst_KMLPlanDocument::stylesOnlyWithoutItems()
{
    Vehicle vehicle(GroundStationServices::processServices(), 12, 2);
    KMLPlanDocument document;
    // An empty mission still gets its styles, but no folder and no path.
    document.addMission(&vehicle, nullptr, {});
    const QDomDocument parsed = reparsed(document);
    QCOMPARE(parsed.elementsByTagName("Style").count(), 3);
    QCOMPARE(parsed.elementsByTagName("Folder").count(), 0);
    QCOMPARE(parsed.elementsByTagName("Placemark").count(), 0);

    // AABBGGRR: the line opaque, the pattern areas at half opacity.
    const QDomNodeList styles = parsed.elementsByTagName("Style");
    QString lineColor;
    QString polygonColor;
    // Styles are found by id, so their order is free. A style that is missing leaves its colour
    // empty and fails the length check below.
    for (int i = 0; i < styles.count(); i++) {
        const QDomElement style = styles.at(i).toElement();
        if (style.attribute("id") == "MissionLineStyle") {
            lineColor = style.firstChildElement("LineStyle").firstChildElement("color").text();
            QCOMPARE(style.firstChildElement("LineStyle").firstChildElement("width").text(), QString("4"));
        } else if (style.attribute("id") == "SurveyPolygonStyle") {
            polygonColor = style.firstChildElement("PolyStyle").firstChildElement("color").text();
        }
    }
    // Eight hex digits make four channels with alpha first: ff is 255, fully opaque, and 7f is
    // 127, about half.
    QVERIFY2(lineColor.startsWith("ff") && lineColor.size() == 8, qPrintable(lineColor));
    QVERIFY2(polygonColor.startsWith("7f") && polygonColor.size() == 8, qPrintable(polygonColor));
}

// Vertices are longitude first, then latitude and altitude. They are compared as text, so seven
// decimals for degrees and two for metres are part of what is tested.
void tst_KMLPlanDocument::verticalTakeoffClimbsOverHome_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QStringList>("vertices");

    const QString home = "8.5456000,47.3977000,100.00";
    // Home's position at the takeoff's altitude, 100 + 30 = 130 m.
    const QString overHome = "8.5456000,47.3977000,130.00";
    const QString takeoff = "8.5460000,47.3980000,130.00";
    const QString waypoint = "8.5470000,47.3990000,150.00";
    const QString loiter = "8.5480000,47.4000000,180.00";
    // Type 2 climbs straight up before it moves off, which adds the vertex over home. Type 1, the
    // fixed wing, climbs along the way, so its line runs directly from home to the takeoff point.
    QTest::newRow("multirotor") << 2 << QStringList({ home, overHome, takeoff, waypoint, loiter });
    QTest::newRow("fixed wing") << 1 << QStringList({ home, takeoff, waypoint, loiter });
}

void tst_KMLPlanDocument::verticalTakeoffClimbsOverHome()
{
    QFETCH(int, mavType);
    QFETCH(QStringList, vertices);

    Vehicle vehicle(GroundStationServices::processServices(), 12, mavType);
    QObject parent;
    KMLPlanDocument document;
    document.addMission(&vehicle, nullptr, mission(&parent));
    QCOMPARE(lineVertices(reparsed(document)), vertices);
}

void tst_KMLPlanDocument::placemarks()
{
    Vehicle vehicle(GroundStationServices::processServices(), 12, 2);
    QObject parent;
    KMLPlanDocument document;
    document.addMission(&vehicle, nullptr, mission(&parent));
    const QDomDocument parsed = reparsed(document);
    const QDomElement folder = parsed.elementsByTagName("Folder").at(0).toElement();
    QCOMPARE(folder.firstChildElement("name").text(), QString("Items"));
    const QDomNodeList placemarks = folder.elementsByTagName("Placemark");
    QCOMPARE(placemarks.count(), 4);
    // A name is the sequence number, a space and then the item's own label. A plain waypoint has
    // no label, so just "2 " is left.
    QCOMPARE(placemarks.at(2).firstChildElement("name").text(), QString("2 "));
    QVERIFY(placemarks.at(3).firstChildElement("name").text().startsWith("3 "));
    // More than the two characters of "3 " means that the loiter does carry a label, whatever its
    // wording.
    QVERIFY(placemarks.at(3).firstChildElement("name").text().size() > 2);
    QCOMPARE(placemarks.at(2).firstChildElement("styleUrl").text(), QString("#BalloonStyle"));
    const QString description = placemarks.at(2).firstChildElement("description").text();
    // 50 m over a home at 100 m gives 150 m AMSL.
    QVERIFY2(description.contains("Alt AMSL: 150.00 m\n"), qPrintable(description));
    QVERIFY(description.contains("Alt Rel: 50.00 m\n"));
    QVERIFY(description.contains("Lat: 47.3990000\n"));
    const QDomElement point = placemarks.at(2).firstChildElement("Point");
    QCOMPARE(point.firstChildElement("altitudeMode").text(), QString("absolute"));
    QCOMPARE(point.firstChildElement("coordinates").text(), QString("8.5470000,47.3990000,150.00"));

    // The flight path placemark after the folder.
    const QDomElement path = folder.nextSiblingElement("Placemark");
    // This pins the order of the children as well: the style reference stands ahead of the name.
    QCOMPARE(path.firstChildElement().tagName(), QString("styleUrl"));
    QCOMPARE(path.firstChildElement("name").text(), QString("Flight Path"));
    QVERIFY(!path.firstChildElement("LookAt").isNull());
}

void tst_KMLPlanDocument::feetInDescriptions()
{
    SettingsManager::instance()->unitsSettings()->verticalDistanceUnits()->setRawValue(
        UnitsSettings::VerticalDistanceUnitsFeet);
    Vehicle vehicle(GroundStationServices::processServices(), 12, 2);
    QObject parent;
    KMLPlanDocument document;
    document.addMission(&vehicle, nullptr, mission(&parent));
    const QDomDocument parsed = reparsed(document);
    // Item placemarks come before the flight path in the document, so index 2 is the waypoint here
    // too.
    const QDomElement placemark = parsed.elementsByTagName("Placemark").at(2).toElement();
    const QString description = placemark.firstChildElement("description").text();
    // 150 / 0.3048 = 492.13 and 50 / 0.3048 = 164.04.
    QVERIFY2(description.contains("Alt AMSL: 492.13 ft\n"), qPrintable(description));
    QVERIFY(description.contains("Alt Rel: 164.04 ft\n"));
    // Coordinates stay in metres.
    QCOMPARE(placemark.firstChildElement("Point").firstChildElement("coordinates").text(),
        QString("8.5470000,47.3990000,150.00"));
}

void tst_KMLPlanDocument::masterWritesKml22()
{
    QTemporaryDir dir;
    PlanItemTest::installTerrainRecorder();
    setOfflineVehicle(12, 2);
    PlanMasterController master;
    master.setFlyView(false);
    master.start();
    master.missionController()->insertSimpleMissionItem(QGeoCoordinate(47.3977, 8.5456), -1);
    master.missionController()->insertSimpleMissionItem(QGeoCoordinate(47.3987, 8.5466), -1);
    // The name is given without a suffix, and the file is then looked for as plan.kml.
    master.saveToKml(dir.filePath("plan"));
    QFile file(dir.filePath("plan.kml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument parsed;
    // Namespace processing has to be on, or namespaceURI would be empty below.
    QVERIFY(parsed.setContent(&file, true));
    QCOMPARE(parsed.documentElement().tagName(), QString("kml"));
    QCOMPARE(parsed.documentElement().namespaceURI(), QString("http://www.opengis.net/kml/2.2"));
    // Home and the two waypoints.
    QCOMPARE(parsed.elementsByTagName("Folder").at(0).toElement().elementsByTagName("Placemark").count(), 3);
    // No takeoff is in this plan, so the multirotor gets no extra vertex and the line has one
    // vertex for each placemark.
    QCOMPARE(lineVertices(parsed).count(), 3);
    // An export is not a save: the plan does not take the KML file as its own.
    QVERIFY(master.currentPlanFile().isEmpty());
}

QTEST_GUILESS_MAIN(tst_KMLPlanDocument)
#include "tst_KMLPlanDocument.moc"
