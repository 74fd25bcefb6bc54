/*
 * Draws a top view of the vehicle's motors and turns a click on that picture back into a motor
 * index. show() sets the actuators, requestPixmap scales and paints them, and while painting it
 * records where the highlighted motors lie; getHighlightedMotorIndexAtPos searches those records,
 * so its answers fit the last picture painted. The state sits in one instance for the whole
 * process, which registered engines reach through forwarders. Actuators other than motors count
 * for the scale but are not drawn.
 */
#include "VehicleGeometryImageProvider.h"

#include "KVXPalette.h"

#include <QtCore/QLineF>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <array>
#include <cmath>

namespace GeometryImage {

namespace {

const QColor frameColor(150, 150, 150, 255);
const QColor clockwiseColor(21, 158, 31, 200);
const QColor counterClockwiseColor(78, 195, 232, 200);
const QColor highlightColor(255, 68, 43, 200);

// Motors closer than this (metres, x-y) are one coaxial pair: the later one is drawn below.
constexpr double coaxialDistance = 0.03;

// What the engine owns: it only forwards, so deleting it leaves the process's provider alone.
class Forwarder : public QQuickImageProvider
{
public:
    Forwarder()
        : QQuickImageProvider(QQuickImageProvider::Pixmap)
    {
    }
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        return VehicleGeometryImageProvider::instance()->requestPixmap(id, size, requestedSize);
    }
};

QPen solidPen(const QColor& color, qreal width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

VehicleGeometryImageProvider::VehicleGeometryImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
    , _palette(std::make_unique<KVXPalette>())
{
    _palette->setColorGroupEnabled(true);
}

VehicleGeometryImageProvider::~VehicleGeometryImageProvider() = default;

VehicleGeometryImageProvider* VehicleGeometryImageProvider::instance()
{
    // Lives until the process ends; engines only get forwarders to it.
    static VehicleGeometryImageProvider* const provider = new VehicleGeometryImageProvider();
    return provider;
}

void VehicleGeometryImageProvider::registerWith(QQmlEngine& engine)
{
    // The engine owns the forwarder.
    engine.addImageProvider(QLatin1String(providerName), new Forwarder());
}

void VehicleGeometryImageProvider::show(const QObject* owner, const QList<ActuatorGeometry>& actuators)
{
    // Records of another owner's picture would match clicks to the wrong motors until the next
    // paint. The same owner keeps them, since they still fit the picture last painted.
    if (owner != _owner) {
        _actuatorImagePositions.clear();
    }
    _owner = owner;
    _actuators = actuators;
}

int VehicleGeometryImageProvider::numMotors() const
{
    // Includes motors without a finite position, which requestPixmap leaves out of the picture.
    return int(std::count_if(_actuators.cbegin(), _actuators.cend(),
        [](const ActuatorGeometry& actuator) { return actuator.type == ActuatorGeometry::Type::Motor; }));
}

int VehicleGeometryImageProvider::getHighlightedMotorIndexAtPos(const QPointF& position) const
{
    int found = -1;
    int hits = 0;
    for (const ImagePosition& drawn : _actuatorImagePositions) {
        if (drawn.type != ActuatorGeometry::Type::Motor) {
            continue;
        }
        if (QLineF(drawn.position, position).length() < drawn.radius) {
            found = drawn.index;
            ++hits;
        }
    }
    // Where two circles overlap the click is ambiguous: better nothing than the wrong motor.
    return hits == 1 ? found : -1;
}

QColor VehicleGeometryImageProvider::_textColor() const
{
    return _palette->text();
}

QPixmap VehicleGeometryImageProvider::requestPixmap(const QString&, QSize* size, const QSize& requestedSize)
{
    const int w = requestedSize.width();
    const int h = requestedSize.height();
    if (size) {
        *size = QSize(w, h);
    }
    // Cleared ahead of the early returns, so a picture that comes out empty leaves nothing to
    // click.
    _actuatorImagePositions.clear();
    if (w <= 0 || h <= 0) {
        return QPixmap();
    }
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);

    // A position parameter that is not a finite number places nothing: such an actuator is left
    // out of the picture, which would otherwise scale everything by it or draw at no point at all.
    QList<const ActuatorGeometry*> placed;
    for (const ActuatorGeometry& actuator : std::as_const(_actuators)) {
        if (std::isfinite(actuator.position.x) && std::isfinite(actuator.position.y)) {
            placed.append(&actuator);
        }
    }
    double minX = 1e10, maxX = -1e10, minY = 1e10, maxY = -1e10;
    for (const ActuatorGeometry* const entry : std::as_const(placed)) {
        const ActuatorGeometry& actuator = *entry;
        minX = std::min(minX, double(actuator.position.x));
        maxX = std::max(maxX, double(actuator.position.x));
        minY = std::min(minY, double(actuator.position.y));
        maxY = std::max(maxY, double(actuator.position.y));
    }
    // Both spans are divisors in the scale below. Actuators all in one line along x or y, such as
    // two motors with the same x, therefore give an empty transparent picture.
    if (placed.size() < 2 || maxX - minX < 1e-4 || maxY - minY < 1e-4) {
        return pixmap;
    }

    QList<const ActuatorGeometry*> upper;
    QList<const ActuatorGeometry*> lower;
    QList<const ActuatorGeometry*> motors;
    for (const ActuatorGeometry* const entry : std::as_const(placed)) {
        const ActuatorGeometry& actuator = *entry;
        if (actuator.type != ActuatorGeometry::Type::Motor) {
            continue;
        }
        // Tested against the earlier motors in list order: of two at the same x and y the first
        // goes to upper, the second to lower. Height is not looked at.
        const bool coaxial = std::any_of(motors.cbegin(), motors.cend(), [&actuator](const ActuatorGeometry* earlier) {
            return std::hypot(double(earlier->position.x - actuator.position.x),
                       double(earlier->position.y - actuator.position.y))
                < coaxialDistance;
        });
        (coaxial ? lower : upper).append(&actuator);
        motors.append(&actuator);
    }

    // Layout: a narrow picture keeps a margin for the axis legend.
    double availH = h - 10;
    double availW = w - 10;
    double left = 0;
    // At 400 by 300 the test 360 > 400 fails and no margin is taken; at 300 by 300 it holds and
    // both sides shrink from 290 to 275.
    if (h + 60 > w) {
        availH -= 15;
        availW -= 15;
        left = 15;
    }
    // s is the disc diameter in pixels. At 300 by 300 with 4 actuators it is 275 * 0.31 = 85.25;
    // more than 6 actuators get smaller discs.
    const double s = std::min(availH, availW) * (placed.size() > 6 ? 0.25 : 0.31);
    const double lowerOffset = lower.isEmpty() ? 0.0 : s * 0.4 * 1.1;
    // Pixels per metre, the smaller of both axes so the shape is not stretched. Half a disc on
    // each side and the shift of lowered discs are taken off first: with spans of 0.4 m and no
    // lower motor, (275 - 85.25) / 0.4 is about 474.
    const double scale = std::min((availH - lowerOffset - s) / (maxX - minX), (availW - s) / (maxY - minY));
    // Pixel of the vehicle's own (0, 0), chosen so that the middle of the spans falls in the
    // middle of the free area; the 5 is half of the 10 pixels held back above.
    const double originX = availW * 0.5 + left + 5 - (minY + maxY) * 0.5 * scale;
    const double originY = (availH - lowerOffset) * 0.5 + 5 + (minX + maxX) * 0.5 * scale;
    const QPointF origin(originX, originY);
    // Forward (x) is up, right (y) is right.
    const auto toImage = [&](const ActuatorGeometry& actuator) {
        return QPointF(originX + scale * actuator.position.y, originY - scale * actuator.position.x);
    };

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Painted from back to front: arms, body, forward marker, legend, then discs. Lower motors get
    // no arm of their own, as they share their partner's.
    painter.setPen(solidPen(frameColor, 6));
    for (const ActuatorGeometry* motor : std::as_const(upper)) {
        painter.drawLine(origin, toImage(*motor));
    }

    painter.setPen(solidPen(frameColor, 1));
    painter.setBrush(frameColor);
    const double body = s * 0.8;
    painter.drawRoundedRect(QRectF(originX - body / 2, originY - body / 2, body, body), 6, 6);

    painter.setPen(solidPen(highlightColor, 1));
    painter.setBrush(highlightColor);
    const QPointF forward[] = { QPointF(originX - 0.125 * s, originY + 0.25 * s), QPointF(originX, originY - 0.25 * s),
        QPointF(originX + 0.125 * s, originY + 0.25 * s) };
    painter.drawPolygon(forward, 3);

    _drawAxisIndicator(painter, QPointF(7.5, h - 7.5), 15, _textColor());

    for (const ActuatorGeometry* motor : std::as_const(lower)) {
        _drawActuator(painter, *motor, toImage(*motor), s, lowerOffset, true);
    }
    // Upper motors last, so they lie on top of their lower partners.
    for (const ActuatorGeometry* motor : std::as_const(upper)) {
        _drawActuator(painter, *motor, toImage(*motor), s, 0, false);
    }
    return pixmap;
}

void VehicleGeometryImageProvider::_drawActuator(
    QPainter& painter, const ActuatorGeometry& actuator, QPointF point, double s, double offset, bool lowered)
{
    const double r = s / 2;
    const bool clockwise = actuator.spinDirection == ActuatorGeometry::SpinDirection::ClockWise;
    const QColor fill = clockwise ? clockwiseColor : counterClockwiseColor;
    QColor arrow = fill;
    arrow.setAlpha(255);
    arrow = KVXPalette::globalTheme() == KVXPalette::Dark ? arrow.lighter(130) : arrow.darker(200);

    // The unshifted centre is kept, because the visible band of a lowered disc starts at the upper
    // disc's lower rim, r below it.
    const QPointF top = point;
    point.ry() += offset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(point, r, r);

    // A lowered disc shows only the band below its upper partner: its number and highlight go there.
    const QRectF box
        = lowered ? QRectF(point.x() - r, top.y() + r, s, offset) : QRectF(point.x() - r, point.y() - r, s, s);

    if (actuator.highlight) {
        // A lowered disc's band is 0.44 * s high, so a circle of diameter 0.4 * s just fits. The
        // same radius is recorded for clicks, so only the painted circle responds.
        const double radius = lowered ? 0.2 * s : r;
        painter.setPen(solidPen(highlightColor, 1));
        painter.setBrush(highlightColor);
        painter.drawEllipse(box.center(), radius, radius);
        _actuatorImagePositions.append({ actuator.type, actuator.index, box.center(), float(radius) });
    }

    QFont font = painter.font();
    // setPixelSize needs a value above zero, and s below 2.5 would be cut down to 0.
    font.setPixelSize(std::max(1, int(s * 0.4)));
    painter.setFont(font);
    painter.setPen(_textColor());
    painter.drawText(
        box, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(actuator.labelIndexOffset + actuator.index));

    painter.setPen(solidPen(arrow, 2.5));
    painter.setBrush(arrow);
    // drawArc counts counter-clockwise in sixteenths of a degree, so 800 is 50 degrees. The arc
    // starts at the arrowhead at 3 o'clock and trails behind it: upwards for clockwise, where the
    // head points down, and the reverse otherwise.
    const double d = clockwise ? -1.0 : 1.0;
    // Rotating by 25 degrees centres the 50 degree arc on base. A lowered disc uses 30 and 150
    // instead of 0 and 180, which moves both arrows down towards the visible band.
    for (const double base : lowered ? std::array<double, 2> { 30, 150 } : std::array<double, 2> { 0, 180 }) {
        painter.save();
        painter.translate(point);
        painter.rotate(clockwise ? base + 25 : base - 25);
        painter.drawArc(QRectF(-r, -r, s, s), 0, int(-d * 800));
        const QPointF head[] = { QPointF(r - 3, 3.75 * d), QPointF(r, -3.75 * d), QPointF(r + 3, 3.75 * d) };
        painter.drawPolygon(head, 3);
        painter.restore();
    }
}

void VehicleGeometryImageProvider::_drawAxisIndicator(
    QPainter& painter, QPointF origin, double size, const QColor& color)
{
    painter.setPen(solidPen(color, 1.5));
    painter.setBrush(color);
    QFont font = painter.font();
    font.setPixelSize(int(size));
    painter.setFont(font);

    const QPointF xTip = origin - QPointF(0, 2 * size);
    _drawArrow(painter, origin, xTip);
    painter.drawText(QRectF(xTip + QPointF(-2 * size, -2 * size), QSizeF(4 * size, 2 * size)),
        Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("x"));

    const QPointF yTip = origin + QPointF(2 * size, 0);
    _drawArrow(painter, origin, yTip);
    painter.drawText(QRectF(yTip + QPointF(0, -size), QSizeF(2 * size, 2 * size)), Qt::AlignLeft | Qt::TextSingleLine,
        QStringLiteral(" y"));
}

void VehicleGeometryImageProvider::_drawArrow(QPainter& painter, QPointF from, QPointF to)
{
    constexpr double headLength = 8;
    constexpr double headHalfWidth = 3;
    painter.save();
    // Moves the origin to the tip and turns the axes so that the shaft runs along positive y. An
    // arrow pointing up has the angle -90, which the added 90 brings to no rotation.
    painter.translate(to);
    painter.rotate(qRadiansToDegrees(std::atan2(to.y() - from.y(), to.x() - from.x())) + 90);
    painter.drawLine(QPointF(0, 4), QPointF(0, QLineF(from, to).length()));
    const QPointF head[] = { QPointF(-headHalfWidth, headLength), QPointF(0, 0), QPointF(headHalfWidth, headLength) };
    painter.drawPolygon(head, 3);
    painter.restore();
}

} // namespace GeometryImage
