#pragma once

// QML's "MapBadge": a map marker's round (or, wider than high, pill-shaped) label, filled in a
// colour with a border inside its edge, as a Rectangle whose radius is half its height draws it,
// and its text centred on it. It is one textured quad from a page of looks that the window's badges
// share (KVXMapBadgeAtlas): a plan of thousands of markers is then a few batches of quads, where a
// backing and a Text item a marker cost two batches each wherever markers overlap.
//
// An interactive badge takes the left button itself, as a MouseArea over it would (and keeps the
// press from the map under it): a marker is then one item, which a plan of thousands draws every
// frame, rather than two.
//
// Threading: properties on the GUI thread; updatePaintNode() on the render thread while the GUI
// thread waits.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQuick/QQuickItem>

class KVXMapBadge : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    // How wide the text is drawn, for sizing the badge around it.
    Q_PROPERTY(double textWidth READ textWidth NOTIFY textWidthChanged)
    // Takes presses of the left button: pressed, positionChanged while held, released, and clicked
    // when released over the badge.
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)

public:
    explicit KVXMapBadge(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return _borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return _borderWidth; }
    void setBorderWidth(double width);
    QString text() const { return _text; }
    void setText(const QString& text);
    QColor textColor() const { return _textColor; }
    void setTextColor(const QColor& color);
    QFont font() const { return _font; }
    void setFont(const QFont& font);
    double textWidth() const;
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);

signals:
    void colorChanged();
    void borderColorChanged();
    void borderWidthChanged();
    void textChanged();
    void textColorChanged();
    void fontChanged();
    void textWidthChanged();
    void interactiveChanged();
    // In the badge's own coordinates.
    void pressed(QPointF position);
    void positionChanged(QPointF position);
    void released(QPointF position);
    void clicked();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    QColor _color = Qt::white;
    QColor _borderColor = Qt::black;
    double _borderWidth = 0;
    QString _text;
    QColor _textColor = Qt::white;
    QFont _font;
    bool _interactive = false;
    bool _pressed = false;
};
