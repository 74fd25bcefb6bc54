#pragma once

// Placeholder of the colour palette: only the types the core plugin's palette hook names. The QML
// support objects replace it with the palette itself (the colour table by theme and enabled state,
// the global theme and the QML type).

#include <QtGui/QColor>

#include <array>

class KVXPalette
{
public:
    enum Theme { Light = 0, Dark = 1 };
    enum ColorGroup { Disabled = 0, Enabled = 1 };

    // One colour of the table, indexed [theme][group].
    using ThemedColors = std::array<std::array<QColor, 2>, 2>;
};
