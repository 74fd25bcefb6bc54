// The polyline: its vertex store kept in step with the model, bad indices, split, length, the side
// offset, the JSON form and loading a KML line string.

#include "FactTestHelpers.h"
#include "GeometryTestSupport.h"
#include "KVXMapPolyline.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

#include <memory>

using namespace GeometryTestSupport;

// Exercises KVXMapPolyline through its editing calls, its measurements and its two import formats.
// init() builds a new polyline with a model tester, a recording app backend and a temporary
// directory; tests then mostly start from the corner-shaped line of threePoints(). After edits,
// inStep() confirms that the path list and the model hold the same vertices, while signal spies
// count the announcements. Refused input is checked too, and the outcome differs: bad indices and
// bad KML files leave the old line alone, whereas a failed JSON read leaves it empty.
class tst_KVXMapPolyline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newPolyline();
    void appendVerticesAnnouncesOnce_data();
    void appendVerticesAnnouncesOnce();
    void removeVertex_data();
    void removeVertex();
    void countSignalReadsNewCount_data();
    void countSignalReadsNewCount();
    void badIndicesChangeNothing_data();
    void badIndicesChangeNothing();
    void splitSegment();
    void totalLength_data();
    void totalLength();
    void offsetPath_data();
    void offsetPath();
    void jsonRoundTrip();
    void readJsonErrors_data();
    void readJsonErrors();
    void loadKmlFile();
    void loadKmlFileFailures_data();
    void loadKmlFileFailures();
    void assign();

private:
    std::unique_ptr<KVXMapPolyline> _polyline;
    std::unique_ptr<QAbstractItemModelTester> _modelTester;
    // Collects the messages meant for the user in appMessages, where the KML tests look for the
    // reason of a failed load.
    std::unique_ptr<RecordingAppBackend> _app;
    // Holds the KML files written by the tests; the directory and its content are deleted with
    // this object.
    std::unique_ptr<QTemporaryDir> _dir;
};

namespace {

const QGeoCoordinate origin(47.0, 8.0);

QList<QGeoCoordinate> threePoints()
{
    return { origin, offsetFrom(origin, 100, 0), offsetFrom(origin, 100, 100) };
}

} // namespace

void tst_KVXMapPolyline::init()
{
    // Set anew for each test, since Qt Test forgets it when a test function ends. Tests that
    // provoke a warning must register it with ignoreMessage() first.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The backend is created before the polyline and released after it, so it exists for the
    // polyline's whole lifetime.
    _app = std::make_unique<RecordingAppBackend>();
    _dir = std::make_unique<QTemporaryDir>();
    _polyline = std::make_unique<KVXMapPolyline>();
    _modelTester = std::make_unique<QAbstractItemModelTester>(
        _polyline->qmlPathModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_KVXMapPolyline::cleanup()
{
    // Teardown runs against the order of creation: the tester must let go of the model before the
    // polyline disappears.
    _modelTester.reset();
    _polyline.reset();
    _dir.reset();
    _app.reset();
}

// One vertex is not yet a line: isValid() turns true only with the second. The polyline starts
// clean, without a selection, and appending makes it dirty.
void tst_KVXMapPolyline::newPolyline()
{
    QCOMPARE(_polyline->count(), 0);
    QVERIFY(_polyline->empty());
    QVERIFY(!_polyline->isValid());
    QVERIFY(!_polyline->dirty());
    QCOMPARE(_polyline->selectedVertex(), -1);
    _polyline->appendVertex(origin);
    QVERIFY(!_polyline->isValid());
    _polyline->appendVertex(offsetFrom(origin, 10, 0));
    QVERIFY(_polyline->isValid());
    QVERIFY(_polyline->dirty());
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
}

void tst_KVXMapPolyline::appendVerticesAnnouncesOnce_data()
{
    QTest::addColumn<bool>("bracketed");
    QTest::newRow("own bracket") << false;
    QTest::newRow("caller's bracket") << true;
}

void tst_KVXMapPolyline::appendVerticesAnnouncesOnce()
{
    QFETCH(bool, bracketed);
    QSignalSpy pathSpy(_polyline.get(), &KVXMapPolyline::pathChanged);
    QSignalSpy resetSpy(_polyline->qmlPathModel(), &QAbstractItemModel::modelReset);
    if (bracketed) {
        // The caller's bracket encloses the one appendVertices() would use for itself. Nothing may
        // be announced until the outer endReset(), or listeners would see a half-finished bulk
        // edit.
        _polyline->beginReset();
        _polyline->appendVertices(threePoints());
        QCOMPARE(pathSpy.count(), 0);
        _polyline->endReset();
    } else {
        _polyline->appendVertices(threePoints());
    }
    QCOMPARE(pathSpy.count(), 1);
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
    // A second bulk append must reset once more. This would fail if the first round had left a
    // bracket open.
    _polyline->appendVertices({ origin });
    QCOMPARE(resetSpy.count(), 2);
}

void tst_KVXMapPolyline::removeVertex_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("countAfter");
    // The warning gives the rejected index and the vertex count, here 5:3. An empty warning text
    // means that the call must stay silent.
    QTest::newRow("past the end") << 3 << 5 << "Call to removeVertex with bad vertexIndex:count 5:3" << 3;
    QTest::newRow("negative") << 3 << -1 << "Call to removeVertex with bad vertexIndex:count -1:3" << 3;
    // Index 1 is valid here, but removing it would leave a single vertex, so the request is
    // dropped without a warning.
    QTest::newRow("two-vertex line stays") << 2 << 1 << QString() << 2;
    QTest::newRow("middle vertex") << 3 << 1 << QString() << 2;
}

void tst_KVXMapPolyline::removeVertex()
{
    QFETCH(int, vertices);
    QFETCH(int, index);
    QFETCH(QString, warning);
    QFETCH(int, countAfter);
    _polyline->appendVertices(threePoints().mid(0, vertices));
    // Selecting the last vertex shows whether the selection follows its vertex: with three
    // vertices index 2 is selected, and removing index 1 must turn that into 1.
    _polyline->selectVertex(vertices - 1);
    // Registered only when a warning is due, because an ignored message that never arrives fails
    // the test as well.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    _polyline->removeVertex(index);
    QCOMPARE(_polyline->count(), countAfter);
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
    // The selection keeps pointing at the last vertex.
    QCOMPARE(_polyline->selectedVertex(), countAfter - 1);
}

void tst_KVXMapPolyline::countSignalReadsNewCount_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("countAfter");
    QTest::newRow("remove a vertex") << "remove" << 2;
    QTest::newRow("split a segment") << "split" << 4;
    QTest::newRow("append a vertex") << "append" << 4;
}

// A view bound to `count` re-reads it on countChanged: it must then already give the new number
// (the delete entry enabled above two vertices, one split handle per segment).
void tst_KVXMapPolyline::countSignalReadsNewCount()
{
    QFETCH(QString, operation);
    QFETCH(int, countAfter);
    _polyline->appendVertices(threePoints());
    QList<int> readBack;
    QList<int> announced;
    // The slot runs directly inside the emission, so count() is read at the moment a bound view
    // would read it, not after the operation has returned.
    connect(_polyline.get(), &KVXMapPolyline::countChanged, this, [&](int count) {
        announced.append(count);
        readBack.append(_polyline->count());
    });
    if (operation == QLatin1String("remove")) {
        _polyline->removeVertex(1);
    } else if (operation == QLatin1String("split")) {
        _polyline->splitSegment(0);
    } else {
        _polyline->appendVertex(offsetFrom(origin, 200, 100));
    }
    // Comparing with a one-element list also proves that countChanged was emitted exactly once.
    QCOMPARE(announced, QList<int> { countAfter });
    QCOMPARE(readBack, QList<int> { countAfter });
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
}

void tst_KVXMapPolyline::badIndicesChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::newRow("adjust negative") << "adjustVertex" << -1;
    // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end.
    QTest::newRow("adjust count") << "adjustVertex" << 3;
    QTest::newRow("split negative") << "splitSegment" << -1;
    QTest::newRow("split beyond the end") << "splitSegment" << 7;
}

void tst_KVXMapPolyline::badIndicesChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    _polyline->appendVertices(threePoints());
    _polyline->setDirty(false);
    // Path, signal count and dirty flag are all captured or cleared before the call, so even a
    // change that is later undone would show up as a signal.
    const QVariantList before = _polyline->path();
    QSignalSpy pathSpy(_polyline.get(), &KVXMapPolyline::pathChanged);

    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Call to %1 with bad vertexIndex:count %2:3").arg(operation).arg(index)));
    if (operation == QLatin1String("adjustVertex")) {
        _polyline->adjustVertex(index, origin);
    } else {
        _polyline->splitSegment(index);
    }
    QCOMPARE(_polyline->path(), before);
    QCOMPARE(pathSpy.count(), 0);
    QVERIFY(!_polyline->dirty());
}

// Splitting at the last vertex is a silent no-op, unlike a negative or too large index, which
// warns. Splitting segment 0 puts the midpoint at index 1, equally far from both ends.
void tst_KVXMapPolyline::splitSegment()
{
    _polyline->appendVertices(threePoints().mid(0, 2));
    _polyline->setDirty(false);
    QSignalSpy pathSpy(_polyline.get(), &KVXMapPolyline::pathChanged);

    // The last vertex starts no segment.
    _polyline->splitSegment(_polyline->count() - 1);
    QCOMPARE(_polyline->count(), 2);
    QCOMPARE(pathSpy.count(), 0);

    _polyline->splitSegment(0);
    QCOMPARE(_polyline->count(), 3);
    QCOMPARE(pathSpy.count(), 1);
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
    const QGeoCoordinate midpoint = _polyline->vertexCoordinate(1);
    const double half = origin.distanceTo(threePoints()[1]) / 2;
    QVERIFY(std::fabs(origin.distanceTo(midpoint) - half) < 0.01);
    QVERIFY(std::fabs(threePoints()[1].distanceTo(midpoint) - half) < 0.01);
    QVERIFY(_polyline->dirty());
}

void tst_KVXMapPolyline::totalLength_data()
{
    QTest::addColumn<int>("vertices");
    QTest::newRow("one vertex") << 1;
    QTest::newRow("two vertices") << 2;
    QTest::newRow("three vertices") << 3;
}

void tst_KVXMapPolyline::totalLength()
{
    QFETCH(int, vertices);
    const QList<QGeoCoordinate> points = threePoints().mid(0, vertices);
    _polyline->appendVertices(points);
    // The expected length is the sum of the distances between neighbours. One vertex has no
    // neighbour, so its length is 0.
    double expected = 0;
    for (int i = 0; i + 1 < points.count(); ++i) {
        expected += points[i].distanceTo(points[i + 1]);
    }
    QCOMPARE(_polyline->totalLength(), expected);
    // Guards against a comparison of 0 with 0: a single leg is about 100 m, so from two vertices
    // on the expected sum must exceed 90.
    QVERIFY(vertices == 1 || expected > 90);
}

void tst_KVXMapPolyline::offsetPath_data()
{
    // Paths and expected results as (north, east) metres from the first vertex.
    QTest::addColumn<QList<QPointF>>("path");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::newRow("northbound, left is west")
        << QList<QPointF> { { 0, 0 }, { 100, 0 } } << 10.0 << QList<QPointF> { { 0, -10 }, { 100, -10 } };
    QTest::newRow("northbound, right is east")
        << QList<QPointF> { { 0, 0 }, { 100, 0 } } << -10.0 << QList<QPointF> { { 0, 10 }, { 100, 10 } };
    // The northbound leg moves 10 m west, to east -10, and the eastbound leg moves 10 m north, to
    // north 110. They cross at (110, -10), which replaces the turn vertex; the two ends are simply
    // shifted sideways.
    QTest::newRow("right-angle turn east") << QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } } << 10.0
                                           << QList<QPointF> { { 0, -10 }, { 110, -10 }, { 110, 100 } };
    // Straight on: the offset edges never meet, the joint takes the far end of the second edge.
    QTest::newRow("straight continuation") << QList<QPointF> { { 0, 0 }, { 100, 0 }, { 200, 0 } } << 10.0
                                           << QList<QPointF> { { 0, -10 }, { 200, -10 }, { 200, -10 } };
    // A single vertex has no segment to shift, so the result is empty rather than a copy of the
    // vertex.
    QTest::newRow("single vertex") << QList<QPointF> { { 0, 0 } } << 10.0 << QList<QPointF> {};
    // Repeated vertices have no direction of their own: they are left out, never turned into NaN.
    QTest::newRow("repeated first vertex")
        << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 100, 0 } } << 10.0 << QList<QPointF> { { 0, -10 }, { 100, -10 } };
    // With the repetition skipped this is the right-angle turn again, so the result has three
    // vertices although the path has four.
    QTest::newRow("repeated turn vertex") << QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 0 }, { 100, 100 } } << 10.0
                                          << QList<QPointF> { { 0, -10 }, { 110, -10 }, { 110, 100 } };
    QTest::newRow("repeated last vertex")
        << QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 0 } } << -10.0 << QList<QPointF> { { 0, 10 }, { 100, 10 } };
    // Once the repetitions are left out no segment remains, which gives the same empty result as a
    // single vertex.
    QTest::newRow("all vertices equal") << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 0, 0 } } << 10.0 << QList<QPointF> {};
}

void tst_KVXMapPolyline::offsetPath()
{
    QFETCH(QList<QPointF>, path);
    QFETCH(double, distance);
    QFETCH(QList<QPointF>, expected);
    for (const QPointF& p : path) {
        // In these points x carries metres north and y metres east, the argument order of
        // offsetFrom().
        _polyline->appendVertex(offsetFrom(origin, p.x(), p.y()));
    }
    const QVariantList before = _polyline->path();

    const QList<QGeoCoordinate> result = _polyline->offsetPath(distance);
    // Checked before the count and the distances, so that a NaN is reported with its coordinate
    // instead of as a plain mismatch.
    for (const QGeoCoordinate& point : result) {
        QVERIFY2(std::isfinite(point.latitude()) && std::isfinite(point.longitude()), qPrintable(point.toString()));
    }
    QCOMPARE(result.count(), expected.count());
    for (int i = 0; i < expected.count(); ++i) {
        const double error = planeDistance(result[i], offsetFrom(origin, expected[i].x(), expected[i].y()), origin);
        QVERIFY2(error < 0.01, qPrintable(QStringLiteral("vertex %1 off by %2 m").arg(i).arg(error)));
    }
    // offsetPath() only returns the shifted line; the polyline itself must not change.
    QCOMPARE(_polyline->path(), before);
}

void tst_KVXMapPolyline::jsonRoundTrip()
{
    _polyline->appendVertices({ QGeoCoordinate(47.3977, 8.5456, 30), QGeoCoordinate(47.3981, 8.5462) });
    QJsonObject json;
    _polyline->writeJson(json);
    // A vertex is stored as latitude, longitude, and the altitude of 30 is dropped. The extra
    // parentheses keep the commas within the braces from splitting the macro's arguments.
    QCOMPARE(json.value(QStringLiteral("polyline")).toArray(),
        (QJsonArray { QJsonArray { 47.3977, 8.5456 }, QJsonArray { 47.3981, 8.5462 } }));
    // Writing counts as saving, so the dirty flag must be down afterwards.
    QVERIFY(!_polyline->dirty());

    KVXMapPolyline read;
    QString errorString;
    QVERIFY(read.readJson(json, true, errorString));
    QCOMPARE(read.coordinateList(),
        (QList<QGeoCoordinate> { QGeoCoordinate(47.3977, 8.5456), QGeoCoordinate(47.3981, 8.5462) }));
    // The altitude has to come back as NaN, meaning not set; a 0 would claim a real height.
    QVERIFY(std::isnan(read.vertexCoordinate(0).altitude()));
    QVERIFY(!read.dirty());
    QVERIFY(inStep(read.path(), read.pathModel()));
}

void tst_KVXMapPolyline::readJsonErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing, required") << QByteArray("{}") << true << false
                                       << "The following required keys are missing: polyline";
    // A missing optional key is a success without an error text, yet the polyline still ends up
    // empty, as in the failing rows.
    QTest::newRow("missing, optional") << QByteArray("{}") << false << true << QString();
    QTest::newRow("altitude") << QByteArray(R"({"polyline": [[47.0, 8.0, 30]]})") << true << false
                              << "Coordinate array must contain 2 values";
    // The message counts vertices from 1, so the null in the second pair is reported as vertex 2.
    QTest::newRow("null longitude") << QByteArray(R"({"polyline": [[47.0, 8.0], [47.0, null]]})") << true << false
                                    << "Polyline vertex 2 is not a valid coordinate";
    QTest::newRow("string") << QByteArray(R"({"polyline": "47,8"})") << true << false
                            << "value for coordinate array is not array";
}

void tst_KVXMapPolyline::readJsonErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, required);
    QFETCH(bool, result);
    QFETCH(QString, error);
    // Starting with three vertices shows that readJson() discards the old content whether it
    // succeeds or fails; a caller who needs the old line must keep a copy.
    _polyline->appendVertices(threePoints());
    QString errorString;
    QCOMPARE(_polyline->readJson(QJsonDocument::fromJson(json).object(), required, errorString), result);
    QCOMPARE(errorString, error);
    QCOMPARE(_polyline->count(), 0);
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
}

void tst_KVXMapPolyline::loadKmlFile()
{
    // KML puts longitude first, so 8.50,47.40,10 has to become latitude 47.40, longitude 8.50. The
    // altitudes are not taken over.
    const QString file = writeFile(_dir->filePath(QStringLiteral("line.kml")),
        kmlLineString(QStringLiteral("8.50,47.40,10 8.51,47.41,10 8.52,47.40,0")));
    _polyline->appendVertex(origin);
    QSignalSpy resetSpy(_polyline->qmlPathModel(), &QAbstractItemModel::modelReset);
    QVERIFY(_polyline->loadKMLFile(file));
    QCOMPARE(_polyline->coordinateList(),
        (QList<QGeoCoordinate> {
            QGeoCoordinate(47.40, 8.50), QGeoCoordinate(47.41, 8.51), QGeoCoordinate(47.40, 8.52) }));
    // Dropping the old vertex and adding the three new ones must reach the model as a single
    // reset.
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(inStep(_polyline->path(), _polyline->pathModel()));
    QVERIFY(_app->appMessages.isEmpty());
}

void tst_KVXMapPolyline::loadKmlFileFailures_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("polygon file") << kmlPolygon(QStringLiteral("8.5,47.4,0 8.6,47.4,0 8.6,47.3,0 8.5,47.4,0"))
                                  << "Unable to find LineString node in KML";
    // Fewer than two points do not make a line; the message states how many were found, 0 here and
    // 1 in the next row.
    QTest::newRow("empty line") << kmlLineString(QString()) << "The file holds 0 vertices";
    QTest::newRow("one point") << kmlLineString(QStringLiteral("8.5,47.4")) << "The file holds 1 vertices";
    QTest::newRow("infinite latitude") << kmlLineString(QStringLiteral("8.5,47.4 8.6,inf")) << "KML";
    QTest::newRow("not XML") << "<kml"
                             << "Unable to parse KML file";
}

void tst_KVXMapPolyline::loadKmlFileFailures()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    const QString file = writeFile(_dir->filePath(QStringLiteral("bad.kml")), content);
    _polyline->appendVertices(threePoints());
    _polyline->setDirty(false);
    const QVariantList before = _polyline->path();
    QSignalSpy resetSpy(_polyline->qmlPathModel(), &QAbstractItemModel::modelReset);

    QVERIFY(!_polyline->loadKMLFile(file));
    QCOMPARE(_polyline->path(), before);
    QVERIFY(!_polyline->dirty());
    // Whether the load is refused before or after a reset has begun is left open, so no reset or
    // one is accepted. The unchanged path is what counts.
    QVERIFY(resetSpy.count() <= 1);
    // The user gets exactly one message per failed load; the row's text only needs to occur
    // somewhere in it.
    QCOMPARE(_app->appMessages.count(), 1);
    QVERIFY2(_app->appMessages.first().contains(error), qPrintable(_app->appMessages.first()));
    // The bracket is closed again: the next bulk edit resets once on its own.
    resetSpy.clear();
    _polyline->appendVertices({ origin });
    QCOMPARE(resetSpy.count(), 1);
}

void tst_KVXMapPolyline::assign()
{
    _polyline->appendVertices(threePoints());
    // A copy has the same vertices and is dirty, and its model must be filled too, which inStep()
    // checks.
    KVXMapPolyline copy(*_polyline);
    QCOMPARE(copy.coordinateList(), threePoints());
    QVERIFY(copy.dirty());
    QVERIFY(inStep(copy.path(), copy.pathModel()));

    KVXMapPolyline other;
    other.appendVertex(origin);
    // Cleared so that the dirty check after the assignment shows the effect of the assignment and
    // not of the vertex appended before.
    other.setDirty(false);
    QSignalSpy pathSpy(&other, &KVXMapPolyline::pathChanged);
    // Assignment replaces the old vertex instead of adding to it. It is not bundled into one
    // announcement as appendVertices() is: 1 for the clear plus 3 appends makes the 4 expected
    // below.
    other = *_polyline;
    QCOMPARE(other.coordinateList(), threePoints());
    QVERIFY(other.dirty());
    // One announcement for the clear and one per vertex appended.
    QCOMPARE(pathSpy.count(), 4);
}

// A QCoreApplication is enough here, as signals, models and files need no window system.
QTEST_GUILESS_MAIN(tst_KVXMapPolyline)
#include "tst_KVXMapPolyline.moc"
