/*
 * Keeps the latest picture per vehicle in a map and answers QML's requests from it, falling back
 * to a placeholder drawn once at construction. The most recently constructed provider is reachable
 * through instance(), which is how setImage can be called without holding the engine.
 */
#include "KVXImageProvider.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

namespace {

KVXImageProvider* currentProvider = nullptr;

} // namespace

KVXImageProvider* KVXImageProvider::instance()
{
    return currentProvider;
}

KVXImageProvider::~KVXImageProvider()
{
    // A newer provider may have registered itself in the meantime; its pointer must survive the
    // end of the older one.
    if (currentProvider == this) {
        currentProvider = nullptr;
    }
}

KVXImageProvider::KVXImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Image)
    , _placeholder(placeholderWidth, placeholderHeight, QImage::Format_RGBA8888)
{
    _placeholder.fill(Qt::black);
    QPainter painter(&_placeholder);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(_placeholder.rect(), Qt::AlignCenter, QStringLiteral("Waiting..."));
    painter.end();

    // Id 0 shows the placeholder until setImage stores a picture under that key.
    _images.insert(0, _placeholder);
    currentProvider = this;
}

QImage KVXImageProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    if (id.isEmpty() || !id.contains(QLatin1Char('/'))) {
        return _placeholder;
    }
    const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return _placeholder;
    }
    bool vehicleOk = false;
    bool counterOk = false;
    // Masked just as in setImage, so both reach the same key: "257/4" selects vehicle 1.
    const quint8 vehicleId = quint8(parts.at(0).toUInt(&vehicleOk) & 0xff);
    // The counter has to be a number, but its value is not used.
    parts.at(1).toUInt(&counterOk);
    if (!vehicleOk || !counterOk) {
        return _placeholder;
    }
    const auto image = _images.constFind(vehicleId);
    if (image == _images.constEnd()) {
        return _placeholder;
    }
    if (size) {
        *size = image->size();
    }
    return *image;
}

void KVXImageProvider::setImage(const QImage& image, int vehicleId)
{
    _images.insert(quint8(vehicleId & 0xff), image.mirrored());
}
