#include "KVXMapBadge.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGTexture>

#include <cmath>

namespace {

// A badge's look in device pixels; the border in sixteenths of a pixel.
struct BadgeKey {
    int width = 0;
    int height = 0;
    QRgb color = 0;
    QRgb borderColor = 0;
    int borderWidth = 0;

    bool operator==(const BadgeKey& other) const
    {
        return width == other.width && height == other.height && color == other.color
            && borderColor == other.borderColor && borderWidth == other.borderWidth;
    }
};

size_t qHash(const BadgeKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.color, key.borderColor, key.borderWidth);
}

// More looks than this (badges of ever new widths) get a texture of their own, so a window's
// textures stay bounded.
constexpr int sharedTextureLimit = 256;

// The textures shared by one window's badges. They belong to its scene graph and go with it: the
// renderer drops every node first, so none is still drawn with them.
class WindowTextures
{
public:
    // Called on the window's render thread.
    static QSGTexture* shared(QQuickWindow* window, const BadgeKey& key)
    {
        QMutexLocker locker(&_mutex);
        auto found = _windows.find(window);
        if (found == _windows.end()) {
            found = _windows.insert(window, {});
            QObject::connect(
                window, &QQuickWindow::sceneGraphInvalidated, window, [window] { _drop(window); },
                Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, [window] { _drop(window); });
        }
        QHash<BadgeKey, QSGTexture*>& textures = found.value();
        if (QSGTexture* const texture = textures.value(key)) {
            return texture;
        }
        if (textures.size() >= sharedTextureLimit) {
            return nullptr;
        }
        QSGTexture* const texture = make(window, key);
        textures.insert(key, texture);
        return texture;
    }

    static QSGTexture* make(QQuickWindow* window, const BadgeKey& key)
    {
        const QImage image = KVXMapBadge::image(QSizeF(key.width, key.height), QColor::fromRgba(key.color),
            QColor::fromRgba(key.borderColor), key.borderWidth / 16.0, 1);
        return window->createTextureFromImage(image,
            QQuickWindow::CreateTextureOptions(
                QQuickWindow::TextureHasAlphaChannel | QQuickWindow::TextureCanUseAtlas));
    }

private:
    static void _drop(QQuickWindow* window)
    {
        QMutexLocker locker(&_mutex);
        const auto found = _windows.find(window);
        if (found != _windows.end()) {
            qDeleteAll(found.value());
            _windows.erase(found);
        }
    }

    static inline QMutex _mutex;
    static inline QHash<QQuickWindow*, QHash<BadgeKey, QSGTexture*>> _windows;
};

} // namespace

KVXMapBadge::KVXMapBadge(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void KVXMapBadge::setColor(const QColor& color)
{
    if (color != _color) {
        _color = color;
        emit colorChanged();
        update();
    }
}

void KVXMapBadge::setBorderColor(const QColor& color)
{
    if (color != _borderColor) {
        _borderColor = color;
        emit borderColorChanged();
        update();
    }
}

void KVXMapBadge::setBorderWidth(double width)
{
    if (width != _borderWidth) {
        _borderWidth = width;
        emit borderWidthChanged();
        update();
    }
}

void KVXMapBadge::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QImage KVXMapBadge::image(
    const QSizeF& size, const QColor& color, const QColor& borderColor, double borderWidth, qreal devicePixelRatio)
{
    QImage image(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), size);
    const double radius = qMin(size.width(), size.height()) / 2;
    // As a Rectangle draws its border: inside the edge, over the fill.
    const double border = qBound(0.0, borderWidth, radius);
    if (border > 0) {
        painter.setPen(QPen(borderColor, border));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(color);
    const double inset = border / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    return image;
}

QSGNode* KVXMapBadge::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const qreal ratio = window()->effectiveDevicePixelRatio();
    BadgeKey key;
    key.width = qCeil(width() * ratio);
    key.height = qCeil(height() * ratio);
    if (key.width <= 0 || key.height <= 0) {
        _ownTextureLook.clear();
        delete oldNode;
        return nullptr;
    }
    key.color = _color.rgba();
    key.borderColor = _borderColor.rgba();
    key.borderWidth = int(std::lround(_borderWidth * ratio * 16));

    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setFiltering(QSGTexture::Linear);
        _ownTextureLook.clear();
    }
    QSGTexture* texture = WindowTextures::shared(window(), key);
    if (texture) {
        _ownTextureLook.clear();
    } else {
        const QByteArray look(reinterpret_cast<const char*>(&key), sizeof(key));
        texture = look == _ownTextureLook ? node->texture() : WindowTextures::make(window(), key);
        _ownTextureLook = look;
    }
    // A texture the node owned goes when the next is set; a shared one stays.
    if (node->texture() != texture) {
        node->setTexture(texture);
    }
    node->setOwnsTexture(_ownTextureLook.size() > 0);
    node->setRect(QRectF(0, 0, key.width / ratio, key.height / ratio));
    return node;
}
