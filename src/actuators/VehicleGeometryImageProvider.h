#pragma once

// The image provider "actuators" through which the actuator page shows the vehicle's geometry
// (motor positions and directions). One per process holds the picture's actuators, which the
// vehicle's actuator configuration writes; QML engines are given one by registerWith. Until the
// geometry drawing exists it answers a transparent picture of the requested size and no click
// hits a motor.
//
// Threading: GUI thread only.

#include "ActuatorGeometry.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtQuick/QQuickImageProvider>

class QQmlEngine;

namespace GeometryImage {

class VehicleGeometryImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char* providerName = "actuators";

    VehicleGeometryImageProvider();

    // The process's provider, made on first use.
    static VehicleGeometryImageProvider* instance();
    static void registerWith(QQmlEngine& engine);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    int numMotors() const;
    int getHighlightedMotorIndexAtPos(const QPointF& position) const;

    QList<ActuatorGeometry>& actuators() { return _actuators; }
    const QList<ActuatorGeometry>& actuators() const { return _actuators; }

private:
    QList<ActuatorGeometry> _actuators;
};

} // namespace GeometryImage
