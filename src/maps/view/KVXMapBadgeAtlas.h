#pragma once

// The drawn badges of one window: each look (size, colours, border and label) is painted once into
// a page that many badges share as their texture. Badges on one page have one material, so the
// renderer draws a plan of thousands of numbered markers as a few batches; a badge drawn as a
// backing with a Text item over it costs two batches a marker wherever markers overlap.
//
// Threading: the window's render thread (with the GUI thread waiting while nodes are updated);
// the window's atlas is made and dropped under a lock.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

class QQuickWindow;
class QSGNode;
class QSGTexture;

// A badge's look in device pixels; the border in sixteenths of a pixel.
struct KVXMapBadgeLook {
    QSize pixels;
    QRgb color = 0;
    QRgb borderColor = 0;
    int borderWidth16 = 0;
    QString text;
    QRgb textColor = 0;
    QFont font;
    qreal devicePixelRatio = 1;

    bool operator==(const KVXMapBadgeLook& other) const;
};

size_t qHash(const KVXMapBadgeLook& look, size_t seed = 0);

class KVXMapBadgeAtlas
{
public:
    // The window's atlas, made on first use; it goes with the window's scene graph.
    static KVXMapBadgeAtlas* of(QQuickWindow* window);

    // The node that draws the look in a rectangle of the item (a node of an earlier call, or none).
    QSGNode* node(QSGNode* oldNode, const KVXMapBadgeLook& look, const QRectF& rect);

    // For tests: how many pages hold badges.
    int pageCount() const { return int(_pages.size()); }

    ~KVXMapBadgeAtlas();

private:
    class BadgeNode;
    struct Slot {
        int page = -1;
        QRect rect;
    };
    struct Entry {
        Slot slot;
        int users = 0;
    };
    struct Page {
        QImage image;
        QSGTexture* texture = nullptr;
        // Drawn into since its texture was made.
        bool stale = false;
        int shelfX = 0;
        int shelfY = 0;
        int shelfHeight = 0;
    };

    explicit KVXMapBadgeAtlas(QQuickWindow* window);
    static void _drop(QQuickWindow* window);
    // Paints the look at a place of a page (or of a texture of its own).
    static void _paint(QImage& image, const QPoint& topLeft, const KVXMapBadgeLook& look);

    // The entry of a look, painted into a page if it is new; null where no page has room.
    Entry* _acquire(const KVXMapBadgeLook& look);
    void _release(const KVXMapBadgeLook& look);
    bool _allocate(const QSize& size, Slot& slot);
    bool _allocateOnShelf(int page, const QSize& size, Slot& slot);
    // Unused looks give their places back, for looks of the same size.
    void _evictUnused();
    // Stale pages get a texture with what was drawn into them, before the frame is rendered.
    void _commit();
    void _commitPage(int page);
    void _forget(BadgeNode* node) { _nodes.remove(node); }

    QQuickWindow* _window = nullptr;
    QHash<KVXMapBadgeLook, Entry> _entries;
    QList<Page> _pages;
    // Places given back, by size (width in the high half).
    QMultiHash<quint64, Slot> _free;
    QSet<BadgeNode*> _nodes;
};
