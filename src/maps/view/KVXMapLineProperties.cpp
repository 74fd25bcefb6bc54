/*
 * Stores a line's width and colour, and signals only real changes.
 */
#include "KVXMapLineProperties.h"

void KVXMapLineProperties::setWidth(double width)
{
    // One is added because qFuzzyCompare() is relative and unsuited to comparing with 0.
    if (qFuzzyCompare(width + 1, _width + 1)) {
        return;
    }
    _width = width;
    emit widthChanged();
}

void KVXMapLineProperties::setColor(const QColor& color)
{
    if (color == _color) {
        return;
    }
    _color = color;
    emit colorChanged();
}
