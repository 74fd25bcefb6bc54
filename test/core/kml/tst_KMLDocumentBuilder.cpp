// The KML document skeleton, its building blocks, and a round trip through a real file.

#include "KMLDocumentBuilder.h"
#include "KMLHelper.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <limits>

// Documents are built with KMLDocumentBuilder, turned into bytes and parsed again, so most
// structural checks see what a reader of the file would see. The static formatters for coordinates
// and colours are tested on their own, because placemark geometry is assembled from their strings.
// The last test closes the loop by writing real files and loading them through KMLHelper, which
// ties the builder's output to what the loader accepts.
class tst_KMLDocumentBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void skeleton();
    void coordinateString_data();
    void coordinateString();
    void colorString_data();
    void colorString();
    void placemark();
    void lookAt_data();
    void lookAt();
    void roundTripThroughFile();

private:
    static QStringList _childTexts(const QDomElement& parent);
};

// Lists the direct children as "tag=text" in document order, so one comparison covers names,
// values, order and the absence of extras. QDomElement::text() gathers text from all depths, which
// is why Style appears with the text nested two levels below it.
QStringList tst_KMLDocumentBuilder::_childTexts(const QDomElement& parent)
{
    QStringList texts;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        texts << e.tagName() + QLatin1Char('=') + e.text();
    }
    return texts;
}

void tst_KMLDocumentBuilder::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KMLDocumentBuilder::skeleton()
{
    const KMLDocumentBuilder builder(QStringLiteral("Mission"));

    // Parsed back from its text, as another tool would read it.
    const QByteArray xml = builder.toByteArray();
    QVERIFY2(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), xml.constData());
    QDomDocument parsed;
    // The true turns on namespace processing; without it namespaceURI() would be empty.
    QVERIFY(parsed.setContent(xml, true));
    const QDomElement kml = parsed.documentElement();
    QCOMPARE(kml.tagName(), QStringLiteral("kml"));
    QCOMPARE(kml.namespaceURI(), QStringLiteral("http://www.opengis.net/kml/2.2"));

    const QDomElement document = kml.firstChildElement();
    QCOMPARE(document.tagName(), QStringLiteral("Document"));
    QCOMPARE(_childTexts(document),
        QStringList(
            { QStringLiteral("name=Mission"), QStringLiteral("open=1"), QStringLiteral("Style=$[description]") }));
    const QDomElement style = document.firstChildElement(QStringLiteral("Style"));
    QCOMPARE(style.attribute(QStringLiteral("id")), QStringLiteral("BalloonStyle"));
    QCOMPARE(style.firstChildElement(QStringLiteral("BalloonStyle")).firstChildElement(QStringLiteral("text")).text(),
        QStringLiteral("$[description]"));
}

void tst_KMLDocumentBuilder::coordinateString_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("text");
    // KML puts longitude before latitude, the reverse of the QGeoCoordinate constructor. Degrees
    // get seven decimals and altitude two.
    QTest::newRow("with altitude") << QGeoCoordinate(47.1234567, 8.5, 430.0)
                                   << QStringLiteral("8.5000000,47.1234567,430.00");
    // A coordinate built from two values has a NaN altitude, which must be written as 0.00.
    QTest::newRow("NaN altitude") << QGeoCoordinate(-33.9, 18.4) << QStringLiteral("18.4000000,-33.9000000,0.00");
    // 1.005 becomes 1.00 because the nearest double lies slightly below 1.005.
    QTest::newRow("rounding") << QGeoCoordinate(1.123456789, -2.00000004, 1.005)
                              << QStringLiteral("-2.0000000,1.1234568,1.00");
}

void tst_KMLDocumentBuilder::coordinateString()
{
    QFETCH(QGeoCoordinate, coord);
    QTEST(KMLDocumentBuilder::coordinateString(coord), "text");
}

void tst_KMLDocumentBuilder::colorString_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("text");
    // KML colours are written alpha, blue, green, red. Opacity 0.5 gives 127.5, which is cut to
    // 127, or 7f, and red ends up last.
    QTest::newRow("half red") << QColor(255, 0, 0) << 0.5 << QStringLiteral("7f0000ff");
    // Three different channel values show the reversal: 12 34 56 becomes 56 34 12 after the alpha
    // ff.
    QTest::newRow("opaque mixed") << QColor(0x12, 0x34, 0x56) << 1.0 << QStringLiteral("ff563412");
    QTest::newRow("transparent white") << QColor(Qt::white) << 0.0 << QStringLiteral("00ffffff");
    // Opacity is clamped to the range 0 to 1, so 2.0 is written as ff and the -0.5 below as 00.
    QTest::newRow("opacity above 1") << QColor(Qt::black) << 2.0 << QStringLiteral("ff000000");
    QTest::newRow("negative opacity") << QColor(Qt::black) << -0.5 << QStringLiteral("00000000");
}

void tst_KMLDocumentBuilder::colorString()
{
    QFETCH(QColor, color);
    QFETCH(double, opacity);
    QTEST(KMLDocumentBuilder::colorString(color, opacity), "text");
}

void tst_KMLDocumentBuilder::placemark()
{
    KMLDocumentBuilder builder(QStringLiteral("Doc"));
    QDomElement shown = builder.createPlacemark(QStringLiteral("Shown"), true);
    // The text is passed unescaped. Writing the document escapes the markup and parsing restores
    // it, so escaping it beforehand would show up as literal entities.
    builder.addTextElement(shown, QStringLiteral("description"), QStringLiteral("<b>bold</b> & more"));
    // The result can be ignored because createPlacemark attaches the element to the document
    // itself.
    builder.createPlacemark(QStringLiteral("Hidden"), false);
    // createElement only makes a loose element; it appears in the output after addToDocument, here
    // behind both placemarks.
    QDomElement folder = builder.createElement(QStringLiteral("Folder"));
    builder.addToDocument(folder);

    QDomDocument parsed;
    QVERIFY(parsed.setContent(builder.toByteArray()));
    const QDomElement document = parsed.documentElement().firstChildElement(QStringLiteral("Document"));
    const QDomNodeList placemarks = document.elementsByTagName(QStringLiteral("Placemark"));
    QCOMPARE(placemarks.count(), 2);
    QCOMPARE(_childTexts(placemarks.item(0).toElement()),
        QStringList({ QStringLiteral("name=Shown"), QStringLiteral("visibility=1"),
            QStringLiteral("description=<b>bold</b> & more") }));
    QCOMPARE(_childTexts(placemarks.item(1).toElement()),
        QStringList({ QStringLiteral("name=Hidden"), QStringLiteral("visibility=0") }));
    QCOMPARE(document.lastChildElement().tagName(), QStringLiteral("Folder"));
}

void tst_KMLDocumentBuilder::lookAt_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QStringList>("children");
    // Latitude and longitude are separate elements here, in the opposite order to a coordinate
    // tuple. Heading, tilt and range do not depend on the coordinate, so both rows expect the same
    // three values.
    QTest::newRow("with altitude") << QGeoCoordinate(47.1234567, 8.5, 430.0)
                                   << QStringList({ "latitude=47.1234567", "longitude=8.5000000", "altitude=430.00",
                                          "heading=-100", "tilt=45", "range=2500" });
    QTest::newRow("NaN altitude") << QGeoCoordinate(-1.0, -2.0)
                                  << QStringList({ "latitude=-1.0000000", "longitude=-2.0000000", "altitude=0.00",
                                         "heading=-100", "tilt=45", "range=2500" });
}

void tst_KMLDocumentBuilder::lookAt()
{
    QFETCH(QGeoCoordinate, coord);
    KMLDocumentBuilder builder(QStringLiteral("Doc"));
    QDomElement placemark = builder.createPlacemark(QStringLiteral("P"), true);
    builder.addLookAt(placemark, coord);
    // Read straight from the builder's own element, without the detour through text.
    const QDomElement lookAt = placemark.firstChildElement(QStringLiteral("LookAt"));
    QVERIFY(!lookAt.isNull());
    QTEST(_childTexts(lookAt), "children");
}

void tst_KMLDocumentBuilder::roundTripThroughFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Four corners without a repeated end point; the loader must give them back in this order.
    const QList<QGeoCoordinate> polygon { QGeoCoordinate(47.40, 8.50, 10.0), QGeoCoordinate(47.40, 8.52, 10.0),
        QGeoCoordinate(47.38, 8.52, 10.0), QGeoCoordinate(47.38, 8.50, 10.0) };
    // No altitudes here, so the loaded points can be compared directly with these.
    const QList<QGeoCoordinate> polyline { QGeoCoordinate(-33.90, 18.40), QGeoCoordinate(-33.91, 18.42),
        QGeoCoordinate(-33.93, 18.41) };

    KMLDocumentBuilder builder(QStringLiteral("Geometry"));
    QDomElement area = builder.createPlacemark(QStringLiteral("Area"), true);
    QDomElement polygonElement = builder.createElement(QStringLiteral("Polygon"));
    QDomElement outer = builder.createElement(QStringLiteral("outerBoundaryIs"));
    QDomElement ring = builder.createElement(QStringLiteral("LinearRing"));
    QStringList ringTuples;
    for (const QGeoCoordinate& c : polygon) {
        ringTuples << KMLDocumentBuilder::coordinateString(c);
    }
    // A KML LinearRing must end on its starting point, so four corners are written as five tuples.
    // The loader is expected to drop the repeated one, since the vertex count below must be four
    // again.
    ringTuples << KMLDocumentBuilder::coordinateString(polygon.first());
    // Tuples are separated by newlines here and by spaces in the line file, so the reader has to
    // accept both kinds of whitespace.
    builder.addTextElement(ring, QStringLiteral("coordinates"), ringTuples.join(QLatin1Char('\n')));
    outer.appendChild(ring);
    polygonElement.appendChild(outer);
    area.appendChild(polygonElement);

    const QString polygonFile = dir.filePath(QStringLiteral("area.kml"));
    {
        // The inner scope closes the file, which flushes it before KMLHelper opens it by name.
        QFile file(polygonFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(builder.toByteArray());
    }

    // A second builder and file, so that each file holds one shape and determineShapeType has a
    // single answer to give.
    KMLDocumentBuilder lineBuilder(QStringLiteral("Line"));
    QDomElement path = lineBuilder.createPlacemark(QStringLiteral("Path"), true);
    QDomElement lineString = lineBuilder.createElement(QStringLiteral("LineString"));
    QStringList lineTuples;
    for (const QGeoCoordinate& c : polyline) {
        lineTuples << KMLDocumentBuilder::coordinateString(c);
    }
    lineBuilder.addTextElement(lineString, QStringLiteral("coordinates"), lineTuples.join(QLatin1Char(' ')));
    path.appendChild(lineString);
    const QString lineFile = dir.filePath(QStringLiteral("path.kml"));
    {
        QFile file(lineFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lineBuilder.toByteArray());
    }

    QString error;
    QList<QGeoCoordinate> vertices;
    // The type must follow from the file's content, as both files have the same extension.
    QCOMPARE(KMLHelper::determineShapeType(polygonFile, error), ShapeFileHelper::Polygon);
    QVERIFY2(KMLHelper::loadPolygonFromFile(polygonFile, vertices, error), qPrintable(error));
    QCOMPARE(vertices.count(), polygon.count());
    for (int i = 0; i < polygon.count(); ++i) {
        // The reader keeps no altitude.
        QCOMPARE(vertices[i], QGeoCoordinate(polygon[i].latitude(), polygon[i].longitude()));
    }

    QCOMPARE(KMLHelper::determineShapeType(lineFile, error), ShapeFileHelper::Polyline);
    // vertices still holds the four polygon corners. The count of three below therefore requires
    // the loader to replace the list, not append to it.
    QVERIFY2(KMLHelper::loadPolylineFromFile(lineFile, vertices, error), qPrintable(error));
    QCOMPARE(vertices.count(), polyline.count());
    for (int i = 0; i < polyline.count(); ++i) {
        // Seven decimals hold these two-decimal degrees without loss, so the points come back
        // equal.
        QCOMPARE(vertices[i], polyline[i]);
    }
}

QTEST_GUILESS_MAIN(tst_KMLDocumentBuilder)
#include "tst_KMLDocumentBuilder.moc"
