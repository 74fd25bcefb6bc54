/*
 * Picks the map text and outline colours from two fixed two-entry tables, using the bool flag as
 * index (false is 0, true is 1); setting the flag to its present value emits nothing.
 */
#include "KVXMapPalette.h"

namespace {

// Indexed by lightColors.
const QColor textColors[2] = { QColor(0, 0, 0), QColor(255, 255, 255) };
const QColor textOutlineColors[2] = { QColor(255, 255, 255, 192), QColor(0, 0, 0, 192) };

} // namespace

KVXMapPalette::KVXMapPalette(QObject* parent)
    : QObject(parent)
{
}

void KVXMapPalette::setLightColors(bool lightColors)
{
    if (lightColors != _lightColors) {
        _lightColors = lightColors;
        emit paletteChanged();
    }
}

QColor KVXMapPalette::text() const
{
    return textColors[_lightColors];
}

QColor KVXMapPalette::textOutline() const
{
    return textOutlineColors[_lightColors];
}
