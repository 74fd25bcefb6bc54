#include "KVXMapBadgeAtlas.h"

#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGImageNode>
#include <QtQuick/QSGTexture>

namespace {

// Pages of 4 MiB: a plan of 5,000 markers fills about four, and a page drawn into again costs one
// such upload.
constexpr int pageSize = 1024;
// Beyond this a look gets a texture of its own, so a window's pages stay bounded.
constexpr int pageLimit = 16;
// Transparent pixels around each look, so filtering at its edges reads nothing of its neighbours.
constexpr int padding = 1;

quint64 sizeKey(const QSize& size)
{
    return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

QMutex atlasesMutex;
QHash<QQuickWindow*, KVXMapBadgeAtlas*> atlases;

} // namespace

bool KVXMapBadgeLook::operator==(const KVXMapBadgeLook& other) const
{
    return pixels == other.pixels && color == other.color && borderColor == other.borderColor
        && borderWidth16 == other.borderWidth16 && textColor == other.textColor && text == other.text
        && devicePixelRatio == other.devicePixelRatio && font == other.font;
}

size_t qHash(const KVXMapBadgeLook& look, size_t seed)
{
    return qHashMulti(seed, look.pixels.width(), look.pixels.height(), look.color, look.borderColor,
        look.borderWidth16, look.text, look.textColor, look.font.key());
}

// A badge's node: the image node drawing its look from a page (or, where no page has room, from a
// texture of its own). The atlas knows every such node, to give them a page's new texture.
class KVXMapBadgeAtlas::BadgeNode : public QSGNode
{
public:
    BadgeNode(KVXMapBadgeAtlas* atlas, QSGImageNode* image)
        : atlas(atlas)
        , image(image)
    {
        appendChildNode(image);
        atlas->_nodes.insert(this);
    }

    ~BadgeNode() override
    {
        if (atlas) {
            if (hasEntry) {
                atlas->_release(look);
            }
            atlas->_forget(this);
        }
    }

    KVXMapBadgeAtlas* atlas = nullptr;
    QSGImageNode* image = nullptr;
    KVXMapBadgeLook look;
    // The look holds a place in a page; otherwise the image node owns its texture.
    bool hasEntry = false;
    int page = -1;
};

KVXMapBadgeAtlas::KVXMapBadgeAtlas(QQuickWindow* window)
    : _window(window)
{
}

KVXMapBadgeAtlas::~KVXMapBadgeAtlas()
{
    // The renderer drops its nodes before the scene graph goes; any left draw nothing of ours.
    for (BadgeNode* node : std::as_const(_nodes)) {
        node->atlas = nullptr;
    }
    for (const Page& page : std::as_const(_pages)) {
        delete page.texture;
    }
}

KVXMapBadgeAtlas* KVXMapBadgeAtlas::of(QQuickWindow* window)
{
    QMutexLocker locker(&atlasesMutex);
    KVXMapBadgeAtlas*& atlas = atlases[window];
    if (!atlas) {
        atlas = new KVXMapBadgeAtlas(window);
        QObject::connect(
            window, &QQuickWindow::sceneGraphInvalidated, window, [window] { _drop(window); }, Qt::DirectConnection);
        QObject::connect(window, &QObject::destroyed, [window] { _drop(window); });
        // After every node has been updated and before the frame is drawn: one upload a page
        // however many looks were drawn into it.
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window,
            [window] {
                QMutexLocker locker(&atlasesMutex);
                if (KVXMapBadgeAtlas* const found = atlases.value(window)) {
                    found->_commit();
                }
            },
            Qt::DirectConnection);
    }
    return atlas;
}

void KVXMapBadgeAtlas::_drop(QQuickWindow* window)
{
    QMutexLocker locker(&atlasesMutex);
    delete atlases.take(window);
}

QSGNode* KVXMapBadgeAtlas::node(QSGNode* oldNode, const KVXMapBadgeLook& look, const QRectF& rect)
{
    auto* node = static_cast<BadgeNode*>(oldNode);
    if (!node) {
        QSGImageNode* const image = _window->createImageNode();
        image->setFiltering(QSGTexture::Linear);
        node = new BadgeNode(this, image);
    }
    if (!node->image->texture() || !(node->look == look)) {
        // Acquired before the old look goes, so that a look drawn again keeps its place.
        Entry* const entry = _acquire(look);
        if (node->hasEntry) {
            _release(node->look);
        }
        node->look = look;
        node->hasEntry = entry != nullptr;
        if (entry) {
            node->page = entry->slot.page;
            if (!_pages.at(node->page).texture) {
                // A node joins the tree with a texture: the page's first one is made at once.
                _commitPage(node->page);
            }
            // The page's texture may not show the look yet: it is made again before the frame.
            node->image->setOwnsTexture(false);
            node->image->setTexture(_pages.at(node->page).texture);
            node->image->setSourceRect(QRectF(entry->slot.rect));
        } else {
            node->page = -1;
            QImage own(look.pixels, QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            _paint(own, QPoint(0, 0), look);
            // The texture the node owned goes when the next is set.
            node->image->setTexture(_window->createTextureFromImage(own, QQuickWindow::TextureHasAlphaChannel));
            node->image->setOwnsTexture(true);
            node->image->setSourceRect(QRectF(QPointF(0, 0), QSizeF(look.pixels)));
        }
    }
    if (node->image->rect() != rect) {
        node->image->setRect(rect);
    }
    return node;
}

KVXMapBadgeAtlas::Entry* KVXMapBadgeAtlas::_acquire(const KVXMapBadgeLook& look)
{
    auto found = _entries.find(look);
    if (found == _entries.end()) {
        Slot slot;
        if (!_allocate(look.pixels, slot)) {
            _evictUnused();
            if (!_allocate(look.pixels, slot)) {
                return nullptr;
            }
        }
        Page& page = _pages[slot.page];
        _paint(page.image, slot.rect.topLeft(), look);
        page.stale = true;
        found = _entries.insert(look, Entry { slot, 0 });
    }
    found->users++;
    return &found.value();
}

void KVXMapBadgeAtlas::_release(const KVXMapBadgeLook& look)
{
    // An unused look keeps its place until a page runs out of room: a marker selected and left
    // again finds its look still drawn.
    const auto found = _entries.find(look);
    if (found != _entries.end() && found->users > 0) {
        found->users--;
    }
}

bool KVXMapBadgeAtlas::_allocate(const QSize& size, Slot& slot)
{
    if (size.width() + 2 * padding > pageSize || size.height() + 2 * padding > pageSize) {
        return false;
    }
    const auto reused = _free.find(sizeKey(size));
    if (reused != _free.end()) {
        slot = reused.value();
        _free.erase(reused);
        return true;
    }
    if (!_pages.isEmpty() && _allocateOnShelf(int(_pages.size()) - 1, size, slot)) {
        return true;
    }
    if (_pages.size() >= pageLimit) {
        return false;
    }
    Page page;
    page.image = QImage(pageSize, pageSize, QImage::Format_ARGB32_Premultiplied);
    page.image.fill(Qt::transparent);
    _pages.append(page);
    return _allocateOnShelf(int(_pages.size()) - 1, size, slot);
}

// Looks are laid out in rows; badges of a plan share one height, so a row wastes little.
bool KVXMapBadgeAtlas::_allocateOnShelf(int pageIndex, const QSize& size, Slot& slot)
{
    Page& page = _pages[pageIndex];
    const int width = size.width() + 2 * padding;
    const int height = size.height() + 2 * padding;
    if (page.shelfX + width > pageSize || height > page.shelfHeight) {
        // A new row under the last (a look taller than the row's also starts one).
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = height;
    }
    if (page.shelfY + height > pageSize) {
        return false;
    }
    slot.page = pageIndex;
    slot.rect = QRect(page.shelfX + padding, page.shelfY + padding, size.width(), size.height());
    page.shelfX += width;
    return true;
}

void KVXMapBadgeAtlas::_evictUnused()
{
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->users == 0) {
            _free.insert(sizeKey(it->slot.rect.size()), it->slot);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void KVXMapBadgeAtlas::_commit()
{
    for (int page = 0; page < _pages.size(); page++) {
        if (_pages.at(page).stale) {
            _commitPage(page);
        }
    }
}

void KVXMapBadgeAtlas::_commitPage(int pageIndex)
{
    Page& page = _pages[pageIndex];
    QSGTexture* const old = page.texture;
    page.texture = _window->createTextureFromImage(page.image, QQuickWindow::TextureHasAlphaChannel);
    page.stale = false;
    for (BadgeNode* node : std::as_const(_nodes)) {
        if (node->hasEntry && node->page == pageIndex) {
            node->image->setTexture(page.texture);
        }
    }
    delete old;
}

void KVXMapBadgeAtlas::_paint(QImage& image, const QPoint& topLeft, const KVXMapBadgeLook& look)
{
    const qreal ratio = look.devicePixelRatio;
    const QRect area(topLeft, look.pixels);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area.adjusted(-padding, -padding, padding, padding), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(area);
    painter.translate(topLeft);
    painter.scale(ratio, ratio);

    const QSizeF size(look.pixels.width() / ratio, look.pixels.height() / ratio);
    const QRectF bounds(QPointF(0, 0), size);
    const double radius = qMin(size.width(), size.height()) / 2;
    // As a Rectangle draws its border: inside the edge, over the fill.
    const double border = qBound(0.0, look.borderWidth16 / 16.0 / ratio, radius);
    if (border > 0) {
        painter.setPen(QPen(QColor::fromRgba(look.borderColor), border));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(QColor::fromRgba(look.color));
    const double inset = border / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);

    if (!look.text.isEmpty()) {
        // Point sizes turn into the pixels a Text item gives them on the screen.
        const QScreen* const screen = QGuiApplication::primaryScreen();
        QFont font = look.font;
        if (font.pointSizeF() > 0) {
            const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
            font.setPixelSize(qMax(1, qRound(font.pointSizeF() * dpi / 72.0)));
        }
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(look.textColor));
        painter.drawText(bounds, Qt::AlignCenter, look.text);
    }
}
