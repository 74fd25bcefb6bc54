#pragma once

// QML's "MapBadge": the round (or, wider than high, pill-shaped) backing of a map marker's label,
// filled in a colour with a border inside its edge, as a Rectangle whose radius is half its height
// draws it. It is one textured quad from a texture that every badge of the same size and look in
// the window shares: a plan of thousands of markers is then one batch of quads, where thousands of
// antialiased rounded rectangles each cost a hundred vertices that the renderer uploads again when
// one marker moves.
//
// Threading: properties on the GUI thread; updatePaintNode() on the render thread while the GUI
// thread waits.

#include <QtGui/QColor>
#include <QtQuick/QQuickItem>

class KVXMapBadge : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)

public:
    explicit KVXMapBadge(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return _borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return _borderWidth; }
    void setBorderWidth(double width);

    // The badge as its texture draws it, at a device pixel ratio: for tests.
    static QImage image(
        const QSizeF& size, const QColor& color, const QColor& borderColor, double borderWidth, qreal devicePixelRatio);

signals:
    void colorChanged();
    void borderColorChanged();
    void borderWidthChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor _color = Qt::white;
    QColor _borderColor = Qt::black;
    double _borderWidth = 0;
    // The look the node's texture was made for, when the node owns it (render thread).
    QByteArray _ownTextureLook;
};
