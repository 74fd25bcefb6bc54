// The map geometry as QML sees it, in a real QML engine: the registered types, the invokables
// called with QtPositioning coordinates, bindings on the path, count and area, and a repeater over
// the vertex model.

#include "KVXGeoBoundingCube.h"
#include "KVXMapCircle.h"
#include "KVXMapPolygon.h"
#include "KVXMapPolyline.h"
#include "QmlSupportTypes.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

#include <memory>

namespace {

// Runs the map geometry classes inside a QML engine and checks that both sides agree. Before each
// test a new engine builds the root object below, which receives a polygon, a polyline and a cube
// from C++ and creates its circle itself. A test calls the root's script functions by name through
// one helper, then compares the C++ objects with the root's bound properties. The bindings refresh
// only through the change signals of the objects, so a matching property also shows that the
// signal arrived. Teardown order matters, because the root's bindings read objects that C++ owns.
const QByteArray qmlSource = R"(
import QtQml
import QtPositioning
import Korvane.FlightMap

QtObject {
    id: root
    required property QtObject polygon
    required property QtObject polyline
    required property QtObject cube
    property KVXMapCircle circle: KVXMapCircle { }

    readonly property int count: polygon.count
    readonly property real area: polygon.area
    readonly property int pathLength: polygon.path.length
    readonly property bool valid: polygon.isValid
    readonly property int handleCount: handles.count
    readonly property var firstHandle: handles.count > 0 ? handles.objectAt(0).vertex.coordinate : undefined
    readonly property bool lineValid: polyline.isValid

    property Instantiator handles: Instantiator {
        model: root.polygon.pathModel
        delegate: QtObject { property QtObject vertex: object }
    }

    function drawRectangle(lat, lon, size) {
        polygon.beginReset()
        polygon.clear()
        polygon.appendVertex(QtPositioning.coordinate(lat, lon))
        polygon.appendVertex(QtPositioning.coordinate(lat, lon + size))
        polygon.appendVertex(QtPositioning.coordinate(lat - size, lon + size))
        polygon.appendVertex(QtPositioning.coordinate(lat - size, lon))
        polygon.endReset()
    }
    function drawCircle(lat, lon, radius) {
        var center = QtPositioning.coordinate(lat, lon)
        var vertices = []
        for (var i = 0; i < 16; i++) {
            vertices.push(center.atDistanceAndAzimuth(radius, i * 360 / 16))
        }
        polygon.beginReset()
        polygon.clear()
        polygon.appendVertices(vertices)
        polygon.endReset()
    }
    function dragVertex(index, lat, lon) { polygon.adjustVertex(index, QtPositioning.coordinate(lat, lon)) }
    function select(index) { polygon.selectedVertex = index }
    function drawLine() {
        polyline.appendVertices([QtPositioning.coordinate(47.0, 8.0), QtPositioning.coordinate(47.001, 8.0)])
    }
    function editCircle() {
        circle.center = QtPositioning.coordinate(47.1, 8.2)
        circle.radius.rawValue = 42.5
        circle.showRotation = true
    }
    function outlineLength() { return cube.polygon2D().length }
}
)";

} // namespace

class tst_MapGeometryQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void polygonEditedFromQml();
    void polylineAndCircleFromQml();
    void circleOfVerticesFromQml();

private:
    // Takes at most three arguments, the size of the fixed array it passes on.
    QVariant _call(const char* function, const QVariantList& arguments = {});

    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<KVXMapPolygon> _polygon;
    std::unique_ptr<KVXMapPolyline> _polyline;
    std::unique_ptr<KVXGeoBoundingCube> _cube;
    std::unique_ptr<QObject> _root;
};

void tst_MapGeometryQml::initTestCase()
{
    // Once per process is enough, but it has to precede the first engine that compiles the import
    // of Korvane.FlightMap.
    registerQmlSupportTypes();
}

void tst_MapGeometryQml::init()
{
    // Turns a warning, such as a QML binding error, into a test failure. Qt drops the setting
    // after each test function, so it is made here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _engine = std::make_unique<QQmlEngine>();
    _polygon = std::make_unique<KVXMapPolygon>();
    _polyline = std::make_unique<KVXMapPolyline>();
    _cube = std::make_unique<KVXGeoBoundingCube>(QGeoCoordinate(10, 20, 0), QGeoCoordinate(9, 21, 5));
    QQmlComponent component(_engine.get());
    component.setData(qmlSource, QUrl(QStringLiteral("qrc:/tst_MapGeometryQml.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The three properties are declared required in the QML, so they must be supplied at creation.
    // Setting them afterwards would be too late, as creation fails without them.
    _root.reset(component.createWithInitialProperties({
        { QStringLiteral("polygon"), QVariant::fromValue<QObject*>(_polygon.get()) },
        { QStringLiteral("polyline"), QVariant::fromValue<QObject*>(_polyline.get()) },
        { QStringLiteral("cube"), QVariant::fromValue<QObject*>(_cube.get()) },
    }));
    QVERIFY2(_root, qPrintable(component.errorString()));
}

void tst_MapGeometryQml::cleanup()
{
    // The root goes first, since its bindings and handles refer to the polygon, polyline and cube.
    // It must also be gone before the engine that created it.
    _root.reset();
    _engine.reset();
    _cube.reset();
    _polyline.reset();
    _polygon.reset();
}

QVariant tst_MapGeometryQml::_call(const char* function, const QVariantList& arguments)
{
    QVariant result;
    QGenericArgument args[3];
    // Q_ARG keeps only the address of its value, so the values stay in this list until the call
    // has returned.
    QList<QVariant> copies = arguments;
    for (int i = 0; i < copies.count(); ++i) {
        args[i] = Q_ARG(QVariant, copies[i]);
    }
    // Functions written in QML without type annotations take and return QVariant, hence the type
    // in both macros. Unfilled entries are empty arguments, which Qt leaves out: "select" with { 2
    // } is matched as a function of one parameter.
    const bool invoked
        = QMetaObject::invokeMethod(_root.get(), function, Q_RETURN_ARG(QVariant, result), args[0], args[1], args[2]);
    // A wrong name or argument count ends up here. The warning fails the test through the rule set
    // in init(), so callers need not check the returned invalid value.
    if (!invoked) {
        qWarning("cannot call %s", function);
    }
    return result;
}

void tst_MapGeometryQml::polygonEditedFromQml()
{
    _call("drawRectangle", { 0.01, 0.01, 0.001 });
    QCOMPARE(_polygon->count(), 4);
    QCOMPARE(_root->property("count").toInt(), 4);
    QCOMPARE(_root->property("pathLength").toInt(), 4);
    // The Instantiator creates one object per row of the path model, so this count shows that the
    // model's reset reached QML.
    QCOMPARE(_root->property("handleCount").toInt(), 4);
    QVERIFY(_root->property("valid").toBool());
    const double area = _root->property("area").toDouble();
    QCOMPARE(area, _polygon->area());
    // A side of 0.001 degree is about 111 m near the equator, which gives roughly 12,300 square
    // metres.
    QVERIFY(area > 10000);
    QCOMPARE(_root->property("firstHandle").value<QGeoCoordinate>(), QGeoCoordinate(0.01, 0.01));

    // Dragging a handle moves the vertex and the bound values follow.
    _call("dragVertex", { 0, 0.0105, 0.0095 });
    QCOMPARE(_polygon->vertexCoordinate(0), QGeoCoordinate(0.0105, 0.0095));
    QCOMPARE(_root->property("firstHandle").value<QGeoCoordinate>(), QGeoCoordinate(0.0105, 0.0095));
    // Vertex 0 is the north-west corner. Moving it from (0.01, 0.01) to (0.0105, 0.0095) pushes it
    // outwards both ways, so the area must grow.
    QVERIFY(_root->property("area").toDouble() > area);

    _call("select", { 2 });
    QCOMPARE(_polygon->selectedVertex(), 2);

    // A bad index from QML is refused and logged.
    QTest::ignoreMessage(QtWarningMsg, "Call to adjustVertex with bad vertexIndex:count 9:4");
    _call("dragVertex", { 9, 1.0, 1.0 });
    QCOMPARE(_polygon->count(), 4);

    QCOMPARE(_call("outlineLength").toInt(), 5);
}

void tst_MapGeometryQml::polylineAndCircleFromQml()
{
    _call("drawLine");
    QCOMPARE(_polyline->count(), 2);
    QVERIFY(_root->property("lineValid").toBool());

    _call("editCircle");
    // The circle belongs to the QML side, so it is fetched from the root. The cast gives null if
    // the property holds another type.
    auto* circle = qvariant_cast<KVXMapCircle*>(_root->property("circle"));
    QVERIFY(circle);
    QCOMPARE(circle->center(), QGeoCoordinate(47.1, 8.2));
    QCOMPARE(circle->radius()->rawValue().toDouble(), 42.5);
    QVERIFY(circle->showRotation());
    QVERIFY(circle->dirty());
}

void tst_MapGeometryQml::circleOfVerticesFromQml()
{
    _call("drawRectangle", { 0.01, 0.01, 0.001 });
    // The spy starts after the rectangle is drawn, so only the circle's reset counts. Clearing and
    // appending 16 vertices between beginReset() and endReset() must come out as one model reset.
    QSignalSpy resetSpy(_polygon->qmlPathModel(), &QAbstractItemModel::modelReset);
    _call("drawCircle", { 47.0, 8.0, 100.0 });
    QCOMPARE(resetSpy.count(), 1);
    QCOMPARE(_polygon->count(), 16);
    QCOMPARE(_root->property("handleCount").toInt(), 16);
    QVERIFY(_polygon->center().distanceTo(QGeoCoordinate(47.0, 8.0)) < 1.0);
    for (const QGeoCoordinate& vertex : _polygon->pathCoordinates()) {
        // The vertices lie 22.5 degrees apart on a 100 m circle. One centimetre of tolerance
        // absorbs rounding in the trip from distance and azimuth to coordinates and back.
        QVERIFY(std::fabs(vertex.distanceTo(QGeoCoordinate(47.0, 8.0)) - 100) < 0.01);
    }
}

QTEST_MAIN(tst_MapGeometryQml)
#include "tst_MapGeometryQml.moc"
