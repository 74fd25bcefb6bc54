// Reading polygons from real shapefiles written with shapelib in the test.

#include "KVXGeo.h"
#include "SHPFileHelper.h"
#include "ShapeFileFixtures.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace ShapeFileFixtures;

namespace {

// About one metre of latitude.
constexpr double metre = 1.0 / 111195.0;

// Corners of a rectangle, with x as longitude and y as latitude. One hundredth of a degree is
// about 750 m from west to east at this latitude and about 1.1 km from north to south. p0 to p3
// run clockwise from the north-west corner, far enough apart not to be taken for near repeats of
// each other.
const QPointF p0(8.50, 47.40);
const QPointF p1(8.51, 47.40);
const QPointF p2(8.51, 47.39);
const QPointF p3(8.50, 47.39);

// Shifts a point along its meridian; a negative distance goes south. Six metres are 6 / 111195, or
// about 0.000054 degrees. Longitude is left alone, so no correction for latitude is needed.
QPointF north(const QPointF& p, double metres)
{
    return QPointF(p.x(), p.y() + metres * metre);
}

// Swaps the order: points hold longitude first, as in the file, while QGeoCoordinate takes
// latitude first. p0 (8.50, 47.40) becomes QGeoCoordinate(47.40, 8.50).
QList<QGeoCoordinate> coords(const QList<QPointF>& points)
{
    QList<QGeoCoordinate> list;
    for (const QPointF& p : points) {
        list.append(QGeoCoordinate(p.y(), p.x()));
    }
    return list;
}

// Shared by the rows of projectionErrors_data() whose text looks like UTM but has an unusable
// zone. It is compared character by character.
const QString utmFormatError = QStringLiteral(
    "SHP file load failed. UTM projection is not in supported format. Must be PROJCS[\"WGS_1984_UTM_Zone_##N/S");

} // namespace

// Each test writes a shapefile into its own temporary directory, hands the .shp path to the static
// functions of SHPFileHelper and compares the returned polygon, type and error text.
class tst_SHPFileHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void vertexCleanUp_data();
    void vertexCleanUp();
    void utmZones_data();
    void utmZones();
    void checkPrjFile_data();
    void checkPrjFile();
    void projectionErrors_data();
    void projectionErrors();
    void loadErrors_data();
    void loadErrors();
    void missingPrjFile();
    void notAShpName();
    void shpOpenFailed();
    void shapeType_data();
    void shapeType();

private:
    // The common path without an extension. write() adds .shp, .shx, .dbf and .prj to it, and
    // tests use it to remove or replace one of these files.
    QString _base() const { return _dir->filePath(QStringLiteral("area")); }

    // Replaced by each init(). QTemporaryDir deletes its directory when destroyed, and the written
    // files go with it.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_SHPFileHelper::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before every data row, so no row finds files from the one before, such as a .prj that
// should be missing.
void tst_SHPFileHelper::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    // If this fails, QtTest skips the test function itself.
    QVERIFY(_dir->isValid());
}

// Rings as written and the vertices expected back. The rows pin down that points 2 m apart are
// merged and points 6 m apart are kept, with exceptions for triangles and for the end of the list.
void tst_SHPFileHelper::vertexCleanUp_data()
{
    QTest::addColumn<QList<QPointF>>("ring");
    QTest::addColumn<QList<QPointF>>("expected");
    const QList<QPointF> square { p0, p1, p2, p3 };
    QTest::newRow("closing repeat") << QList<QPointF> { p0, p1, p2, p3, p0 } << square;
    // The closing point does not have to repeat the first exactly: at 1 m it is still dropped, so
    // five points give four vertices.
    QTest::newRow("fifth 1 m from first") << QList<QPointF> { p0, p1, p2, p3, north(p0, 1) } << square;
    // The third point is just as close to the first, but dropping it would leave two points, which
    // is no polygon.
    QTest::newRow("triangle keeps its third vertex")
        << QList<QPointF> { p0, p1, north(p0, 1) } << QList<QPointF> { p0, p1, north(p0, 1) };
    QTest::newRow("2 m apart collapse into the first") << QList<QPointF> { p0, p1, north(p1, 2), p2, p3 } << square;
    // The three points lie 0, 2 and 4 m south of p0 and all become p0, so a run is reduced to its
    // first point.
    QTest::newRow("a run collapses") << QList<QPointF> { p0, north(p0, -2), north(p0, -4), p1, p2, p3 } << square;
    // The same 2 m that merge elsewhere are kept here, because the pair sits at the very end of
    // the list. It is over a kilometre from p0, so it is not a closing repeat either.
    QTest::newRow("last two are not examined")
        << QList<QPointF> { p0, p1, p2, p3, north(p3, 2) } << QList<QPointF> { p0, p1, p2, p3, north(p3, 2) };
    QTest::newRow("6 m apart stay") << QList<QPointF> { p0, p1, north(p1, 6), p2, p3 }
                                    << QList<QPointF> { p0, p1, north(p1, 6), p2, p3 };
}

// Writes the ring as a single-part polygon in degrees and loads it again.
void tst_SHPFileHelper::vertexCleanUp()
{
    QFETCH(QList<QPointF>, ring);
    QFETCH(QList<QPointF>, expected);
    const QString shp = write(_base(), SHPT_POLYGON, { Shape { ring } }, wgs84Prj);
    // A left-over text, to show that a successful load clears the error.
    QString error = QStringLiteral("stale");
    QList<QGeoCoordinate> vertices;
    QVERIFY2(SHPFileHelper::loadPolygonFromFile(shp, vertices, error), qPrintable(error));
    QCOMPARE(error, QString());
    // The file stores coordinates as doubles, so the kept vertices must come back unchanged and in
    // the same order.
    QCOMPARE(vertices, coords(expected));
}

// Corners in degrees for a northern, a southern and a single-digit zone.
void tst_SHPFileHelper::utmZones_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QList<QGeoCoordinate>>("polygon");
    // Zone 33 covers 12 to 18 degrees east with its central meridian at 15, so this polygon has
    // corners on both sides of easting 500000.
    QTest::newRow("zone 33 north") << QStringLiteral("33N")
                                   << QList<QGeoCoordinate> { QGeoCoordinate(48.20, 14.90),
                                          QGeoCoordinate(48.20, 15.10), QGeoCoordinate(48.10, 15.10),
                                          QGeoCoordinate(48.10, 14.90) };
    QTest::newRow("zone 33 south") << QStringLiteral("33S")
                                   << QList<QGeoCoordinate> { QGeoCoordinate(-30.10, 14.90),
                                          QGeoCoordinate(-30.10, 15.10), QGeoCoordinate(-30.20, 15.10),
                                          QGeoCoordinate(-30.20, 14.90) };
    // Zone 1 covers 180 to 174 degrees west. The zone number has one digit here, and the polygon
    // is a triangle.
    QTest::newRow("zone 1 north") << QStringLiteral("1N")
                                  << QList<QGeoCoordinate> { QGeoCoordinate(52.0, -177.5), QGeoCoordinate(52.0, -177.0),
                                         QGeoCoordinate(51.9, -177.0) };
}

// A round trip: the corners are converted to easting and northing, written with a UTM projection
// line, and must come back from the loader as the original degrees.
void tst_SHPFileHelper::utmZones()
{
    QFETCH(QString, zone);
    QFETCH(QList<QGeoCoordinate>, polygon);
    // Drops the hemisphere letter, so "33N" gives 33.
    const int zoneNumber = zone.chopped(1).toInt();
    Part ring;
    for (const QGeoCoordinate& c : polygon) {
        double easting = 0;
        double northing = 0;
        // geoToUtm() chooses the zone from the coordinate. It has to be the zone named in the
        // .prj, or the loader would convert back with the wrong one.
        QCOMPARE(geoToUtm(c, easting, northing), zoneNumber);
        ring.append(QPointF(easting, northing));
    }
    // Closes the ring. The loader removes this repeat, which is why the vertex count below equals
    // that of the original polygon.
    ring.append(ring.first());
    const QString shp = write(_base(), SHPT_POLYGON, { Shape { ring } }, utmPrj(zone));

    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY2(SHPFileHelper::loadPolygonFromFile(shp, vertices, error), qPrintable(error));
    QCOMPARE(vertices.count(), polygon.count());
    for (int i = 0; i < polygon.count(); ++i) {
        // A difference of 1e-9 degrees of latitude is about a tenth of a millimetre.
        QVERIFY(std::fabs(vertices[i].latitude() - polygon[i].latitude()) < 1e-9);
        QVERIFY(std::fabs(vertices[i].longitude() - polygon[i].longitude()) < 1e-9);
    }
}

// Zone 0 stands for plain degrees; for UTM the zone number and the hemisphere are expected from
// the projection name.
void tst_SHPFileHelper::checkPrjFile_data()
{
    QTest::addColumn<QString>("prj");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("southern");
    QTest::newRow("WGS84") << wgs84Prj << 0 << false;
    QTest::newRow("UTM 33N") << utmPrj(QStringLiteral("33N")) << 33 << false;
    QTest::newRow("UTM 7S") << utmPrj(QStringLiteral("7S")) << 7 << true;
    QTest::newRow("UTM 60N") << utmPrj(QStringLiteral("60N")) << 60 << false;
}

// Calls the projection check on its own. A file without any shape is enough for it.
void tst_SHPFileHelper::checkPrjFile()
{
    QFETCH(QString, prj);
    const QString shp = write(_base(), SHPT_POLYGON, {}, prj);
    // Both start with values that no row expects together, so the WGS84 row passes only if the
    // zone and the hemisphere are actually written.
    int zone = -1;
    bool southern = true;
    QString error;
    QVERIFY2(SHPFileHelper::_checkPrjFile(shp, zone, southern, error), qPrintable(error));
    // Compares with the named column of the current row.
    QTEST(zone, "zone");
    QTEST(southern, "southern");
}

// Projection texts that must be refused. Zones run from 1 to 60, so 0 and 61 sit just outside
// either end.
void tst_SHPFileHelper::projectionErrors_data()
{
    QTest::addColumn<QString>("prj");
    QTest::addColumn<QString>("error");
    QTest::newRow("zone 0") << utmPrj(QStringLiteral("0N")) << utmFormatError;
    QTest::newRow("zone 61") << utmPrj(QStringLiteral("61S")) << utmFormatError;
    QTest::newRow("no hemisphere") << utmPrj(QStringLiteral("33")) << utmFormatError;
    // The first two digits alone would be a valid zone, so the whole number has to be looked at.
    QTest::newRow("zone 123") << utmPrj(QStringLiteral("123N")) << utmFormatError;
    // A UTM name on another datum is not treated as a malformed zone but as an unsupported
    // projection.
    QTest::newRow("other datum") << QStringLiteral("PROJCS[\"ETRS_1989_UTM_Zone_32N\",GEOGCS[\"GCS_ETRS_1989\"]]")
                                 << QStringLiteral(
                                        "SHP file load failed. Only WGS84 or UTM projections are supported.");
    // This string is not null, so write() still creates the .prj. That separates the case from
    // missingPrjFile().
    QTest::newRow("empty") << QString(QLatin1String(""))
                           << QStringLiteral("SHP file load failed. Only WGS84 or UTM projections are supported.");
    // The projection has to be on the first line; the leading line break pushes it to the second.
    QTest::newRow("WGS84 on the second line") << QStringLiteral("\n")
            + wgs84Prj << QStringLiteral("SHP file load failed. Only WGS84 or UTM projections are supported.");
}

// The polygon itself is valid, so the failure comes from the projection. Both the loader and the
// check behind it are called.
void tst_SHPFileHelper::projectionErrors()
{
    QFETCH(QString, prj);
    const QString shp = write(_base(), SHPT_POLYGON, { Shape { Part { p0, p1, p2, p0 } } }, prj);
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(shp, vertices, error));
    QTEST(error, "error");
    QVERIFY(vertices.isEmpty());

    int zone = -1;
    bool southern = true;
    QVERIFY(!SHPFileHelper::_checkPrjFile(shp, zone, southern, error));
    // The zone is set to 0 even on failure, replacing the -1 it started with.
    QCOMPARE(zone, 0);
}

// Shape files that must be refused, each with its exact message. Vertices are numbered from 1 in
// these messages.
void tst_SHPFileHelper::loadErrors_data()
{
    QTest::addColumn<int>("shapeType");
    QTest::addColumn<QList<Shape>>("shapes");
    QTest::addColumn<QString>("prj");
    QTest::addColumn<QString>("error");
    // One shape with two rings, which is different from two shapes in one file; that case is in
    // shapeType_data().
    QTest::newRow("two parts") << int(SHPT_POLYGON)
                               << QList<Shape> { Shape { Part { p0, p1, p2, p0 }, Part { p3, p2, p1, p3 } } }
                               << wgs84Prj
                               << QStringLiteral("SHP file load failed. Only single part polygons are supported.");
    // The type is judged before the geometry: SHPT_ARC is shapelib's name for a polyline, and its
    // three points would otherwise do for a polygon.
    QTest::newRow("polyline") << int(SHPT_ARC) << QList<Shape> { Shape { Part { p0, p1, p2 } } } << wgs84Prj
                              << QStringLiteral("SHP file load failed. File does not contain a polygon.");
    QTest::newRow("points") << int(SHPT_POINT) << QList<Shape> { Shape { Part { p0 } } } << wgs84Prj
                            << QStringLiteral("SHP file load failed. File does not contain a polygon.");
    // An empty file once crashed the loader: shapelib has no entity 0 to give.
    QTest::newRow("no entity") << int(SHPT_POLYGON) << QList<Shape> {} << wgs84Prj
                               << QStringLiteral("SHP file load failed. Unable to read the polygon from the file.");
    // Eastings far outside the zone were once read as degrees.
    QTest::newRow("outside the UTM zone")
        << int(SHPT_POLYGON)
        << QList<Shape> { Shape { Part { QPointF(500000, 5300000), QPointF(9e6, 5300000), QPointF(500000, 5200000) } } }
        << utmPrj(QStringLiteral("33N")) << QStringLiteral("SHP file load failed. Vertex 2 is outside UTM zone 33.");
    // Nothing was checked on the degrees path: a NaN or a latitude beyond the pole reached the map.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the rows that use this text the bad point has index 2 in its ring, which counts as vertex
    // 3.
    const QString invalidVertex3 = QStringLiteral("SHP file load failed. Vertex 3 is not a valid coordinate.");
    QTest::newRow("nan latitude") << int(SHPT_POLYGON)
                                  << QList<Shape> { Shape { Part { p0, p1, QPointF(8.51, nan), p0 } } } << wgs84Prj
                                  << invalidVertex3;
    QTest::newRow("nan longitude") << int(SHPT_POLYGON)
                                   << QList<Shape> { Shape { Part { p0, p1, QPointF(nan, 47.39), p0 } } } << wgs84Prj
                                   << invalidVertex3;
    // Latitude ends at 90, so 91 is refused although it is an ordinary number.
    QTest::newRow("latitude beyond the pole")
        << int(SHPT_POLYGON) << QList<Shape> { Shape { Part { p0, p1, QPointF(8.51, 91.0), p0 } } } << wgs84Prj
        << invalidVertex3;
    // The same for longitude, which ends at 180.
    QTest::newRow("longitude out of range")
        << int(SHPT_POLYGON) << QList<Shape> { Shape { Part { p0, p1, QPointF(181.0, 47.39), p0 } } } << wgs84Prj
        << invalidVertex3;
    // On the UTM path a NaN is reported as an invalid coordinate and not as a vertex outside the
    // zone.
    QTest::newRow("nan easting") << int(SHPT_POLYGON)
                                 << QList<Shape> { Shape { Part {
                                        QPointF(500000, 5300000), QPointF(510000, 5300000), QPointF(nan, 5200000) } } }
                                 << utmPrj(QStringLiteral("33N")) << invalidVertex3;
}

// Loads each bad file and expects false, the row's message and no vertices.
void tst_SHPFileHelper::loadErrors()
{
    QFETCH(int, shapeType);
    QFETCH(QList<Shape>, shapes);
    QFETCH(QString, prj);
    const QString shp = write(_base(), shapeType, shapes, prj);
    QString error;
    // Starts with one coordinate in the list, so the final check shows that a failed load also
    // clears what the caller passed in.
    QList<QGeoCoordinate> vertices { QGeoCoordinate(1, 1) };
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(shp, vertices, error));
    QTEST(error, "error");
    QVERIFY(vertices.isEmpty());
}

// A null projection makes write() leave out the .prj. The loader and determineShapeType() must
// both fail with the same message, which names the path formed by replacing the .shp ending.
void tst_SHPFileHelper::missingPrjFile()
{
    const QString shp = write(_base(), SHPT_POLYGON, { Shape { Part { p0, p1, p2, p0 } } }, QString());
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(shp, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. File not found: %1.prj").arg(_base()));
    QCOMPARE(SHPFileHelper::determineShapeType(shp, error), ShapeFileHelper::Error);
    QCOMPARE(error, QStringLiteral("SHP file load failed. File not found: %1.prj").arg(_base()));
}

// The ending is compared with case, so ".SHP" is refused. The message is about the name, not about
// a file that cannot be found.
void tst_SHPFileHelper::notAShpName()
{
    write(_base(), SHPT_POLYGON, { Shape { Part { p0, p1, p2, p0 } } }, wgs84Prj);
    const QString name = _base() + QStringLiteral(".SHP");
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(name, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. File is not a .shp file: %1").arg(name));
}

// Two ways to make shapelib refuse the file while the .prj stays in place, so the projection is
// not what fails.
void tst_SHPFileHelper::shpOpenFailed()
{
    const QString shp = write(_base(), SHPT_POLYGON, { Shape { Part { p0, p1, p2, p0 } } }, wgs84Prj);
    // shapelib needs the .shx index next to the .shp and cannot open the file without it.
    QVERIFY(QFile::remove(_base() + QStringLiteral(".shx")));
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY(!SHPFileHelper::loadPolygonFromFile(shp, vertices, error));
    QCOMPARE(error, QStringLiteral("SHP file load failed. SHPOpen failed."));

    // Not a shapefile at all.
    QFile garbage(shp);
    // Overwrites the .shp with plain text under the same name.
    QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a shapefile");
    garbage.close();
    // Supplies a valid index from a second, empty shapefile, so that this time the contents of the
    // .shp are the cause. QFile::copy() does not overwrite, and it works here because the old .shx
    // was removed above.
    write(_dir->filePath(QStringLiteral("other")), SHPT_POLYGON, {}, QString());
    QVERIFY(QFile::copy(_dir->filePath(QStringLiteral("other.shx")), _base() + QStringLiteral(".shx")));
    QCOMPARE(SHPFileHelper::determineShapeType(shp, error), ShapeFileHelper::Error);
    QCOMPARE(error, QStringLiteral("SHP file load failed. SHPOpen failed."));
}

// A file counts as a polygon file when it holds exactly one entity and that entity is a polygon.
// Zero entities, two entities and a polyline each have their own message.
void tst_SHPFileHelper::shapeType_data()
{
    QTest::addColumn<int>("shpType");
    QTest::addColumn<QList<Shape>>("shapes");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("error");
    const Shape triangle { Part { p0, p1, p2, p0 } };
    QTest::newRow("one polygon") << int(SHPT_POLYGON) << QList<Shape> { triangle } << int(ShapeFileHelper::Polygon)
                                 << QString();
    // Both entities are valid polygons; their number alone makes this an error.
    QTest::newRow("two polygons") << int(SHPT_POLYGON) << QList<Shape> { triangle, triangle }
                                  << int(ShapeFileHelper::Error)
                                  << QStringLiteral("SHP file load failed. More than one entity found.");
    QTest::newRow("one polyline") << int(SHPT_ARC) << QList<Shape> { Shape { Part { p0, p1 } } }
                                  << int(ShapeFileHelper::Error)
                                  << QStringLiteral("SHP file load failed. No supported types found.");
    QTest::newRow("empty") << int(SHPT_POLYGON) << QList<Shape> {} << int(ShapeFileHelper::Error)
                           << QStringLiteral("SHP file load failed. No entities found.");
}

// The error starts with a left-over text, so the polygon row also shows that success clears it.
void tst_SHPFileHelper::shapeType()
{
    QFETCH(int, shpType);
    QFETCH(QList<Shape>, shapes);
    const QString shp = write(_base(), shpType, shapes, wgs84Prj);
    QString error = QStringLiteral("stale");
    // The enum is cast because the column was declared as int, and QTEST needs both sides to have
    // the same type.
    QTEST(int(SHPFileHelper::determineShapeType(shp, error)), "type");
    QTEST(error, "error");
}

// Creates a QCoreApplication without any GUI, which is enough for reading and writing files.
QTEST_GUILESS_MAIN(tst_SHPFileHelper)
#include "tst_SHPFileHelper.moc"
