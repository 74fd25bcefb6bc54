// The polygon's vertex store: the path and its vertex model in step, dirty tracking, selection,
// the reset bracket, the JSON and KML forms and loading from real KML and SHP files.

#include "FactTestHelpers.h"
#include "GeometryTestSupport.h"
#include "KMLDocumentBuilder.h"
#include "KVXMapPolygon.h"
#include "ShapeFileFixtures.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace GeometryTestSupport;

// Tests the polygon that keeps its vertices twice, as a path of coordinates and as a model of
// vertex objects. Edits, resets, JSON reads and file loads change both, and inStep() compares them
// afterwards. The signals are checked as closely as the data, since views read the polygon back
// while a signal is being handled. The two ways of loading fail differently: a failed JSON read
// leaves the polygon empty, a failed file load leaves it unchanged and sends one message to the
// application. init() builds a new polygon, model tester, message recorder and directory before a
// test function and before its next data row.
class tst_KVXMapPolygon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newPolygon();
    void appendOneByOne();
    void bulkAppendMakesOneReset_data();
    void bulkAppendMakesOneReset();
    void removeFromTriangleIsSilent();
    void removeKeepsSelection_data();
    void removeKeepsSelection();
    void countSignalReadsNewCount_data();
    void countSignalReadsNewCount();
    void badIndicesChangeNothing_data();
    void badIndicesChangeNothing();
    void selectOutOfRange();
    void clearAnnouncesShortPathFirst();
    void writeJson();
    void readJsonRoundTrip();
    void readJsonErrors_data();
    void readJsonErrors();
    void readJsonWithoutKey_data();
    void readJsonWithoutKey();
    void kmlPolygonElement();
    void kmlPolygonElementOfEmptyPolygon();
    void loadFile_data();
    void loadFile();
    void loadFileFailures_data();
    void loadFileFailures();
    void loadShapefileFailures_data();
    void loadShapefileFailures();
    void copyAndAssign();

private:
    std::unique_ptr<KVXMapPolygon> _polygon;
    // Watches the vertex model during a test and reports a breach of the item model rules, such as
    // a wrong row signal, as a failure of that test.
    std::unique_ptr<QAbstractItemModelTester> _modelTester;
    // Collects the messages meant for the user in appMessages, where the file loading tests look
    // for them.
    std::unique_ptr<RecordingAppBackend> _app;
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_KVXMapPolygon::init()
{
    // Any warning fails the test unless ignoreMessage() announced it first. The filter ends with
    // the test function, so it is set here each time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _app = std::make_unique<RecordingAppBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    _polygon = std::make_unique<KVXMapPolygon>();
    // Needs the polygon's model, so it comes after the polygon, and it is attached while the model
    // is still empty, to follow it from the first change.
    _modelTester = std::make_unique<QAbstractItemModelTester>(
        _polygon->qmlPathModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_KVXMapPolygon::cleanup()
{
    // Taken down in the reverse order of init(): the tester goes before the model it watches, and
    // the message recorder outlives the polygon.
    _modelTester.reset();
    _polygon.reset();
    _dir.reset();
    _app.reset();
}

void tst_KVXMapPolygon::newPolygon()
{
    QCOMPARE(_polygon->count(), 0);
    QVERIFY(_polygon->empty());
    QVERIFY(!_polygon->isValid());
    // -1 means that no vertex is selected.
    QCOMPARE(_polygon->selectedVertex(), -1);
    QVERIFY(!_polygon->center().isValid());
    QVERIFY(!_polygon->dirty());
    QCOMPARE(_polygon->area(), 0.0);
}

void tst_KVXMapPolygon::appendOneByOne()
{
    QSignalSpy countSpy(_polygon.get(), &KVXMapPolygon::countChanged);
    QSignalSpy validSpy(_polygon.get(), &KVXMapPolygon::isValidChanged);
    const QList<QGeoCoordinate> vertices = square(100).mid(0, 3);
    // Three vertices are the least that make a valid polygon. The signal isValidChanged still
    // fires on all three appends, although the value changes only on the last one.
    const QList<bool> validAfter { false, false, true };
    for (int i = 0; i < 3; ++i) {
        _polygon->appendVertex(vertices[i]);
        QCOMPARE(countSpy.count(), i + 1);
        QCOMPARE(countSpy.last().at(0).toInt(), i + 1);
        QCOMPARE(validSpy.count(), i + 1);
        QCOMPARE(_polygon->isValid(), validAfter[i]);
        QVERIFY(_polygon->dirty());
        QVERIFY(!_polygon->empty());
        QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    }
    QVERIFY(_polygon->center().isValid());
}

void tst_KVXMapPolygon::bulkAppendMakesOneReset_data()
{
    QTest::addColumn<bool>("bracketed");
    // Counts pathChanged, which is 2 in both rows though for different reasons, while the model
    // must reset just once.
    QTest::addColumn<int>("pathChangedCount");
    // Unbracketed: the bracket it opens announces once on closing, then its own announcement.
    QTest::newRow("own bracket") << false << 2;
    // One announcement comes from appendVertices() itself and the other from the caller's
    // endReset().
    QTest::newRow("caller's bracket") << true << 2;
}

void tst_KVXMapPolygon::bulkAppendMakesOneReset()
{
    QFETCH(bool, bracketed);
    QFETCH(int, pathChangedCount);
    QSignalSpy resetSpy(_polygon->qmlPathModel(), &QAbstractItemModel::modelReset);
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    QSignalSpy centerSpy(_polygon.get(), &KVXMapPolygon::centerChanged);

    if (bracketed) {
        _polygon->beginReset();
        _polygon->appendVertices(square(100));
        // While the caller's bracket is open the model holds its reset back, but pathChanged has
        // already been sent once. Listeners therefore see the new path before the model announces
        // it.
        QCOMPARE(resetSpy.count(), 0);
        QCOMPARE(pathSpy.count(), 1);
        _polygon->endReset();
    } else {
        // This branch uses the overload that takes a QVariantList, the bracketed branch the one
        // that takes typed coordinates, so both are covered.
        QVariantList varCoords;
        for (const QGeoCoordinate& coordinate : square(100)) {
            varCoords.append(QVariant::fromValue(coordinate));
        }
        _polygon->appendVertices(varCoords);
    }
    QCOMPARE(resetSpy.count(), 1);
    QCOMPARE(pathSpy.count(), pathChangedCount);
    QVERIFY(centerSpy.count() >= 1);
    QCOMPARE(_polygon->count(), 4);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    // The bracket is closed: a further bulk append opens its own again.
    _polygon->appendVertices(QList<QGeoCoordinate> { QGeoCoordinate(0.02, 0.02) });
    QCOMPARE(resetSpy.count(), 2);
}

void tst_KVXMapPolygon::removeFromTriangleIsSilent()
{
    _polygon->appendVertices(square(100).mid(0, 3));
    _polygon->setDirty(false);
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    // A triangle cannot lose a vertex. The request is dropped without a signal, a dirty mark or a
    // warning; a warning would fail the test through the filter in init().
    _polygon->removeVertex(1);
    QCOMPARE(_polygon->count(), 3);
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(!_polygon->dirty());
}

void tst_KVXMapPolygon::removeKeepsSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selectedAfter");
    // The selection belongs to the vertex and not to the number: when vertex 1 goes, the selected
    // vertex 3 moves down to index 2.
    QTest::newRow("selection behind the removed vertex") << 3 << 1 << 2;
    // With its vertex gone the selection is cleared and does not pass to the neighbour that now
    // has index 1.
    QTest::newRow("selected vertex removed") << 1 << 1 << -1;
    QTest::newRow("selection before the removed vertex") << 0 << 2 << 0;
}

void tst_KVXMapPolygon::removeKeepsSelection()
{
    QFETCH(int, selected);
    QFETCH(int, removed);
    QFETCH(int, selectedAfter);
    const QList<QGeoCoordinate> vertices = square(100);
    _polygon->appendVertices(vertices);
    _polygon->selectVertex(selected);
    // The setup has marked the polygon dirty, so the mark is reset to show that the removal sets
    // it again.
    _polygon->setDirty(false);

    _polygon->removeVertex(removed);
    QCOMPARE(_polygon->count(), 3);
    QCOMPARE(_polygon->selectedVertex(), selectedAfter);
    QVERIFY(!_polygon->pathCoordinates().contains(vertices[removed]));
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    QVERIFY(_polygon->dirty());
}

void tst_KVXMapPolygon::countSignalReadsNewCount_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("countAfter");
    QTest::newRow("remove a vertex") << "remove" << 3;
    // Splitting inserts one vertex into an edge, which takes the square from 4 to 5.
    QTest::newRow("split an edge") << "split" << 5;
    QTest::newRow("append a vertex") << "append" << 5;
}

// A view bound to `count` re-reads it on countChanged: it must then already give the new number
// (a delete entry enabled above three vertices, the split handles, one per edge).
void tst_KVXMapPolygon::countSignalReadsNewCount()
{
    QFETCH(QString, operation);
    QFETCH(int, countAfter);
    // Done before the connection is made, so that only the tested operation is recorded.
    _polygon->appendVertices(square(100));
    QList<int> readBack;
    QList<int> announced;
    // Stores the number carried by the signal and the number read back inside the handler. They
    // differ if the polygon signals before it has finished its change.
    connect(_polygon.get(), &KVXMapPolygon::countChanged, this, [&](int count) {
        announced.append(count);
        readBack.append(_polygon->count());
    });
    if (operation == QLatin1String("remove")) {
        _polygon->removeVertex(1);
    } else if (operation == QLatin1String("split")) {
        _polygon->splitPolygonSegment(1);
    } else {
        // Both squares start at the same corner, so this repeats the coordinate of vertex 0; a
        // duplicate is accepted and counted like any other vertex.
        _polygon->appendVertex(square(50).at(0));
    }
    // The lists have a single entry, so an operation may announce the count only once, without
    // intermediate values.
    QCOMPARE(announced, QList<int> { countAfter });
    QCOMPARE(readBack, QList<int> { countAfter });
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
}

void tst_KVXMapPolygon::badIndicesChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    // The text is the name that appears in the warning, which for removal is not the name of the
    // method called, removeVertex().
    QTest::newRow("remove negative") << "removePolygonCoordinate" << -1;
    // The square has the indices 0 to 3, so 4 is the first one past the end and catches a
    // comparison that is off by one.
    QTest::newRow("remove count") << "removePolygonCoordinate" << 4;
    QTest::newRow("adjust negative") << "adjustVertex" << -1;
    QTest::newRow("adjust count") << "adjustVertex" << 4;
    QTest::newRow("split negative") << "splitPolygonSegment" << -1;
    QTest::newRow("split count") << "splitPolygonSegment" << 4;
}

void tst_KVXMapPolygon::badIndicesChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    _polygon->appendVertices(square(100));
    _polygon->setDirty(false);
    const QVariantList before = _polygon->path();
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);

    // Has to come before the call. It lets this exact warning through the filter and also fails
    // the test if the warning does not appear, for example "Call to adjustVertex with bad
    // vertexIndex:count 4:4".
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Call to %1 with bad vertexIndex:count %2:4").arg(operation).arg(index)));
    if (operation == QLatin1String("removePolygonCoordinate")) {
        _polygon->removeVertex(index);
    } else if (operation == QLatin1String("adjustVertex")) {
        _polygon->adjustVertex(index, QGeoCoordinate(1, 1));
    } else {
        _polygon->splitPolygonSegment(index);
    }
    QCOMPARE(_polygon->path(), before);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(!_polygon->dirty());
}

void tst_KVXMapPolygon::selectOutOfRange()
{
    _polygon->appendVertices(square(100));
    QSignalSpy selectedSpy(_polygon.get(), &KVXMapPolygon::selectedVertexChanged);
    _polygon->selectVertex(2);
    QCOMPARE(selectedSpy.count(), 1);

    // An index past the end is reported and also clears the selection, so vertex 2 does not stay
    // selected after a bad request.
    QTest::ignoreMessage(QtWarningMsg,
        "KVXMapPolygon: Selected vertex index (4) is out of bounds! Polygon vertices indexes range is [0..3].");
    _polygon->selectVertex(4);
    QCOMPARE(_polygon->selectedVertex(), -1);
    QCOMPARE(selectedSpy.count(), 2);
    QCOMPARE(selectedSpy.last().at(0).toInt(), -1);

    // -1 is the regular way to select nothing: it gives no warning, and since nothing is selected
    // any more there is no further signal.
    _polygon->selectVertex(-1);
    QCOMPARE(selectedSpy.count(), 2);
}

void tst_KVXMapPolygon::clearAnnouncesShortPathFirst()
{
    QList<QGeoCoordinate> vertices = square(100);
    // A fifth vertex makes the starting count differ from the 4 of the plain square.
    vertices.append(QGeoCoordinate(0.0105, 0.0105));
    _polygon->appendVertices(vertices);
    _polygon->setDirty(false);

    QList<int> pathCountsSeen;
    QStringList order;
    connect(_polygon.get(), &KVXMapPolygon::pathChanged, this, [&] {
        // The path is read inside the handler, because what matters is its length at the moment of
        // the signal and not after clear() has returned.
        pathCountsSeen.append(int(_polygon->path().count()));
        order.append(QStringLiteral("path"));
    });
    connect(_polygon.get(), &KVXMapPolygon::cleared, this, [&] { order.append(QStringLiteral("cleared")); });
    QSignalSpy centerSpy(_polygon.get(), &KVXMapPolygon::centerChanged);

    _polygon->clear();
    // The only pathChanged arrives while the path still holds one of its five entries. A listener
    // must not take this signal to mean that the path is empty; cleared follows it and marks the
    // end.
    QCOMPARE(pathCountsSeen, QList<int> { 1 });
    QCOMPARE(order, (QStringList { QStringLiteral("path"), QStringLiteral("cleared") }));
    QCOMPARE(_polygon->count(), 0);
    QVERIFY(_polygon->pathModel().count() == 0);
    QVERIFY(_polygon->dirty());
    // The centre is announced once and is invalid afterwards, as in a new polygon.
    QCOMPARE(centerSpy.count(), 1);
    QVERIFY(!_polygon->center().isValid());
}

void tst_KVXMapPolygon::writeJson()
{
    // The first vertex has an altitude, which must not appear in the JSON; the expected entries
    // hold latitude and longitude only.
    const QList<QGeoCoordinate> vertices { QGeoCoordinate(47.3977, 8.5456, 400), QGeoCoordinate(47.3981, 8.5462),
        QGeoCoordinate(47.3975, 8.5470) };
    _polygon->appendVertices(vertices);
    _polygon->adjustVertex(1, QGeoCoordinate(47.3982, 8.5462));
    // The vertex object is kept to be looked at again after writing. writeJson() has to reset the
    // mark on the vertex and on the model too, not just on the polygon.
    auto* vertex = _polygon->pathModel().objectAt<KVXQGeoCoordinate*>(1);
    QVERIFY(vertex->dirty());
    QVERIFY(_polygon->dirty());

    QJsonObject json;
    _polygon->writeJson(json);
    const QJsonArray expected { QJsonArray { 47.3977, 8.5456 }, QJsonArray { 47.3982, 8.5462 },
        QJsonArray { 47.3975, 8.5470 } };
    // QJsonArray compares entry by entry, so the order of the vertices is checked as well as their
    // values.
    QCOMPARE(json.value(QStringLiteral("polygon")).toArray(), expected);
    QVERIFY(!_polygon->dirty());
    QVERIFY(!vertex->dirty());
    QVERIFY(!_polygon->pathModel().dirty());
}

void tst_KVXMapPolygon::readJsonRoundTrip()
{
    const QJsonObject json
        = QJsonDocument::fromJson(R"({"polygon": [[47.3977, 8.5456], [47.3981, 8.5462], [47.3975, 8.5470]]})").object();
    QString errorString;
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    QVERIFY(_polygon->readJson(json, true, errorString));
    QVERIFY(errorString.isEmpty());
    QCOMPARE(_polygon->count(), 3);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    // Reading vertices alone does not count as an edit, although the vertices were replaced.
    QVERIFY(!_polygon->dirty());
    QVERIFY(_polygon->center().isValid());
    QVERIFY(pathSpy.count() >= 1);

    QJsonObject written;
    _polygon->writeJson(written);
    // The written object has to equal the one that was read, so the polygon may add no keys of its
    // own.
    QCOMPARE(written, json);
}

void tst_KVXMapPolygon::readJsonErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("entry with altitude") << QByteArray(R"({"polygon": [[47.0, 8.0], [47.1, 8.2, 400]]})")
                                         << "Coordinate array must contain 2 values";
    QTest::newRow("short entry") << QByteArray(R"({"polygon": [[47.0, 8.0], [47.1]]})")
                                 << "Coordinate array must contain 2 values";
    QTest::newRow("not an array") << QByteArray(R"({"polygon": {"lat": 47}})")
                                  << "value for coordinate array is not array";
    QTest::newRow("entry not an array") << QByteArray(R"({"polygon": [[47.0, 8.0], 47.1]})")
                                        << "value for coordinate is not array";
    // The number at the end of the message is the JSON type that was found; 3 is
    // QJsonValue::String.
    QTest::newRow("text in an entry") << QByteArray(R"({"polygon": [[47.0, "8.0"]]})")
                                      << "Coordinate array may only contain double values, found: 3";
    // A null gets past the type check and gives an invalid coordinate, which is found when the
    // vertex is tested. Vertices are numbered from 1 in this message, so the second entry is
    // vertex 2.
    QTest::newRow("null latitude") << QByteArray(R"({"polygon": [[47.0, 8.0], [null, 8.1], [47.1, 8.2]]})")
                                   << "Polygon vertex 2 is not a valid coordinate";
    QTest::newRow("latitude beyond the pole")
        << QByteArray(R"({"polygon": [[91.0, 8.0]]})") << "Polygon vertex 1 is not a valid coordinate";
    QTest::newRow("missing key") << QByteArray(R"({"polyline": []})")
                                 << "The following required keys are missing: polygon";
}

void tst_KVXMapPolygon::readJsonErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // The polygon is filled first, so that the checks below show what a failed read does to
    // earlier vertices.
    _polygon->appendVertices(square(100));
    QString errorString;
    QVERIFY(!_polygon->readJson(QJsonDocument::fromJson(json).object(), true, errorString));
    QCOMPARE(errorString, error);

    // The earlier vertices are gone and nothing half-read is left behind.
    QCOMPARE(_polygon->count(), 0);
    QVERIFY(_polygon->empty());
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    // Index 0 has to be refused as well, and the 0:0 in the warning shows that the polygon counts
    // no vertices.
    QTest::ignoreMessage(QtWarningMsg, "Call to adjustVertex with bad vertexIndex:count 0:0");
    _polygon->adjustVertex(0, QGeoCoordinate(1, 1));
    QCOMPARE(_polygon->count(), 0);
}

void tst_KVXMapPolygon::readJsonWithoutKey_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("result");
    // Without the key the read succeeds when the polygon is optional and fails when it is
    // required.
    QTest::newRow("optional") << false << true;
    QTest::newRow("required") << true << false;
}

void tst_KVXMapPolygon::readJsonWithoutKey()
{
    QFETCH(bool, required);
    QFETCH(bool, result);
    _polygon->appendVertices(square(100));
    QString errorString;
    QCOMPARE(_polygon->readJson(QJsonObject(), required, errorString), result);
    // The old square is gone in both rows, so even a successful read of an object without the key
    // empties the polygon.
    QCOMPARE(_polygon->count(), 0);
    QCOMPARE(errorString.contains(QLatin1String("polygon")), !result);
}

void tst_KVXMapPolygon::kmlPolygonElement()
{
    // Covers three cases of the text form: an altitude that is rounded, vertices without an
    // altitude, and negative values.
    _polygon->appendVertices(QList<QGeoCoordinate> {
        QGeoCoordinate(47.3977, 8.5456, 12.345), QGeoCoordinate(47.3981, 8.5462), QGeoCoordinate(-47.3975, -8.547) });
    KMLDocumentBuilder document(QStringLiteral("test"));
    const QDomElement polygon = _polygon->toKmlPolygonElement(document);

    QCOMPARE(polygon.tagName(), QStringLiteral("Polygon"));
    QCOMPARE(polygon.firstChildElement(QStringLiteral("altitudeMode")).text(), QStringLiteral("clampToGround"));
    const QDomElement coordinates = polygon.firstChildElement(QStringLiteral("outerBoundaryIs"))
                                        .firstChildElement(QStringLiteral("LinearRing"))
                                        .firstChildElement(QStringLiteral("coordinates"));
    QVERIFY(!coordinates.isNull());
    const QStringList lines = coordinates.text().split(QLatin1Char('\n'));
    // KML puts longitude before latitude. Angles get seven decimals and altitudes two, so 12.345
    // becomes 12.35 and an absent altitude 0.00. The first vertex is repeated to close the ring,
    // and the line break at the end leaves an empty last entry after the split.
    const QStringList expected { QStringLiteral("8.5456000,47.3977000,12.35"),
        QStringLiteral("8.5462000,47.3981000,0.00"), QStringLiteral("-8.5470000,-47.3975000,0.00"),
        QStringLiteral("8.5456000,47.3977000,12.35"), QString() };
    QCOMPARE(lines, expected);
}

void tst_KVXMapPolygon::kmlPolygonElementOfEmptyPolygon()
{
    KMLDocumentBuilder document(QStringLiteral("test"));
    const QDomElement polygon = _polygon->toKmlPolygonElement(document);
    const QDomElement ring
        = polygon.firstChildElement(QStringLiteral("outerBoundaryIs")).firstChildElement(QStringLiteral("LinearRing"));
    // An empty polygon still produces the complete nesting of elements, with an empty coordinate
    // text in place of a left-out ring.
    QVERIFY(!ring.isNull());
    QCOMPARE(ring.firstChildElement(QStringLiteral("coordinates")).text(), QString());
}

void tst_KVXMapPolygon::loadFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("KML clockwise ring") << "kml";
    QTest::newRow("KML counter-clockwise ring") << "kml-ccw";
    QTest::newRow("SHP polygon") << "shp";
}

void tst_KVXMapPolygon::loadFile()
{
    QFETCH(QString, kind);
    // Clockwise: north-west, north-east, south-east, south-west.
    const QList<QPointF> ring { { 8.50, 47.40 }, { 8.52, 47.40 }, { 8.52, 47.38 }, { 8.50, 47.38 } };
    QString file;
    if (kind == QLatin1String("shp")) {
        // The points are longitude and latitude, and the first is added again at the end because
        // rings in the file are closed.
        file = ShapeFileFixtures::write(_dir->filePath(QStringLiteral("area")), SHPT_POLYGON,
            { { ring + QList<QPointF> { ring.first() } } }, ShapeFileFixtures::wgs84Prj);
    } else {
        QList<QPointF> points = ring;
        if (kind == QLatin1String("kml-ccw")) {
            // Turns the ring around before it is closed below, so the repeated point is the first
            // one of the new order.
            std::reverse(points.begin(), points.end());
        }
        QString text;
        for (const QPointF& p : points + QList<QPointF> { points.first() }) {
            text += QStringLiteral("%1,%2,0 ").arg(p.x()).arg(p.y());
        }
        file = writeFile(_dir->filePath(QStringLiteral("area.kml")), kmlPolygon(text));
    }
    // A vertex from before the load: the count of 4 afterwards shows that loading replaces the old
    // vertices and does not add to them.
    _polygon->appendVertex(QGeoCoordinate(1, 1));
    QSignalSpy resetSpy(_polygon->qmlPathModel(), &QAbstractItemModel::modelReset);

    QVERIFY(_polygon->loadKMLOrSHPFile(file));
    QCOMPARE(_polygon->count(), 4);
    // Dropping the old vertex and adding the new ones has to reach the views as a single reset.
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    QSet<QPair<double, double>> loaded;
    for (const QGeoCoordinate& c : _polygon->pathCoordinates()) {
        // Rounding to two decimals removes small deviations from text and projection handling, so
        // the values can be compared exactly: 8.5199999 becomes 852 / 100.0, the same number as
        // 8.52.
        loaded.insert({ qRound(c.longitude() * 100) / 100.0, qRound(c.latitude() * 100) / 100.0 });
    }
    for (const QPointF& p : ring) {
        QVERIFY2(loaded.contains({ p.x(), p.y() }), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    // Loaded rings run clockwise, so winding repair has nothing to do.
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    _polygon->verifyClockwiseWinding();
    QCOMPARE(pathSpy.count(), 0);
    // A load that succeeds tells the user nothing.
    QVERIFY(_app->appMessages.isEmpty());
}

void tst_KVXMapPolygon::loadFileFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("line string") << "line.kml" << kmlLineString(QStringLiteral("8.5,47.4,0 8.6,47.5,0"))
                                 << "Unable to find Polygon node in KML";
    QTest::newRow("empty ring") << "empty.kml" << kmlPolygon(QString()) << "The file holds 0 vertices";
    // Three points are listed but the last one only closes the ring, so two vertices remain, which
    // is too few.
    QTest::newRow("two vertices") << "short.kml" << kmlPolygon(QStringLiteral("8.5,47.4,0 8.6,47.5,0 8.5,47.4,0"))
                                  << "The file holds 2 vertices";
    // The text nan can be parsed as a floating point number, so a check for failed parsing alone
    // would let this point through.
    QTest::newRow("not a number") << "nan.kml"
                                  << kmlPolygon(QStringLiteral("8.5,47.4,0 nan,nan,0 8.6,47.3,0 8.5,47.4,0"))
                                  << "Invalid coordinate in KML: nan,nan,0";
    QTest::newRow("not XML") << "broken.kml"
                             << "<kml><Polygon>"
                             << "Unable to parse KML file";
    QTest::newRow("unsupported type") << "area.txt"
                                      << "8.5,47.4"
                                      << "Unsupported file type";
    // The empty name makes the test use a path at which no file was written.
    QTest::newRow("missing file") << ""
                                  << ""
                                  << "File not found";
}

void tst_KVXMapPolygon::loadFileFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, error);
    const QString file
        = name.isEmpty() ? _dir->filePath(QStringLiteral("absent.kml")) : writeFile(_dir->filePath(name), content);
    _polygon->appendVertices(square(100));
    _polygon->setDirty(false);
    const QVariantList before = _polygon->path();
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);

    QVERIFY(!_polygon->loadKMLOrSHPFile(file));
    // Unlike a failed readJson(), a failed load keeps the old vertices, so a file has to be
    // checked completely before the polygon is changed.
    QCOMPARE(_polygon->path(), before);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    QVERIFY(!_polygon->dirty());
    QCOMPARE(pathSpy.count(), 0);
    // The user gets one message per failed load, and nothing goes out as a warning, which init()
    // would turn into a failure.
    QCOMPARE(_app->appMessages.count(), 1);
    QVERIFY2(_app->appMessages.first().contains(error), qPrintable(_app->appMessages.first()));
}

void tst_KVXMapPolygon::loadShapefileFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("line shapefile") << "arc"
                                    << "File does not contain a polygon.";
    QTest::newRow("two-part polygon") << "parts"
                                      << "Only single part polygons are supported.";
    QTest::newRow("no projection file") << "no-prj"
                                        << "File not found";
    QTest::newRow("damaged shape file") << "garbage"
                                        << "SHP file load failed.";
}

void tst_KVXMapPolygon::loadShapefileFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // A closed triangle, which is enough for a polygon, so the failures below come from the kind,
    // the parts or the state of the file.
    const ShapeFileFixtures::Part ring { { 8.50, 47.40 }, { 8.52, 47.40 }, { 8.52, 47.38 }, { 8.50, 47.40 } };
    const ShapeFileFixtures::Part other { { 9.50, 47.40 }, { 9.52, 47.40 }, { 9.52, 47.38 }, { 9.50, 47.40 } };
    const QString base = _dir->filePath(QStringLiteral("area"));
    QString file;
    if (kind == QLatin1String("arc")) {
        file = ShapeFileFixtures::write(base, SHPT_ARC, { { ring } }, ShapeFileFixtures::wgs84Prj);
    } else if (kind == QLatin1String("parts")) {
        file = ShapeFileFixtures::write(base, SHPT_POLYGON, { { ring, other } }, ShapeFileFixtures::wgs84Prj);
    } else if (kind == QLatin1String("no-prj")) {
        file = ShapeFileFixtures::write(base, SHPT_POLYGON, { { ring } }, QString());
    } else {
        // Starts from a proper set of files, so that only the damage done below can cause the
        // failure.
        file = ShapeFileFixtures::write(base, SHPT_POLYGON, { { ring } }, ShapeFileFixtures::wgs84Prj);
        // Header and records cut short and overwritten.
        QFile shp(file);
        QVERIFY(shp.open(QIODevice::ReadWrite));
        // Shorter than the 100 bytes of a shapefile header. The first 24 bytes stay as written and
        // the other 36, from 24 up to 60, are overwritten. The QFile is closed at the end of this
        // block, before the load opens the file.
        shp.resize(60);
        shp.seek(24);
        shp.write(QByteArray(36, '\xff'));
    }
    _polygon->appendVertices(square(100));
    _polygon->setDirty(false);
    const QVariantList before = _polygon->path();

    QVERIFY(!_polygon->loadKMLOrSHPFile(file));
    // As with KML, a shapefile that is refused leaves path and dirty mark alone and produces one
    // message.
    QCOMPARE(_polygon->path(), before);
    QVERIFY(!_polygon->dirty());
    QCOMPARE(_app->appMessages.count(), 1);
    QVERIFY2(_app->appMessages.first().contains(error), qPrintable(_app->appMessages.first()));
}

void tst_KVXMapPolygon::copyAndAssign()
{
    _polygon->appendVertices(square(100));
    _polygon->setDirty(false);

    KVXMapPolygon copy(*_polygon);
    QCOMPARE(copy.pathCoordinates(), _polygon->pathCoordinates());
    QVERIFY(inStep(copy.path(), copy.pathModel()));
    // The copy is dirty although the source is not, because the mark is not copied and filling the
    // new polygon counts as a change.
    QVERIFY(copy.dirty());
    QCOMPARE(copy.center(), _polygon->center());

    KVXMapPolygon other;
    // The target gets a square of its own, so that the assignment has old vertices to replace and
    // not merely an empty polygon to fill.
    other.appendVertices(square(50));
    other.setDirty(false);
    QSignalSpy validSpy(&other, &KVXMapPolygon::isValidChanged);
    other = *_polygon;
    QCOMPARE(other.pathCoordinates(), _polygon->pathCoordinates());
    QVERIFY(other.dirty());
    // The signal comes although the target was valid before and stays valid, so listeners must not
    // take it as a change of the value.
    QVERIFY(validSpy.count() > 0);
    QCOMPARE(other.center(), _polygon->center());
}

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(tst_KVXMapPolygon)
#include "tst_KVXMapPolygon.moc"
