// Reading polygons and polylines from real KML files.

#include "KMLHelper.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Feeds small KML documents to KMLHelper's static functions and checks the vertices, shape type or
// exact error text that come back. Two builders wrap a coordinate string in a minimal polygon or
// line document, and _write() stores the text in the folder that init() creates anew before every
// test and every data row. The functions report through output parameters, so several tests fill
// these with stale values first, to prove that they are overwritten or cleared. Slots ending in
// _data supply the rows for the slot of the same name without that ending.
QString polygonKml(const QString& coordinates)
{
    // The coordinates go in without XML escaping, so callers may pass only text that is valid
    // between two tags.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><Polygon>"
                          "<outerBoundaryIs><LinearRing><coordinates>%1</coordinates></LinearRing></outerBoundaryIs>"
                          "</Polygon></Placemark></Document></kml>\n")
        .arg(coordinates);
}

QString lineKml(const QString& coordinates)
{
    // Unlike the polygon, a LineString holds its coordinates directly, with no boundary or ring
    // element around them.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><LineString>"
                          "<coordinates>%1</coordinates></LineString></Placemark></Document></kml>\n")
        .arg(coordinates);
}

// Clockwise with north up: north-west, north-east, south-east.
const QString A = QStringLiteral("8.50,47.40,0");
const QString B = QStringLiteral("8.52,47.40,0");
const QString C = QStringLiteral("8.52,47.38,0");
// KML tuples put longitude first, QGeoCoordinate takes latitude first: "8.50,47.40,0" is (47.40,
// 8.50). These points have no altitude, and since == compares altitude too, a loader that kept the
// third value of the tuple would fail the comparisons.
const QGeoCoordinate a(47.40, 8.50);
const QGeoCoordinate b(47.40, 8.52);
const QGeoCoordinate c(47.38, 8.52);

} // namespace

class tst_KMLHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void polygon_data();
    void polygon();
    void polygonErrors_data();
    void polygonErrors();
    void polyline_data();
    void polyline();
    void polylineErrors_data();
    void polylineErrors();
    void shapeType_data();
    void shapeType();
    void missingFile();
    void unreadableFile();
    void malformedXml();
    void nestingDepth_data();
    void nestingDepth();

private:
    // Uses one fixed file name, so a second call within a test replaces the first document.
    QString _write(const QString& content);

    // Assigning a new directory deletes the previous one together with the files in it.
    std::unique_ptr<QTemporaryDir> _dir;
};

QString tst_KMLHelper::_write(const QString& content)
{
    const QString path = _dir->filePath(QStringLiteral("shape.kml"));
    QFile file(path);
    // QVERIFY returns without a value when it fails, which a function returning QString cannot do,
    // so a failed open ends the whole program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write fixture");
    }
    file.write(content.toUtf8());
    // The destructor of the local QFile flushes and closes it on return, so the complete text is
    // on disk before a caller opens the path.
    return path;
}

void tst_KMLHelper::initTestCase()
{
    // Sends the standard locations to test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KMLHelper::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    // A failure here keeps the test itself from running on a directory that does not exist.
    QVERIFY(_dir->isValid());
}

void tst_KMLHelper::polygon_data()
{
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    const QList<QGeoCoordinate> abc { a, b, c };
    QTest::newRow("closed clockwise") << QStringList({ A, B, C, A }).join(' ') << abc;
    // Dropping the closing C leaves C, B, A, and reversing that gives the expected a, b, c. The
    // loader must therefore turn the ring clockwise as well as remove the repeated vertex.
    QTest::newRow("closed counter-clockwise")
        << QStringList({ C, B, A, C }).join(' ') << QList<QGeoCoordinate> { a, b, c };
    // Once the last tuple was dropped unseen, losing C of an unclosed ring.
    QTest::newRow("unclosed keeps last vertex") << QStringList({ A, B, C }).join(' ') << abc;
    // Any run of white space separates tuples, and white space at either end must not produce an
    // empty tuple, which would be reported as invalid. %1 appears twice, so A both opens and
    // closes the ring.
    QTest::newRow("line breaks and tabs") << QStringLiteral("\n\t%1\n\t\t%2   %3\n%1\n").arg(A, B, C) << abc;
    QTest::newRow("without altitude") << QStringLiteral("8.50,47.40 8.52,47.40 8.52,47.38 8.50,47.40") << abc;
    // No tuples at all counts as a successful load with no vertices, not as an error.
    QTest::newRow("empty") << QString() << QList<QGeoCoordinate>();
}

void tst_KMLHelper::polygon()
{
    QFETCH(QString, coordinates);
    QFETCH(QList<QGeoCoordinate>, vertices);
    QString error = QStringLiteral("stale");
    // The leftover vertex shows whether the loader replaces the caller's list or appends to it.
    QList<QGeoCoordinate> loaded { QGeoCoordinate(1, 1) };
    QVERIFY2(KMLHelper::loadPolygonFromFile(_write(polygonKml(coordinates)), loaded, error), qPrintable(error));
    QCOMPARE(error, QString());
    QCOMPARE(loaded, vertices);
}

void tst_KMLHelper::polygonErrors_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    // A valid line document: its coordinates must not be accepted in place of a polygon's.
    QTest::newRow("no Polygon") << lineKml(A)
                                << QStringLiteral("KML file load failed. Unable to find Polygon node in KML");
    // Coordinates exist here, but only under the inner boundary. A search through the whole
    // polygon would find them and load a hole as the outline.
    QTest::newRow("no outerBoundaryIs")
        << QStringLiteral("<kml><Polygon><innerBoundaryIs><LinearRing><coordinates>%1</coordinates></LinearRing>"
                          "</innerBoundaryIs></Polygon></kml>")
               .arg(A)
        << QStringLiteral("KML file load failed. Internal error: Unable to find coordinates node in KML");
    QTest::newRow("no coordinates")
        << QStringLiteral("<kml><Polygon><outerBoundaryIs><LinearRing/></outerBoundaryIs></Polygon></kml>")
        << QStringLiteral("KML file load failed. Internal error: Unable to find coordinates node in KML");
    // Tuples that do not parse were once read as 0,0.
    QTest::newRow("word in tuple") << polygonKml(QStringList({ A, QStringLiteral("east,47.4"), C }).join(' '))
                                   << QStringLiteral("KML file load failed. Invalid coordinate in KML: east,47.4");
    // The bad tuple stands between two good ones: the load must fail as a whole and quote the
    // tuple, not skip it.
    QTest::newRow("single value") << polygonKml(QStringList({ A, QStringLiteral("8.52"), C }).join(' '))
                                  << QStringLiteral("KML file load failed. Invalid coordinate in KML: 8.52");
    // Latitude ends at 90, so 91.0 is refused although it parses as a number.
    QTest::newRow("latitude out of range")
        << polygonKml(QStringList({ A, QStringLiteral("8.5,91.0"), C }).join(' '))
        << QStringLiteral("KML file load failed. Invalid coordinate in KML: 8.5,91.0");
    // The comma is there, so counting the parts is not enough; the empty longitude must fail to
    // parse.
    QTest::newRow("empty value") << polygonKml(QStringList({ A, QStringLiteral(",47.4"), C }).join(' '))
                                 << QStringLiteral("KML file load failed. Invalid coordinate in KML: ,47.4");
    // A NaN passes every range comparison.
    QTest::newRow("nan latitude") << polygonKml(QStringList({ A, QStringLiteral("8.5,nan"), C }).join(' '))
                                  << QStringLiteral("KML file load failed. Invalid coordinate in KML: 8.5,nan");
    QTest::newRow("nan longitude") << polygonKml(QStringList({ A, QStringLiteral("NaN,47.4"), C }).join(' '))
                                   << QStringLiteral("KML file load failed. Invalid coordinate in KML: NaN,47.4");
    QTest::newRow("infinite longitude") << polygonKml(QStringList({ A, QStringLiteral("inf,47.4"), C }).join(' '))
                                        << QStringLiteral("KML file load failed. Invalid coordinate in KML: inf,47.4");
    // Half a degree past the western limit of -180; the value is refused, not wrapped round to
    // 179.5.
    QTest::newRow("longitude out of range")
        << polygonKml(QStringList({ A, QStringLiteral("-180.5,47.4"), C }).join(' '))
        << QStringLiteral("KML file load failed. Invalid coordinate in KML: -180.5,47.4");
}

void tst_KMLHelper::polygonErrors()
{
    QFETCH(QString, content);
    QString error;
    QList<QGeoCoordinate> loaded { QGeoCoordinate(1, 1) };
    QVERIFY(!KMLHelper::loadPolygonFromFile(_write(content), loaded, error));
    // QTEST reads the expected value straight from the "error" column, so it needs no second
    // variable beside the local error.
    QTEST(error, "error");
    // In the bad tuple rows A is parsed before the failure, so neither it nor the vertex put in
    // beforehand may remain.
    QVERIFY(loaded.isEmpty());
}

void tst_KMLHelper::polyline_data()
{
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    // File order, whatever the direction, and a repeated first vertex stays.
    QTest::newRow("A B C") << QStringList({ A, B, C }).join(' ') << QList<QGeoCoordinate> { a, b, c };
    QTest::newRow("C B A") << QStringList({ C, B, A }).join(' ') << QList<QGeoCoordinate> { c, b, a };
    // A polygon would lose the last A as its closing vertex; a line that returns to its start
    // keeps all three.
    QTest::newRow("A B A") << QStringList({ A, B, A }).join('\n') << QList<QGeoCoordinate> { a, b, a };
}

void tst_KMLHelper::polyline()
{
    QFETCH(QString, coordinates);
    QFETCH(QList<QGeoCoordinate>, vertices);
    QString error;
    QList<QGeoCoordinate> loaded;
    QVERIFY2(KMLHelper::loadPolylineFromFile(_write(lineKml(coordinates)), loaded, error), qPrintable(error));
    QCOMPARE(loaded, vertices);
}

void tst_KMLHelper::polylineErrors_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("no LineString") << polygonKml(A)
                                   << QStringLiteral("KML file load failed. Unable to find LineString node in KML");
    // The LineString has a child element, but not the one needed, so its text "1" must not be read
    // as a coordinate.
    QTest::newRow("no coordinates")
        << QStringLiteral("<kml><LineString><tessellate>1</tessellate></LineString></kml>")
        << QStringLiteral("KML file load failed. Internal error: Unable to find coordinates node in KML");
    // A semicolon does not separate values, so "8.5;47.4" is one unreadable value and is quoted
    // whole.
    QTest::newRow("bad tuple") << lineKml(QStringList({ A, QStringLiteral("8.5;47.4") }).join(' '))
                               << QStringLiteral("KML file load failed. Invalid coordinate in KML: 8.5;47.4");
}

void tst_KMLHelper::polylineErrors()
{
    QFETCH(QString, content);
    QString error;
    QList<QGeoCoordinate> loaded { QGeoCoordinate(1, 1) };
    QVERIFY(!KMLHelper::loadPolylineFromFile(_write(content), loaded, error));
    QTEST(error, "error");
    QVERIFY(loaded.isEmpty());
}

void tst_KMLHelper::shapeType_data()
{
    QTest::addColumn<QString>("content");
    // The enum travels as int, and the result is cast to match, because QTEST needs the column and
    // the value to have the same type.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("error");
    QTest::newRow("polygon") << polygonKml(A) << int(ShapeFileHelper::Polygon) << QString();
    QTest::newRow("line") << lineKml(A) << int(ShapeFileHelper::Polyline) << QString();
    // A polygon wins even when a line comes earlier in the file and the polygon lies deeper,
    // inside a Folder. Both elements are empty, so the type depends on the element alone and not
    // on its coordinates.
    QTest::newRow("both, line first") << QStringLiteral(
        "<kml><Document><Placemark><LineString/></Placemark>"
        "<Folder><Placemark><Polygon/></Placemark></Folder></Document></kml>")
                                      << int(ShapeFileHelper::Polygon) << QString();
    // The document is well formed and has valid coordinates, yet a point is neither of the two
    // shapes.
    QTest::newRow("only a point")
        << QStringLiteral("<kml><Placemark><Point><coordinates>%1</coordinates></Point></Placemark></kml>").arg(A)
        << int(ShapeFileHelper::Error) << QStringLiteral("KML file load failed. No supported type found in KML file.");
}

void tst_KMLHelper::shapeType()
{
    QFETCH(QString, content);
    // A successful call must clear the old message, as the rows with an empty expected error
    // check.
    QString error = QStringLiteral("stale");
    QTEST(int(KMLHelper::determineShapeType(_write(content), error)), "type");
    QTEST(error, "error");
}

void tst_KMLHelper::missingFile()
{
    const QString path = _dir->filePath(QStringLiteral("none.kml"));
    QString error;
    QList<QGeoCoordinate> vertices;
    QCOMPARE(KMLHelper::determineShapeType(path, error), ShapeFileHelper::Error);
    QCOMPARE(error, QStringLiteral("KML file load failed. File not found: %1").arg(path));
    QVERIFY(!KMLHelper::loadPolygonFromFile(path, vertices, error));
    QCOMPARE(error, QStringLiteral("KML file load failed. File not found: %1").arg(path));
    QVERIFY(!KMLHelper::loadPolylineFromFile(path, vertices, error));
    QCOMPARE(error, QStringLiteral("KML file load failed. File not found: %1").arg(path));
}

void tst_KMLHelper::unreadableFile()
{
    // A folder exists but cannot be opened as a file.
    const QString path = _dir->filePath(QStringLiteral("folder.kml"));
    // Creating the folder gets the path past the check for a missing file, so the failure comes
    // from opening it.
    QVERIFY(QDir().mkdir(path));
    QString error;
    QCOMPARE(KMLHelper::determineShapeType(path, error), ShapeFileHelper::Error);
    // Only the beginning is compared, because the reason after it comes from the system.
    QVERIFY2(error.startsWith(QStringLiteral("KML file load failed. Unable to open file: %1 error: $").arg(path)),
        qPrintable(error));
}

void tst_KMLHelper::malformedXml()
{
    const QString path = _write(QStringLiteral("<kml>\n<Document>\n<Polygon>\n</Document>\n</kml>\n"));
    QString error;
    QList<QGeoCoordinate> vertices;
    QVERIFY(!KMLHelper::loadPolygonFromFile(path, vertices, error));
    // The parser's own wording stands between this prefix and the line number and is left
    // unchecked.
    QVERIFY2(error.startsWith(QStringLiteral("KML file load failed. Unable to parse KML file: %1 error: ").arg(path)),
        qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral(" line: 4")), qPrintable(error));
    // The shared reader signals failure with a null document.
    QVERIFY(KMLHelper::_readKmlDocument(path, error).isNull());
}

// Folders around the polygon's placemark: kml, Document and the five elements from Placemark to
// coordinates make seven levels besides them.
QString nestedFoldersKml(int folders)
{
    QString kml = QStringLiteral("<kml><Document>");
    // Each folder adds 8 characters to open and 9 to close, 17 in all, and 256 covers the fixed
    // rest. The 100,000 folder row then builds its 1.7 million characters without repeated
    // reallocation.
    kml.reserve(folders * 17 + 256);
    for (int i = 0; i < folders; ++i) {
        kml += QLatin1String("<Folder>");
    }
    kml += QStringLiteral("<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>%1 %2 %3</coordinates>"
                          "</LinearRing></outerBoundaryIs></Polygon></Placemark>")
               .arg(A, B, C);
    // There must be as many closing tags as opening ones, or the parser would refuse the text for
    // a mismatch and not for its depth.
    for (int i = 0; i < folders; ++i) {
        kml += QLatin1String("</Folder>");
    }
    return kml + QStringLiteral("</Document></kml>");
}

void tst_KMLHelper::nestingDepth_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("loads");
    // With the seven other levels this gives exactly maxNestingDepth, which must still load; one
    // more folder must not.
    const int atLimit = KMLHelper::maxNestingDepth - 7;
    QTest::newRow("at the limit") << atLimit << true;
    QTest::newRow("one deeper") << atLimit + 1 << false;
    // Once took the document parser more than a minute to refuse.
    QTest::newRow("100,000 folders") << 100000 << false;
}

void tst_KMLHelper::nestingDepth()
{
    QFETCH(int, folders);
    QFETCH(bool, loads);
    const QString path = _write(nestedFoldersKml(folders));
    QString error;
    QList<QGeoCoordinate> vertices;
    QCOMPARE(KMLHelper::loadPolygonFromFile(path, vertices, error), loads);
    if (loads) {
        // The parentheses around the braces keep the preprocessor from splitting the macro
        // argument at the commas.
        QCOMPARE(vertices, QList<QGeoCoordinate>({ a, b, c }));
        return;
    }
    QCOMPARE(error,
        QStringLiteral("KML file load failed. Unable to parse KML file: %1 error: elements are nested deeper than %2 "
                       "levels")
            .arg(path)
            .arg(KMLHelper::maxNestingDepth));
    // The depth limit must hold for finding the shape type too, not just for loading.
    QCOMPARE(KMLHelper::determineShapeType(path, error), ShapeFileHelper::Error);
}

// Starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_KMLHelper)
#include "tst_KMLHelper.moc"
