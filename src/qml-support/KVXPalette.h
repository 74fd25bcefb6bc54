/*
 * Gives QML one property per colour, generated from a single macro list that is expanded twice:
 * once into property declarations and once into the accessors behind them. The accessors hold no
 * colours; they turn their own name into a string and pass it to _color, _setColor or _colorList,
 * which work on the shared table. One signal serves all the notifying properties, so any change
 * makes the bindings on that palette read again. A colour hook has to be installed before the
 * first palette is constructed, because that is when the table is filled.
 */
#pragma once

// The colour table of the user interface, by theme and colour group. The table and the theme are
// process-wide; a palette object only chooses its colour group, so QML controls can create one each
// cheaply. A theme change or a colour write makes every live palette announce the change.
//
// Every writable colour also has a list "<name>Colors" of its four colours as "#rrggbb" texts, in
// the order [Light][Enabled], [Light][Disabled], [Dark][Enabled], [Dark][Disabled] (not the order of
// ThemedColors), the same for every palette and theme.
//
// Threading: GUI thread only (the table and the lists have no lock).

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <array>
#include <functional>

// The colour names in table order; "preloader" is read-only and therefore listed apart.
#define KVX_PALETTE_WRITABLE_COLORS(X)                                                                                 \
    X(window)                                                                                                          \
    X(windowShadeLight)                                                                                                \
    X(windowShade)                                                                                                     \
    X(windowShadeDark)                                                                                                 \
    X(text)                                                                                                            \
    X(warningText)                                                                                                     \
    X(button)                                                                                                          \
    X(buttonBorder)                                                                                                    \
    X(buttonText)                                                                                                      \
    X(buttonHighlight)                                                                                                 \
    X(buttonHighlightText)                                                                                             \
    X(primaryButton)                                                                                                   \
    X(primaryButtonText)                                                                                               \
    X(textField)                                                                                                       \
    X(textFieldText)                                                                                                   \
    X(mapButton)                                                                                                       \
    X(mapButtonHighlight)                                                                                              \
    X(mapIndicator)                                                                                                    \
    X(mapIndicatorChild)                                                                                               \
    X(colorGreen)                                                                                                      \
    X(colorYellow)                                                                                                     \
    X(colorYellowGreen)                                                                                                \
    X(colorOrange)                                                                                                     \
    X(colorRed)                                                                                                        \
    X(colorGrey)                                                                                                       \
    X(colorBlue)                                                                                                       \
    X(alertBackground)                                                                                                 \
    X(alertBorder)                                                                                                     \
    X(alertText)                                                                                                       \
    X(missionItemEditor)                                                                                               \
    X(toolStripHoverColor)                                                                                             \
    X(statusFailedText)                                                                                                \
    X(statusPassedText)                                                                                                \
    X(statusPendingText)                                                                                               \
    X(toolbarBackground)                                                                                               \
    X(groupBorder)                                                                                                     \
    X(brandingPurple)                                                                                                  \
    X(brandingBlue)                                                                                                    \
    X(toolStripFGColor)                                                                                                \
    X(mapWidgetBorderLight)                                                                                            \
    X(mapWidgetBorderDark)                                                                                             \
    X(mapMissionTrajectory)                                                                                            \
    X(surveyPolygonInterior)                                                                                           \
    X(surveyPolygonTerrainCollision)

// A new colour needs an entry in the macro list and a row of the same name in the table, and the
// compiler does not check that they match. A listed name without a row reads as an invalid colour
// and an empty list. A row without a listed name is offered to the hook and appears in colors(),
// but gets no property.
class KVXPalette : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Theme globalTheme READ globalTheme WRITE setGlobalThemeProperty NOTIFY paletteChanged)
    Q_PROPERTY(bool colorGroupEnabled READ colorGroupEnabled WRITE setColorGroupEnabled NOTIFY paletteChanged)
    Q_PROPERTY(QStringList colors READ colors CONSTANT)
    Q_PROPERTY(QColor preloader READ preloader NOTIFY paletteChanged)

#define KVX_PALETTE_PROPERTY(name)                                                                                     \
    Q_PROPERTY(QColor name READ name WRITE set_##name NOTIFY paletteChanged)                                           \
    Q_PROPERTY(QStringList name##Colors READ name##Colors NOTIFY paletteChanged)
    KVX_PALETTE_WRITABLE_COLORS(KVX_PALETTE_PROPERTY)
#undef KVX_PALETTE_PROPERTY

public:
    // Light and Dark are array indices into ThemedColors, so their values must stay 0 and 1.
    // cMaxTheme has no colours: while it is the global theme, colour reads give an invalid QColor
    // and colour writes store nothing.
    enum Theme { Light = 0, Dark = 1, cMaxTheme = 2 };
    Q_ENUM(Theme)
    enum ColorGroup { Disabled = 0, Enabled = 1 };

    // One colour of the table, indexed [theme][group].
    using ThemedColors = std::array<std::array<QColor, 2>, 2>;
    // The core plugin's hook, offered every entry once while the table is built.
    using ColorOverride = std::function<void(const QString& colorName, ThemedColors& colors)>;

    // Registers the object for change signals; the first one also builds the table, which then
    // outlives all palettes.
    explicit KVXPalette(QObject* parent = nullptr);
    // Takes the object off the list of palettes to be signalled.
    ~KVXPalette() override;

    // Dark until something sets it, and readable before any palette exists.
    static Theme globalTheme();
    // Changes the theme for the whole process and signals every live palette, unless the theme is
    // already the current one.
    static void setGlobalTheme(Theme theme);
    // Replaces any hook set earlier. The hook may change any of an entry's four cells, or leave
    // them as they are; once the table is built, a new hook is stored but not called.
    static void setColorOverride(ColorOverride override);

    bool colorGroupEnabled() const
    {
        return _colorGroupEnabled;
    }
    // Decides which cell this palette reads and also which one its colour setters write. Only this
    // palette signals, and it does so even if the value stays the same.
    void setColorGroupEnabled(bool enabled);
    // In table order, with "preloader" first. The list is complete once the first palette is
    // constructed, which is why the property can be CONSTANT.
    QStringList colors() const;
    // The table row has the same colour in all four cells, so theme and group make no difference
    // here unless the hook changed some of them.
    QColor preloader() const
    {
        return _color(QStringLiteral("preloader"));
    }

// For the entry text this makes text(), set_text() and textColors(). The stringized name is the
// lookup key, so it must equal the row's name letter for letter. A setter touches only the cell of
// the current theme and this palette's group: with Dark and an enabled palette, set_text() writes
// [1][1], which changes the third item of textColors() and leaves the other three alone.
#define KVX_PALETTE_ACCESSORS(name)                                                                                    \
    QColor name() const                                                                                                \
    {                                                                                                                  \
        return _color(QStringLiteral(#name));                                                                          \
    }                                                                                                                  \
    void set_##name(const QColor& color)                                                                               \
    {                                                                                                                  \
        _setColor(QStringLiteral(#name), color);                                                                       \
    }                                                                                                                  \
    QStringList name##Colors() const                                                                                   \
    {                                                                                                                  \
        return _colorList(QStringLiteral(#name));                                                                      \
    }
    // Each listed name becomes part of three public member functions, so it must be a valid
    // identifier and must not clash with another member.
    KVX_PALETTE_WRITABLE_COLORS(KVX_PALETTE_ACCESSORS)
#undef KVX_PALETTE_ACCESSORS

signals:
    // Carries no hint of what changed: theme, group and colour writes all use it. It is emitted
    // after the change is stored, so a handler can read the new values at once.
    void paletteChanged();

private:
    // Write side of the globalTheme property. It can be private because the code moc generates for
    // the property is a member of this class. Assigning the property on one palette changes the
    // theme for all of them.
    void setGlobalThemeProperty(Theme theme)
    {
        setGlobalTheme(theme);
    }
    // Gives an invalid QColor for an unknown name or a theme other than Light and Dark, so callers
    // need no check of their own before the lookup.
    QColor _color(const QString& name) const;
    // Although called on one palette, this changes the shared table, so other palettes of the same
    // group show the new colour too. It signals all palettes even if the colour is the same as
    // before.
    void _setColor(const QString& name, const QColor& color);
    // Static because the result covers both themes and both groups and so needs no palette's flag.
    // An unknown name gives an empty list.
    static QStringList _colorList(const QString& name);
    // Must run only while the table is empty, since it appends to the name list without clearing
    // it; the constructor checks this.
    static void _buildColorTable();
    // For changes to shared state; a change of one palette's group emits on that palette alone.
    static void _notifyAllPalettes();

    // The only state a palette has of its own. It starts as true, so a new palette reads the
    // Enabled colours.
    bool _colorGroupEnabled = true;
};
