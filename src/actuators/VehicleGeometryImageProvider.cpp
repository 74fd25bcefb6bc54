#include "VehicleGeometryImageProvider.h"

namespace {
constexpr int defaultSide = 300;
}

VehicleGeometryImageProvider::VehicleGeometryImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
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
