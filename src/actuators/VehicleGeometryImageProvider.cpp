#include "VehicleGeometryImageProvider.h"

#include <QtQml/QQmlEngine>

namespace GeometryImage {

namespace {
constexpr int defaultSide = 300;
}

VehicleGeometryImageProvider::VehicleGeometryImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

VehicleGeometryImageProvider* VehicleGeometryImageProvider::instance()
{
    static VehicleGeometryImageProvider provider;
    return &provider;
}

void VehicleGeometryImageProvider::registerWith(QQmlEngine& engine)
{
    // The engine deletes what it is given: a picture of its own.
    engine.addImageProvider(QLatin1String(providerName), new VehicleGeometryImageProvider());
}

QImage VehicleGeometryImageProvider::requestImage(const QString&, QSize* size, const QSize& requestedSize)
{
    const QSize imageSize(requestedSize.width() > 0 ? requestedSize.width() : defaultSide,
        requestedSize.height() > 0 ? requestedSize.height() : defaultSide);
    if (size) {
        *size = imageSize;
    }
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int VehicleGeometryImageProvider::numMotors() const
{
    int count = 0;
    for (const ActuatorGeometry& actuator : _actuators) {
        count += actuator.type == ActuatorGeometry::Type::Motor ? 1 : 0;
    }
    return count;
}

int VehicleGeometryImageProvider::getHighlightedMotorIndexAtPos(const QPointF&) const
{
    return -1;
}

} // namespace GeometryImage
