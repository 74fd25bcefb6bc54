#pragma once

// The picture "image://actuators/geometry" of the actuator page: a top view of the vehicle with its
// motors as numbered discs at their configured positions, arrows for their direction of rotation,
// the arms, the body and the forward direction. During motor identification the motors still to be
// identified carry a highlight disc, and a click is answered with the highlighted motor under it.
//
// One provider draws the picture for the whole process; each vehicle's actuator configuration keeps
// its own actuators and hands them over (show) when its page shows the picture, and again on every
// change while it is the one shown. Another vehicle's changes never reach the picture, its motor
// count or its click targets. QML engines get a forwarder to it (registerWith), since an engine
// deletes the providers it is given.
//
// Threading: GUI thread only. The engine asks pixmap providers on the GUI thread.

#include "ActuatorGeometry.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtQuick/QQuickImageProvider>

#include <memory>

class KVXPalette;
class QPainter;
class QQmlEngine;

namespace GeometryImage {

class VehicleGeometryImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char* providerName = "actuators";

    // One highlighted actuator as the last picture drew it, in image pixels.
    struct ImagePosition {
        ActuatorGeometry::Type type = ActuatorGeometry::Type::Other;
        qint32 index = 0;
        QPointF position;
        float radius = 0.0f;
    };

    VehicleGeometryImageProvider();
    ~VehicleGeometryImageProvider() override;

    // The process's provider, made on first use.
    static VehicleGeometryImageProvider* instance();
    // Makes "image://actuators/…" of the engine draw the process's provider.
    static void registerWith(QQmlEngine& engine);

    // The id is not looked at: there is one picture.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    int numMotors() const;
    // The index of the one highlighted motor whose disc holds the point; -1 for none or several.
    int getHighlightedMotorIndexAtPos(const QPointF& position) const;

    // The picture now draws these actuators, for owner (the configuration they belong to; null for
    // none). The positions of the last picture are dropped: they were another one's.
    void show(const QObject* owner, const QList<ActuatorGeometry>& actuators);
    const QObject* owner() const { return _owner; }

    QList<ActuatorGeometry>& actuators() { return _actuators; }
    const QList<ActuatorGeometry>& actuators() const { return _actuators; }
    const QList<ImagePosition>& actuatorImagePositions() const { return _actuatorImagePositions; }

private:
    void _drawActuator(
        QPainter& painter, const ActuatorGeometry& actuator, QPointF point, double s, double offset, bool lowered);
    static void _drawAxisIndicator(QPainter& painter, QPointF origin, double size, const QColor& color);
    static void _drawArrow(QPainter& painter, QPointF from, QPointF to);
    QColor _textColor() const;

    QList<ActuatorGeometry> _actuators;
    QList<ImagePosition> _actuatorImagePositions;
    QPointer<const QObject> _owner;
    std::unique_ptr<KVXPalette> _palette;
};

} // namespace GeometryImage
