// Dispatch by file name between the KML and shapefile readers, and the QML face of the helper.

#include "ShapeFileFixtures.h"
#include "ShapeFileHelper.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

using namespace ShapeFileFixtures;

namespace {

const QString unsupported
    = QStringLiteral("Shape file load failed. Unsupported file type. Only .kml and .shp are supported.");

} // namespace

class tst_ShapeFileHelper : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase() runs once before everything; init() runs before each test function and before
    // each data row of isKmlFile().
    void initTestCase();
    void init();
    void isKmlFile_data();
    void isKmlFile();
    void loadPolygonFromFile();
    void loadPolygonUnsupported();
    void fileDialogFilters();
    void determineShapeTypeFromQml();

private:
    QString _writeKml(const QString& name);
    QString _writeShp(const QString& name);

    // Replaced by init() before each test, so no fixture survives into the next one. It is still
    // null while initTestCase() runs, and both write helpers dereference it.
    std::unique_ptr<QTemporaryDir> _dir;
};

// KML tuples are longitude,latitude. The ring repeats its first point to close, so these four
// tuples stand for three vertices.
QString tst_ShapeFileHelper::_writeKml(const QString& name)
{
    const QString path = _dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write fixture");
    }
    file.write("<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
               "8.50,47.40 8.52,47.40 8.52,47.38 8.50,47.40"
               "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    return path;
}

// Writes the same ring as _writeKml(), with x as longitude and y as latitude. Callers pass a base
// name such as "area"; the returned path has to end in .shp, because the helper picks the reader
// by that ending.
QString tst_ShapeFileHelper::_writeShp(const QString& name)
{
    return write(_dir->filePath(name), SHPT_POLYGON,
        { Shape { Part { QPointF(8.50, 47.40), QPointF(8.52, 47.40), QPointF(8.52, 47.38), QPointF(8.50, 47.40) } } },
        wgs84Prj);
}

void tst_ShapeFileHelper::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_ShapeFileHelper::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

// The boolean alone does not settle the type: "area.kmz" gives true together with an error, so a
// caller has to look at the error first.
void tst_ShapeFileHelper::isKmlFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("kml");
    QTest::addColumn<QString>("error");
    QTest::newRow("kml") << QStringLiteral("area.kml") << true << QString();
    QTest::newRow("shp") << QStringLiteral("/data/area.shp") << false << QString();
    QTest::newRow("upper-case KML") << QStringLiteral("area.KML") << true << unsupported;
    QTest::newRow("kmz") << QStringLiteral("area.kmz") << true << unsupported;
    QTest::newRow("no extension") << QStringLiteral("area") << true << unsupported;
}

void tst_ShapeFileHelper::isKmlFile()
{
    QFETCH(QString, file);
    // Starts non-empty so that the rows expecting no error show that old text is cleared.
    QString error = QStringLiteral("stale");
    QTEST(ShapeFileHelper::_isKmlFile(file, error), "kml");
    QTEST(error, "error");
}

void tst_ShapeFileHelper::loadPolygonFromFile()
{
    // QGeoCoordinate takes latitude first, the reverse of both fixtures. The closing point is
    // dropped, and both readers must give this same list in this order.
    const QList<QGeoCoordinate> expected { QGeoCoordinate(47.40, 8.50), QGeoCoordinate(47.40, 8.52),
        QGeoCoordinate(47.38, 8.52) };
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY2(ShapeFileHelper::loadPolygonFromFile(_writeKml(QStringLiteral("area.kml")), vertices, error),
        qPrintable(error));
    QCOMPARE(vertices, expected);

    // Without this, the comparison below could pass on the vertices left by the KML load.
    vertices.clear();
    QVERIFY2(
        ShapeFileHelper::loadPolygonFromFile(_writeShp(QStringLiteral("area")), vertices, error), qPrintable(error));
    QCOMPARE(vertices, expected);
}

void tst_ShapeFileHelper::loadPolygonUnsupported()
{
    // A valid KML file under an upper-case name is still refused by its name.
    const QString path = _writeKml(QStringLiteral("area.KML"));
    QString error;
    // The starting vertex shows that a refused file still empties the caller's list.
    QList<QGeoCoordinate> vertices { QGeoCoordinate(1, 1) };
    QVERIFY(!ShapeFileHelper::loadPolygonFromFile(path, vertices, error));
    QCOMPARE(error, unsupported);
    QVERIFY(vertices.isEmpty());
}

void tst_ShapeFileHelper::fileDialogFilters()
{
    const ShapeFileHelper helper;
    QCOMPARE(helper.fileDialogKMLFilters(), QStringList(QStringLiteral("KML Files (*.kml)")));
    QCOMPARE(helper.fileDialogKMLOrSHPFilters(), QStringList(QStringLiteral("KML/SHP Files (*.kml *.shp)")));
}

void tst_ShapeFileHelper::determineShapeTypeFromQml()
{
    // Must come before the component is created, since its text imports this module. The engine
    // owns the object the callback returns, so nothing here deletes it.
    qmlRegisterSingletonType<ShapeFileHelper>("Korvane.ShapeFileHelper", 1, 0, "ShapeFileHelper",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShapeFileHelper(); });
    const QString kml = _writeKml(QStringLiteral("area.kml"));
    const QString shp = _writeShp(QStringLiteral("area"));
    // Never written to disk. The expected message names missing.prj, so the absent projection file
    // is what gets reported, not the .shp.
    const QString missingShp = _dir->filePath(QStringLiteral("missing.shp"));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // One arg() call fills in all three paths and does not rescan inserted text, so a path
    // containing "%2" would stay intact.
    component.setData(QStringLiteral("import QtQml\nimport Korvane.ShapeFileHelper 1.0\nQtObject {\n"
                                     "  property var kml: ShapeFileHelper.determineShapeType(\"%1\")\n"
                                     "  property var shp: ShapeFileHelper.determineShapeType(\"%2\")\n"
                                     "  property var missing: ShapeFileHelper.determineShapeType(\"%3\")\n"
                                     "  property var txt: ShapeFileHelper.determineShapeType(\"area.txt\")\n"
                                     "  property bool kmlIsPolygon: kml[0] === ShapeFileHelper.Polygon\n"
                                     "  property bool txtIsError: txt[0] === ShapeFileHelper.Error\n"
                                     "  property var filters: ShapeFileHelper.fileDialogKMLOrSHPFilters\n"
                                     "}\n")
                          .arg(kml, shp, missingShp)
                          .toUtf8(),
        QUrl());
    QScopedPointer<QObject> obj(component.create());
    QVERIFY2(obj, qPrintable(component.errorString()));

    // Each result is a list with the shape type at index 0 and the error text at index 1.
    auto result = [&obj](const char* name) { return obj->property(name).toList(); };
    QCOMPARE(result("kml").value(0).toInt(), int(ShapeFileHelper::Polygon));
    QCOMPARE(result("kml").value(1).toString(), QString());
    QCOMPARE(result("shp").value(0).toInt(), int(ShapeFileHelper::Polygon));
    QCOMPARE(result("missing").value(0).toInt(), int(ShapeFileHelper::Error));
    QCOMPARE(result("missing").value(1).toString(),
        QStringLiteral("SHP file load failed. File not found: %1").arg(_dir->filePath(QStringLiteral("missing.prj"))));
    QCOMPARE(result("txt").value(0).toInt(), int(ShapeFileHelper::Error));
    QCOMPARE(result("txt").value(1).toString(), unsupported);
    // The QML side compares with ===, which needs equal types as well as equal values, so the
    // shape type must reach scripts as a number.
    QVERIFY(obj->property("kmlIsPolygon").toBool());
    QVERIFY(obj->property("txtIsError").toBool());
    QCOMPARE(obj->property("filters").toStringList(), QStringList(QStringLiteral("KML/SHP Files (*.kml *.shp)")));
}

QTEST_MAIN(tst_ShapeFileHelper)
#include "tst_ShapeFileHelper.moc"
