/*
 * Turns a badge's properties into a drawn look and left-button events into signals. A setter that
 * changes something visible calls update(), and updatePaintNode() later gathers all of it into one
 * KVXMapBadgeLook, for which the window's atlas supplies the node. Mouse handling hangs on
 * _pressed: a press sets it, moves and the release count only while it is set, and a release or a
 * lost grab clears it.
 */
#include "KVXMapBadge.h"

#include "KVXMapBadgeAtlas.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <cmath>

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

void KVXMapBadge::setText(const QString& text)
{
    if (text != _text) {
        _text = text;
        emit textChanged();
        // The width depends on both text and font, so setFont() emits this too.
        emit textWidthChanged();
        update();
    }
}

void KVXMapBadge::setTextColor(const QColor& color)
{
    if (color != _textColor) {
        _textColor = color;
        emit textColorChanged();
        update();
    }
}

void KVXMapBadge::setFont(const QFont& font)
{
    if (font != _font) {
        _font = font;
        emit fontChanged();
        emit textWidthChanged();
        update();
    }
}

double KVXMapBadge::textWidth() const
{
    return _text.isEmpty() ? 0 : QFontMetricsF(_font).horizontalAdvance(_text);
}

void KVXMapBadge::setInteractive(bool interactive)
{
    if (interactive == _interactive) {
        return;
    }
    _interactive = interactive;
    setAcceptedMouseButtons(interactive ? Qt::LeftButton : Qt::NoButton);
    // Ends a press in progress: ungrabMouse() leads to mouseUngrabEvent(), which clears _pressed
    // and the kept grab.
    if (!interactive && _pressed) {
        ungrabMouse();
    }
    emit interactiveChanged();
}

void KVXMapBadge::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _pressed = true;
    // A drag of the marker is not taken over by the map or a flickable under it.
    setKeepMouseGrab(true);
    event->accept();
    emit pressed(event->position());
}

void KVXMapBadge::mouseMoveEvent(QMouseEvent* event)
{
    if (_pressed) {
        emit positionChanged(event->position());
    }
}

void KVXMapBadge::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_pressed || event->button() != Qt::LeftButton) {
        return;
    }
    // State is cleared before the signals, so a handler that changes the badge finds no press in
    // progress.
    _pressed = false;
    setKeepMouseGrab(false);
    const QPointF position = event->position();
    emit released(position);
    if (contains(position)) {
        emit clicked();
    }
}

// A press that ends by losing the grab emits neither released nor clicked.
void KVXMapBadge::mouseUngrabEvent()
{
    _pressed = false;
    setKeepMouseGrab(false);
}

void KVXMapBadge::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving a badge leaves its look as it is, so only a new size needs a new node update.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* KVXMapBadge::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    KVXMapBadgeLook look;
    look.devicePixelRatio = window()->effectiveDevicePixelRatio();
    look.pixels = QSize(qCeil(width() * look.devicePixelRatio), qCeil(height() * look.devicePixelRatio));
    // With no width or height there is nothing to paint. Deleting the node also releases its look
    // in the atlas, through the node's destructor.
    if (look.pixels.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    look.color = _color.rgba();
    look.borderColor = _borderColor.rgba();
    // Whole sixteenths of a device pixel make looks compare and hash exactly: a border of 1.5 at
    // ratio 2 becomes 1.5 * 2 * 16 = 48.
    look.borderWidth16 = int(std::lround(_borderWidth * look.devicePixelRatio * 16));
    look.text = _text;
    // Without text, colour and font stay at their defaults, so blank badges that differ only in
    // these share one look.
    if (!_text.isEmpty()) {
        look.textColor = _textColor.rgba();
        look.font = _font;
    }
    // Taken from the rounded-up pixels, not from the item's size, so each texture pixel covers one
    // device pixel: a width of 25.3 at ratio 1.5 gives 38 pixels, drawn 25.33 wide.
    const QRectF rect(0, 0, look.pixels.width() / look.devicePixelRatio, look.pixels.height() / look.devicePixelRatio);
    return KVXMapBadgeAtlas::of(window())->node(oldNode, look, rect);
}
