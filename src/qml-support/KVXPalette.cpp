/*
 * Serves colours by name from one hash that is filled on demand. The first palette constructed
 * copies the rows below into it and lets the installed hook alter each entry on the way. After
 * that, a lookup picks one of an entry's four cells by the global theme and the asking palette's
 * own group. Writers change the shared state first and emit afterwards, so a binding that reads
 * back during the signal gets the new colour.
 */
#include "KVXPalette.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QList>

namespace {

// Within each theme the disabled colour comes before the enabled one. All fields are plain
// strings, so swapped columns still compile. QColor parses the texts and takes colour names as
// well as "#rrggbb": "green" becomes #008000.
struct ColorRow {
    const char* name;
    const char* lightDisabled;
    const char* lightEnabled;
    const char* darkDisabled;
    const char* darkEnabled;
};

// Declaration order is the order of the core plugin's hook calls and of the colour name list.
constexpr ColorRow colorRows[] = {
    { "preloader", "#f01f01", "#f01f01", "#f01f01", "#f01f01" },
    { "window", "#ffffff", "#ffffff", "#222222", "#222222" },
    { "windowShadeLight", "#909090", "#828282", "#707070", "#626262" },
    { "windowShade", "#d9d9d9", "#d9d9d9", "#333333", "#333333" },
    { "windowShadeDark", "#bdbdbd", "#bdbdbd", "#282828", "#282828" },
    { "text", "#9d9d9d", "#000000", "#707070", "#ffffff" },
    { "warningText", "#cc0808", "#cc0808", "#f85761", "#f85761" },
    { "button", "#ffffff", "#ffffff", "#707070", "#626270" },
    { "buttonBorder", "#ffffff", "#d9d9d9", "#707070", "#adadb8" },
    { "buttonText", "#9d9d9d", "#000000", "#a6a6a6", "#ffffff" },
    { "buttonHighlight", "#e4e4e4", "#946120", "#3a3a3a", "#fff291" },
    { "buttonHighlightText", "#2c2c2c", "#ffffff", "#2c2c2c", "#000000" },
    { "primaryButton", "#585858", "#8cb3be", "#585858", "#8cb3be" },
    { "primaryButtonText", "#2c2c2c", "#000000", "#2c2c2c", "#000000" },
    { "textField", "#ffffff", "#ffffff", "#707070", "#ffffff" },
    { "textFieldText", "#808080", "#000000", "#000000", "#000000" },
    { "mapButton", "#585858", "#000000", "#585858", "#000000" },
    { "mapButtonHighlight", "#585858", "#be781c", "#585858", "#be781c" },
    { "mapIndicator", "#585858", "#be781c", "#585858", "#be781c" },
    { "mapIndicatorChild", "#585858", "#766043", "#585858", "#766043" },
    { "colorGreen", "#008f2d", "#008f2d", "#00e04b", "#00e04b" },
    { "colorYellow", "#a2a200", "#a2a200", "#ffff00", "#ffff00" },
    { "colorYellowGreen", "#799f26", "#799f26", "#9dbe2f", "#9dbe2f" },
    { "colorOrange", "#bf7539", "#bf7539", "#de8500", "#de8500" },
    { "colorRed", "#b52b2b", "#b52b2b", "#f32836", "#f32836" },
    { "colorGrey", "#808080", "#808080", "#bfbfbf", "#bfbfbf" },
    { "colorBlue", "#1a72ff", "#1a72ff", "#536dff", "#536dff" },
    { "alertBackground", "#eecc44", "#eecc44", "#eecc44", "#eecc44" },
    { "alertBorder", "#808080", "#808080", "#808080", "#808080" },
    { "alertText", "#000000", "#000000", "#000000", "#000000" },
    { "missionItemEditor", "#585858", "#dbfef8", "#585858", "#585d83" },
    { "toolStripHoverColor", "#585858", "#9d9d9d", "#585858", "#585d83" },
    { "statusFailedText", "#9d9d9d", "#000000", "#707070", "#ffffff" },
    { "statusPassedText", "#9d9d9d", "#000000", "#707070", "#ffffff" },
    { "statusPendingText", "#9d9d9d", "#000000", "#707070", "#ffffff" },
    { "toolbarBackground", "#ffffff", "#ffffff", "#222222", "#222222" },
    { "groupBorder", "#bbbbbb", "#bbbbbb", "#707070", "#707070" },
    { "brandingPurple", "#4a2c6d", "#4a2c6d", "#4a2c6d", "#4a2c6d" },
    { "brandingBlue", "#48d6ff", "#6045c5", "#48d6ff", "#6045c5" },
    { "toolStripFGColor", "#707070", "#ffffff", "#707070", "#ffffff" },
    { "mapWidgetBorderLight", "#ffffff", "#ffffff", "#ffffff", "#ffffff" },
    { "mapWidgetBorderDark", "#000000", "#000000", "#000000", "#000000" },
    { "mapMissionTrajectory", "#be781c", "#be781c", "#be781c", "#be781c" },
    { "surveyPolygonInterior", "green", "green", "green", "green" },
    { "surveyPolygonTerrainCollision", "red", "red", "red", "red" },
};

// The names are kept beside the hash because QHash has no defined order, while the name list has
// to follow the rows. The palette pointers are not owned.
struct PaletteState {
    KVXPalette::Theme theme = KVXPalette::Dark;
    QHash<QString, KVXPalette::ThemedColors> table;
    QStringList names;
    QList<KVXPalette*> livePalettes;
    KVXPalette::ColorOverride colorOverride;
};

// Constructed on the first call, so the theme and the hook can be set before any palette exists.
PaletteState& state()
{
    static PaletteState paletteState;
    return paletteState;
}

// The theme serves as an index into two-element arrays, so cMaxTheme (2) has to be turned away
// before it gets there.
bool validTheme(KVXPalette::Theme theme)
{
    return theme == KVXPalette::Light || theme == KVXPalette::Dark;
}

} // namespace

KVXPalette::KVXPalette(QObject* parent)
    : QObject(parent)
{
    // Nothing empties the table again, so it is built once per process. A second build would
    // double the name list and overwrite colours set since.
    if (state().table.isEmpty()) {
        _buildColorTable();
    }
    state().livePalettes.append(this);
}

KVXPalette::~KVXPalette()
{
    // The list holds raw pointers that _notifyAllPalettes emits through, so a palette has to leave
    // it on destruction.
    if (!state().livePalettes.removeOne(this)) {
        qWarning() << "Internal error";
    }
}

KVXPalette::Theme KVXPalette::globalTheme()
{
    return state().theme;
}

void KVXPalette::setGlobalTheme(Theme theme)
{
    // Setting the present theme again stops here, which spares every palette's bindings a
    // pointless re-evaluation.
    if (theme == state().theme) {
        return;
    }
    state().theme = theme;
    _notifyAllPalettes();
}

void KVXPalette::setColorOverride(ColorOverride override)
{
    // Only stored here; _buildColorTable is what calls it, so a hook set after the first palette
    // was constructed changes no colour.
    state().colorOverride = std::move(override);
}

void KVXPalette::setColorGroupEnabled(bool enabled)
{
    _colorGroupEnabled = enabled;
    emit paletteChanged();
}

QStringList KVXPalette::colors() const
{
    return state().names;
}

QColor KVXPalette::_color(const QString& name) const
{
    const Theme theme = state().theme;
    const auto entry = state().table.constFind(name);
    if (!validTheme(theme) || entry == state().table.constEnd()) {
        return QColor();
    }
    // With the rows unaltered and the theme Dark, "button" gives [1][1] = #626270 to an enabled
    // palette and [1][0] = #707070 to a disabled one.
    return (*entry)[theme][_colorGroupEnabled ? Enabled : Disabled];
}

void KVXPalette::_setColor(const QString& name, const QColor& color)
{
    const Theme theme = state().theme;
    if (validTheme(theme)) {
        // Changes one cell of the four. For an unknown name operator[] would add an entry that the
        // name list lacks; the generated setters pass names from the header's list.
        state().table[name][theme][_colorGroupEnabled ? Enabled : Disabled] = color;
    }
    _notifyAllPalettes();
}

QStringList KVXPalette::_colorList(const QString& name)
{
    const auto entry = state().table.constFind(name);
    if (entry == state().table.constEnd()) {
        return {};
    }
    const ThemedColors& colors = *entry;
    // QColor::name() leaves out the alpha channel. Unaltered, "button" gives #ffffff, #ffffff,
    // #626270, #707070.
    return {
        colors[Light][Enabled].name(),
        colors[Light][Disabled].name(),
        colors[Dark][Enabled].name(),
        colors[Dark][Disabled].name(),
    };
}

void KVXPalette::_buildColorTable()
{
    PaletteState& paletteState = state();
    for (const ColorRow& row : colorRows) {
        const QString name = QLatin1String(row.name);
        ThemedColors colors;
        colors[Light][Disabled] = QColor(QLatin1String(row.lightDisabled));
        colors[Light][Enabled] = QColor(QLatin1String(row.lightEnabled));
        colors[Dark][Disabled] = QColor(QLatin1String(row.darkDisabled));
        colors[Dark][Enabled] = QColor(QLatin1String(row.darkEnabled));
        // The hook gets the entry by reference before it is inserted, so its changes land in the
        // table. Calling an empty std::function would throw, hence the test.
        if (paletteState.colorOverride) {
            paletteState.colorOverride(name, colors);
        }
        paletteState.table.insert(name, colors);
        paletteState.names.append(name);
    }
}

// A binding listens to the palette object it reads from, so a change of shared data has to be
// signalled on each object.
void KVXPalette::_notifyAllPalettes()
{
    // A palette created or destroyed by a binding during the notification does not change who is told.
    const QList<KVXPalette*> palettes = state().livePalettes;
    for (KVXPalette* palette : palettes) {
        emit palette->paletteChanged();
    }
}
