#pragma once

// The image provider "actuators" through which the actuator page shows the vehicle's geometry
// (motor positions and directions). One per process, registered with the application's QML engine
// by the actuator setup component. Until the geometry drawing exists it answers a transparent
// picture of the requested size.
//
// Threading: called by the QML engine on its image loading threads; holds no state.

#include <QtQuick/QQuickImageProvider>

class VehicleGeometryImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char* providerName = "actuators";

    VehicleGeometryImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
