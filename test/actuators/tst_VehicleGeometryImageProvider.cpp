// The vehicle geometry picture as the provider renders it: the layout of a quadrotor, coaxial
// pairs drawn lower with their arrows turned, the disc colours and arrow heads by spin direction,
// the motor numbers, degenerate geometries, which highlighted motor a click hits, and the picture
// served through QML engines that come and go.

#include "KVXPalette.h"
#include "VehicleGeometryImageProvider.h"

#include <QtCore/QDir>
#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <limits>

using GeometryImage::VehicleGeometryImageProvider;
using Type = ActuatorGeometry::Type;
using Spin = ActuatorGeometry::SpinDirection;

namespace {

ActuatorGeometry motor(int index, float x, float y, Spin spin = Spin::ClockWise, bool highlight = false)
{
    ActuatorGeometry geometry;
    geometry.type = Type::Motor;
    geometry.index = index;
    geometry.labelIndexOffset = 1;
    geometry.position = { x, y, 0 };
    geometry.spinDirection = spin;
    geometry.highlight = highlight;
    return geometry;
}

QList<ActuatorGeometry> quad(bool highlight)
{
    return { motor(0, 1, 1, Spin::CounterClockWise, highlight), motor(1, -1, -1, Spin::CounterClockWise, highlight),
        motor(2, 1, -1, Spin::ClockWise, highlight), motor(3, -1, 1, Spin::ClockWise, highlight) };
}

bool near(const QColor& actual, const QColor& expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor& color)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// The arrow colour of a disc in the light theme: its fill made opaque, darkened.
QColor arrowColor(const QColor& fill)
{
    QColor opaque = fill;
    opaque.setAlpha(255);
    return opaque.darker(200);
}

// top painted over bottom, as the picture paints one on the other.
QColor over(const QColor& bottom, const QColor& top)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1, 1, bottom);
    painter.fillRect(0, 0, 1, 1, top);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0);
}

const QColor clockwiseFill(21, 158, 31, 200);
const QColor counterClockwiseFill(78, 195, 232, 200);
const QColor red(255, 68, 43, 200);

// The point at angle degrees (clockwise on screen from +x) and distance from centre.
QPointF polar(QPointF centre, double degrees, double distance)
{
    return centre + QPointF(distance * qCos(qDegreesToRadians(degrees)), distance * qSin(qDegreesToRadians(degrees)));
}

} // namespace

class tst_VehicleGeometryImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void quadLayout();
    void coaxialPairs();
    void spinDirection_data();
    void spinDirection();
    void motorNumbers();
    void degenerate_data();
    void degenerate();
    void clicks_data();
    void clicks();
    void positionNotFinite_data();
    void positionNotFinite();
    void servedThroughEngines();

private:
    QImage _render(const QSize& size);
    // With KVX_SCREENSHOT_DIR set, the picture is kept there for a look.
    static void _keep(const QImage& image, const QString& name);
    QColor _pixel(const QImage& image, QPointF point) const { return image.pixelColor(point.toPoint()); }

    VehicleGeometryImageProvider _provider;
};

void tst_VehicleGeometryImageProvider::initTestCase()
{
    KVXPalette::setGlobalTheme(KVXPalette::Light);
}

void tst_VehicleGeometryImageProvider::init()
{
    _provider.actuators().clear();
}

QImage tst_VehicleGeometryImageProvider::_render(const QSize& size)
{
    QSize reported;
    const QPixmap pixmap = _provider.requestPixmap(QStringLiteral("geometry"), &reported, size);
    if (reported != size || pixmap.size() != size) {
        return QImage();
    }
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

void tst_VehicleGeometryImageProvider::_keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir)) {
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

void tst_VehicleGeometryImageProvider::quadLayout()
{
    _provider.actuators() = quad(true);
    QCOMPARE(_provider.numMotors(), 4);
    const QImage image = _render(QSize(300, 150));
    QVERIFY(!image.isNull());
    _keep(image, QStringLiteral("geometry-quad"));

    // s = 140 × 0.31 = 43.4, scale = min(96.6 / 2, 246.6 / 2) = 48.3, origin on the centre (150, 75).
    const double s = 43.4;
    const double scale = 48.3;
    const QPointF origin(150, 75);
    const QList<VehicleGeometryImageProvider::ImagePosition>& drawn = _provider.actuatorImagePositions();
    QCOMPARE(drawn.count(), 4);
    for (const VehicleGeometryImageProvider::ImagePosition& position : drawn) {
        const ActuatorGeometry& actuator = _provider.actuators().at(position.index);
        const QPointF expected
            = origin + QPointF(scale * double(actuator.position.y), -scale * double(actuator.position.x));
        QVERIFY2(QLineF(position.position, expected).length() < 0.01,
            qPrintable(QStringLiteral("motor %1 at %2, %3")
                           .arg(position.index)
                           .arg(position.position.x())
                           .arg(position.position.y())));
        QCOMPARE(position.type, Type::Motor);
        QVERIFY(qAbs(position.radius - s / 2) < 0.01);
        // A highlighted motor's disc is red all over, under its number and arrows.
        const QColor fill = actuator.spinDirection == Spin::ClockWise ? clockwiseFill : counterClockwiseFill;
        const QColor pixel = _pixel(image, expected + QPointF(0, -s * 0.35));
        QVERIFY2(near(pixel, over(fill, red), 3), qPrintable(describe(pixel)));
    }
    // The forward arrow on the origin, the body around it, the arms towards the motors.
    QVERIFY(near(_pixel(image, origin), over(QColor(150, 150, 150), red), 3));
    QVERIFY(near(_pixel(image, origin + QPointF(s * 0.3, s * 0.3)), QColor(150, 150, 150), 3));
    QVERIFY(near(_pixel(image, origin + QPointF(scale * 0.6, -scale * 0.6)), QColor(150, 150, 150), 3));
    // Nothing but the legend in the corners away from the vehicle.
    QCOMPARE(image.pixelColor(290, 5).alpha(), 0);
    QCOMPARE(image.pixelColor(7, 120), KVXPalette().text());
}

void tst_VehicleGeometryImageProvider::coaxialPairs()
{
    // An octo of four coaxial pairs: the second of each pair is the lower one.
    for (const auto& [x, y] :
        { std::pair(1.f, 1.f), std::pair(-1.f, -1.f), std::pair(1.f, -1.f), std::pair(-1.f, 1.f) }) {
        const int index = int(_provider.actuators().count());
        _provider.actuators() << motor(index, x, y, Spin::CounterClockWise)
                              << motor(index + 1, x, y, Spin::ClockWise, true);
    }
    const QImage image = _render(QSize(300, 300));
    QVERIFY(!image.isNull());
    _keep(image, QStringLiteral("geometry-coaxial"));

    // Narrow: legend margin; more than 6 actuators: smaller discs.
    const double s = 275 * 0.25;
    const double offset = s * 0.44;
    const double scale = std::min((275 - offset - s) / 2, (275 - s) / 2);
    const QPointF origin(275 * 0.5 + 15 + 5, (275 - offset) * 0.5 + 5);
    const QList<VehicleGeometryImageProvider::ImagePosition>& drawn = _provider.actuatorImagePositions();
    QCOMPARE(drawn.count(), 4);
    for (const VehicleGeometryImageProvider::ImagePosition& position : drawn) {
        const ActuatorGeometry& lower = _provider.actuators().at(position.index);
        QCOMPARE(lower.index % 2, 1);
        const QPointF top = origin + QPointF(scale * double(lower.position.y), -scale * double(lower.position.x));
        // The highlight sits in the band the upper disc leaves visible.
        QVERIFY(QLineF(position.position, top + QPointF(0, s / 2 + offset / 2)).length() < 0.05);
        QVERIFY(qAbs(position.radius - 0.2 * s) < 0.01);
        QVERIFY(near(_pixel(image, position.position + QPointF(s * 0.16, 0)), over(clockwiseFill, red), 3));
        // Its arrows at 30° and 150° around the lowered centre, not where an upper disc has them.
        const QPointF centre = top + QPointF(0, offset);
        const QColor arrow = arrowColor(clockwiseFill);
        for (const double angle : { 30.0, 150.0 }) {
            const QColor pixel = _pixel(image, polar(centre, angle, s / 2));
            QVERIFY2(near(pixel, arrow, 40), qPrintable(QStringLiteral("%1°: %2").arg(angle).arg(describe(pixel))));
        }
        QVERIFY(!near(_pixel(image, polar(centre, 0, s / 2)), arrow, 40));
        QVERIFY(!near(_pixel(image, polar(centre, 195, s / 2)), arrow, 40));
    }
    // The upper disc lies on top: its own colour over its centre band.
    const QPointF firstTop = origin + QPointF(scale, -scale);
    const QColor upper = _pixel(image, firstTop + QPointF(0, -s * 0.35));
    QVERIFY2(near(upper, counterClockwiseFill, 3), qPrintable(describe(upper)));
}

void tst_VehicleGeometryImageProvider::spinDirection_data()
{
    QTest::addColumn<Spin>("spin");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<double>("headAngle"); // where the arrow head of the 0° arrow sits
    QTest::newRow("clockwise") << Spin::ClockWise << clockwiseFill << 25.0;
    QTest::newRow("counter-clockwise") << Spin::CounterClockWise << counterClockwiseFill << -25.0;
    QTest::newRow("unspecified") << Spin::Unspecified << counterClockwiseFill << -25.0;
}

void tst_VehicleGeometryImageProvider::spinDirection()
{
    QFETCH(Spin, spin);
    QFETCH(QColor, fill);
    QFETCH(double, headAngle);
    _provider.actuators() = quad(false);
    _provider.actuators()[0].spinDirection = spin;
    const QImage image = _render(QSize(300, 150));
    const double r = 43.4 / 2;
    const QPointF centre(150 + 48.3, 75 - 48.3);

    QVERIFY(near(_pixel(image, centre + QPointF(0, -r * 0.7)), fill, 3));
    // The head sticks out of the disc just beyond the arc's end; the mirrored place stays empty.
    const QColor arrow = arrowColor(fill);
    const double d = headAngle > 0 ? -1 : 1;
    const auto headPoint = [&](double angle, double side) {
        const double radians = qDegreesToRadians(angle);
        const QPointF local(r + 2.5, 3.0 * side);
        return centre
            + QPointF(local.x() * qCos(radians) - local.y() * qSin(radians),
                local.x() * qSin(radians) + local.y() * qCos(radians));
    };
    const QColor head = _pixel(image, headPoint(headAngle, d));
    QVERIFY2(near(head, arrow, 60), qPrintable(describe(head)));
    QVERIFY(_pixel(image, headPoint(-headAngle, -d)).alpha() < 100);
    // The other arrow, turned half a circle.
    QVERIFY(near(_pixel(image, headPoint(180 + headAngle, d)), arrow, 60));
}

void tst_VehicleGeometryImageProvider::motorNumbers()
{
    // The number drawn is index + offset: index 0 with offset 1 reads like index 1 without one.
    const auto render = [this](int index, int offset) {
        _provider.actuators() = quad(false);
        _provider.actuators()[0].index = index;
        _provider.actuators()[0].labelIndexOffset = offset;
        return _render(QSize(300, 150));
    };
    const QImage one = render(0, 1);
    QVERIFY(!one.isNull());
    QCOMPARE(render(1, 0), one);
    QVERIFY(render(0, 0) != one);
    QVERIFY(render(5, 0) != one);
}

void tst_VehicleGeometryImageProvider::degenerate_data()
{
    QTest::addColumn<QList<ActuatorGeometry>>("actuators");
    QTest::newRow("none") << QList<ActuatorGeometry>();
    QTest::newRow("one motor") << QList<ActuatorGeometry> { motor(0, 1, 1, Spin::ClockWise, true) };
    QTest::newRow("in a line along x") << QList<ActuatorGeometry> { motor(0, 1, 0, Spin::ClockWise, true),
        motor(1, -1, 0, Spin::ClockWise, true) };
    QTest::newRow("in a line along y") << QList<ActuatorGeometry> { motor(0, 0, 1, Spin::ClockWise, true),
        motor(1, 0, -1, Spin::ClockWise, true) };
}

void tst_VehicleGeometryImageProvider::degenerate()
{
    QFETCH(QList<ActuatorGeometry>, actuators);
    _provider.actuators() = quad(true);
    (void)_render(QSize(300, 150));
    _provider.actuators() = actuators;
    const QImage image = _render(QSize(300, 150));
    QVERIFY(!image.isNull());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }
    // The last picture's motors are no longer there to be hit.
    QVERIFY(_provider.actuatorImagePositions().isEmpty());
    QCOMPARE(_provider.getHighlightedMotorIndexAtPos(QPointF(198.3, 26.7)), -1);
}

void tst_VehicleGeometryImageProvider::clicks_data()
{
    // Rear motors 0.5 m apart: 24.15 px between centres, discs of radius 21.7 px overlap.
    const QPointF rearLeft(150 - 12.075, 75 + 48.3);
    const QPointF rearRight(150 + 12.075, 75 + 48.3);
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<int>("motor");
    QTest::newRow("front right centre") << QPointF(150 + 48.3, 75 - 48.3) << 1;
    QTest::newRow("front right edge") << QPointF(150 + 48.3 + 21, 75 - 48.3) << 1;
    QTest::newRow("beside it") << QPointF(150 + 48.3 + 22.5, 75 - 48.3) << -1;
    QTest::newRow("rear left centre") << rearLeft << 2;
    QTest::newRow("rear right centre") << rearRight << 3;
    QTest::newRow("where both rear discs overlap") << (rearLeft + rearRight) / 2 << -1;
    QTest::newRow("front left, not highlighted") << QPointF(150 - 48.3, 75 - 48.3) << -1;
    QTest::newRow("body") << QPointF(150, 75) << -1;
}

void tst_VehicleGeometryImageProvider::clicks()
{
    QFETCH(QPointF, click);
    QFETCH(int, motor);
    _provider.actuators() = { ::motor(0, 1, -1), ::motor(1, 1, 1, Spin::ClockWise, true),
        ::motor(2, -1, -0.25f, Spin::ClockWise, true), ::motor(3, -1, 0.25f, Spin::ClockWise, true) };
    (void)_render(QSize(300, 150));
    QCOMPARE(_provider.actuatorImagePositions().count(), 3);
    QCOMPARE(_provider.getHighlightedMotorIndexAtPos(click), motor);
}

void tst_VehicleGeometryImageProvider::positionNotFinite_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    QTest::newRow("x NaN") << nan << -1.0f;
    QTest::newRow("y NaN") << -1.0f << nan;
    QTest::newRow("y infinite") << -1.0f << infinity;
    QTest::newRow("x minus infinity") << -infinity << -1.0f;
}

// A rotor position parameter the vehicle holds as NaN or infinity: that motor is left out, and the
// others are drawn, and hit, where they would be without it.
void tst_VehicleGeometryImageProvider::positionNotFinite()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QList<ActuatorGeometry> actuators = quad(true);
    actuators.removeAt(1);
    _provider.actuators() = actuators;
    (void)_render(QSize(300, 150));
    const QList<VehicleGeometryImageProvider::ImagePosition> expected = _provider.actuatorImagePositions();
    QCOMPARE(expected.count(), 3);

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    actuators.insert(1, motor(1, x, y, Spin::CounterClockWise, true));
    _provider.actuators() = actuators;
    const QImage image = _render(QSize(300, 150));
    QVERIFY(!image.isNull());
    const QList<VehicleGeometryImageProvider::ImagePosition>& drawn = _provider.actuatorImagePositions();
    QCOMPARE(drawn.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(drawn.at(i).index, expected.at(i).index);
        QCOMPARE(drawn.at(i).position, expected.at(i).position);
        QCOMPARE(_provider.getHighlightedMotorIndexAtPos(expected.at(i).position), expected.at(i).index);
    }
}

void tst_VehicleGeometryImageProvider::servedThroughEngines()
{
    // The engines draw the process's provider; one going away leaves it for the next.
    VehicleGeometryImageProvider::instance()->actuators() = quad(true);
    for (int round = 0; round < 2; ++round) {
        QQmlEngine engine;
        VehicleGeometryImageProvider::registerWith(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { source: 'image://actuators/geometryfalse'; cache: false;"
                          " sourceSize: Qt.size(300, 150) }",
            QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QTRY_COMPARE(item->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(item->property("implicitWidth").toReal(), 300.0);
        QCOMPARE(VehicleGeometryImageProvider::instance()->actuatorImagePositions().count(), 4);
    }
    QCOMPARE(VehicleGeometryImageProvider::instance()->numMotors(), 4);
}

QTEST_MAIN(tst_VehicleGeometryImageProvider)
#include "tst_VehicleGeometryImageProvider.moc"
