#pragma once

// Serves the images vehicles send (the optical-flow camera picture of MAVLink's image transfer) to
// QML under "image://KVXImages/<vehicle id>/<counter>". The counter only makes each URL new so that
// QML asks again; the vehicle id selects the image. Until a vehicle has sent one, a placeholder
// picture is served.
//
// Threading: GUI thread only. Images are stored there, and the QML items that show them load
// synchronously, so requests run there too; there is no lock.

#include <QtCore/QMap>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

class KVXImageProvider : public QQuickImageProvider
{
public:
    static constexpr int placeholderWidth = 320;
    static constexpr int placeholderHeight = 240;

    KVXImageProvider();
    ~KVXImageProvider() override;

    // The provider the application's QML engine serves, for the vehicles to store their images in;
    // null while none exists (tests, shutdown). The engine owns it.
    static KVXImageProvider* instance();

    // The requested size is ignored: images come at their own size.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Stores a vertically mirrored copy under the vehicle id's low 8 bits.
    void setImage(const QImage& image, int vehicleId);

private:
    QMap<quint8, QImage> _images;
    QImage _placeholder;
};
