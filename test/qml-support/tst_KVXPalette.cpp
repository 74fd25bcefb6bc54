// The palette's colour table (built once, through the core plugin's hook), its per-colour lists, the
// theme and colour group switches with their notifications, shared colour writes, and the map
// palette. A real QML engine reads the colours and lists as views do.

#include "KVXCorePlugin.h"
#include "KVXMapPalette.h"
#include "KVXPalette.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Counts the hook's calls and restyles Dark/Enabled "window", as a customised plugin would.
class RestylingPlugin : public KVXCorePlugin
{
public:
    // The hook gets the colour's four values indexed by theme, then group, and may change them in
    // place. Recording the name first means a call is counted whether or not the colour is
    // restyled. One "window" entry is changed; its other three keep the built-in values, which the
    // tests rely on.
    void overridePaletteColor(const QString& colorName, KVXPalette::ThemedColors& colors) override
    {
        calls << colorName;
        if (colorName == QLatin1String("window")) {
            colors[KVXPalette::Dark][KVXPalette::Enabled] = QColor(QStringLiteral("#123456"));
        }
    }
    QStringList calls;
};

// HexArgb puts the alpha first, so opaque black reads "#ff000000". The lists hold the shorter
// "#rrggbb" form and are compared without this helper.
QString hex(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

class tst_KVXPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsOrderedLightEnabledFirst_data();
    void listsOrderedLightEnabledFirst();
    void themeAndGroupSwitch();
    void sameThemeEmitsNothingSameGroupStillEmits();
    void colourWriteIsShared();
    void preloaderEverywhere_data();
    void preloaderEverywhere();
    void unknownThemeGivesInvalidColours();
    void mapPalette();
    void qmlReadsColoursAndLists();

private:
    // Handed to KVXCorePlugin::setInstance in initTestCase; the pointer is kept to read the
    // recorded calls.
    RestylingPlugin* _plugin = nullptr;
};

void tst_KVXPalette::initTestCase()
{
    // Nothing has set a theme yet: the application settings do that once they exist.
    QCOMPARE(KVXPalette::globalTheme(), KVXPalette::Dark);

    // The plugin has to be in place before the first KVXPalette is constructed, because that
    // construction builds the table and calls the hook. A plugin set later would not be asked, as
    // the second palette below shows.
    _plugin = new RestylingPlugin();
    KVXCorePlugin::setInstance(_plugin);
    KVXPalette first;
    QCOMPARE(_plugin->calls.count(), 45);
    QCOMPARE(_plugin->calls, first.colors());
    QCOMPARE(first.colors().first(), QStringLiteral("preloader"));
    QCOMPARE(first.colors().at(2), QStringLiteral("windowShadeLight"));
    QCOMPARE(first.colors().last(), QStringLiteral("surveyPolygonTerrainCollision"));
    // The list is held in a variable so that begin() and end() come from the same list. A set
    // drops duplicates, so 45 entries in it prove that no colour name occurs twice.
    const QStringList names = first.colors();
    QCOMPARE(QSet<QString>(names.begin(), names.end()).count(), 45);

    // Still 45 calls, not 90: another palette reuses the table already built.
    KVXPalette second;
    QCOMPARE(_plugin->calls.count(), 45);
}

// The theme is static and outlives any palette, so a test that ends in Dark would change the next
// one's starting point. This runs before each test and each data row, but after initTestCase,
// which can therefore still see the initial Dark theme.
void tst_KVXPalette::init()
{
    KVXPalette::setGlobalTheme(KVXPalette::Light);
}

void tst_KVXPalette::listsOrderedLightEnabledFirst_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QStringList>("expected");
    // The order is Light enabled, Light disabled, Dark enabled, Dark disabled. For the text colour
    // that is #000000, #9d9d9d, #ffffff, #707070, the same four values themeAndGroupSwitch reads
    // one at a time.
    QTest::newRow("text") << QByteArray("textColors") << QStringList({ "#000000", "#9d9d9d", "#ffffff", "#707070" });
    QTest::newRow("buttonText") << QByteArray("buttonTextColors")
                                << QStringList({ "#000000", "#9d9d9d", "#ffffff", "#a6a6a6" });
    QTest::newRow("keyword colour") << QByteArray("surveyPolygonInteriorColors") << QStringList(4, "#008000");
    // Index 2 is Dark enabled, the entry RestylingPlugin overwrites, so #123456 must appear there
    // and nowhere else in the list.
    QTest::newRow("hook's colour third") << QByteArray("windowColors")
                                         << QStringList({ "#ffffff", "#ffffff", "#123456", "#222222" });
    QTest::newRow("last colour") << QByteArray("toolStripFGColorColors")
                                 << QStringList({ "#ffffff", "#707070", "#ffffff", "#707070" });
}

void tst_KVXPalette::listsOrderedLightEnabledFirst()
{
    QFETCH(QByteArray, property);
    QFETCH(QStringList, expected);
    KVXPalette palette;
    // Picks the group that is not the default, so a list that depended on the palette's own group
    // would come out different. The property is read by name through the meta-object, as QML does.
    palette.setColorGroupEnabled(false);
    // The same whatever the palette's group or the theme.
    QCOMPARE(palette.property(property.constData()).toStringList(), expected);
    KVXPalette::setGlobalTheme(KVXPalette::Dark);
    QCOMPARE(palette.property(property.constData()).toStringList(), expected);
}

void tst_KVXPalette::themeAndGroupSwitch()
{
    // Two palettes show the difference in scope: the group belongs to one object, the theme to all
    // of them. One setGlobalTheme call below moves both to Dark while each stays in its own group.
    KVXPalette enabled;
    KVXPalette disabled;
    disabled.setColorGroupEnabled(false);
    QCOMPARE(hex(enabled.text()), QStringLiteral("#ff000000"));
    QCOMPARE(hex(disabled.text()), QStringLiteral("#ff9d9d9d"));

    // The spies are created after the group switch above, so they count the theme change alone.
    QSignalSpy enabledSpy(&enabled, &KVXPalette::paletteChanged);
    QSignalSpy disabledSpy(&disabled, &KVXPalette::paletteChanged);
    KVXPalette::setGlobalTheme(KVXPalette::Dark);
    QCOMPARE(enabledSpy.count(), 1);
    QCOMPARE(disabledSpy.count(), 1);
    QCOMPARE(hex(enabled.text()), QStringLiteral("#ffffffff"));
    QCOMPARE(hex(disabled.text()), QStringLiteral("#ff707070"));
    // The hook's restyling reaches every enabled palette in the Dark theme.
    QCOMPARE(hex(enabled.window()), QStringLiteral("#ff123456"));
    QCOMPARE(hex(disabled.window()), QStringLiteral("#ff222222"));
}

void tst_KVXPalette::sameThemeEmitsNothingSameGroupStillEmits()
{
    KVXPalette palette;
    QSignalSpy spy(&palette, &KVXPalette::paletteChanged);
    // init() has already set Light, so this call changes nothing and must stay silent.
    KVXPalette::setGlobalTheme(KVXPalette::Light);
    QCOMPARE(spy.count(), 0);
    // A new palette is already in the enabled group. Unlike the theme, the group setter notifies
    // even when the value stays the same.
    palette.setColorGroupEnabled(true);
    QCOMPARE(spy.count(), 1);
}

void tst_KVXPalette::colourWriteIsShared()
{
    KVXPalette::setGlobalTheme(KVXPalette::Dark);
    KVXPalette writer;
    writer.setColorGroupEnabled(false);
    KVXPalette otherDisabled;
    otherDisabled.setColorGroupEnabled(false);
    KVXPalette enabled;
    const QColor enabledBefore = enabled.window();
    // Keeps the four original values; before[3], Dark disabled, is the one overwritten below and
    // restored at the end.
    const QStringList before = writer.windowColors();

    QSignalSpy enabledSpy(&enabled, &KVXPalette::paletteChanged);
    QSignalSpy otherSpy(&otherDisabled, &KVXPalette::paletteChanged);
    // A write goes to the current theme and the writer's own group, here Dark disabled. It lands
    // in the shared table, so the other disabled palette shows #abcdef too. The enabled palette is
    // notified as well, though its own colour stays as it was.
    writer.set_window(QColor(QStringLiteral("#abcdef")));
    QCOMPARE(enabledSpy.count(), 1);
    QCOMPARE(otherSpy.count(), 1);
    QCOMPARE(hex(otherDisabled.window()), QStringLiteral("#ffabcdef"));
    QCOMPARE(enabled.window(), enabledBefore);
    QCOMPARE(writer.windowColors(), QStringList({ before[0], before[1], before[2], "#abcdef" }));

    // Put back for the other tests; the same colour written again still notifies.
    writer.set_window(QColor(before[3]));
    writer.set_window(QColor(before[3]));
    // One notification from the first write plus two from the restoring writes makes 3.
    QCOMPARE(enabledSpy.count(), 3);
}

void tst_KVXPalette::preloaderEverywhere_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("light enabled") << int(KVXPalette::Light) << true;
    QTest::newRow("light disabled") << int(KVXPalette::Light) << false;
    QTest::newRow("dark enabled") << int(KVXPalette::Dark) << true;
    QTest::newRow("dark disabled") << int(KVXPalette::Dark) << false;
}

void tst_KVXPalette::preloaderEverywhere()
{
    QFETCH(int, theme);
    QFETCH(bool, enabled);
    KVXPalette::setGlobalTheme(KVXPalette::Theme(theme));
    KVXPalette palette;
    palette.setColorGroupEnabled(enabled);
    // One expected value serves all four rows: this colour must not vary with theme or group.
    QCOMPARE(hex(palette.preloader()), QStringLiteral("#fff01f01"));
}

void tst_KVXPalette::unknownThemeGivesInvalidColours()
{
    KVXPalette palette;
    // The property takes a plain number, so a value outside the Theme enumeration can get in.
    // Written on one object, it still changes the shared theme, which the static getter confirms.
    palette.setProperty("globalTheme", 5);
    QCOMPARE(int(KVXPalette::globalTheme()), 5);
    QVERIFY(!palette.text().isValid());
    // The lists do not depend on the current theme, so they keep their four entries while single
    // colours are invalid.
    QCOMPARE(palette.textColors().count(), 4);
    // The same object recovers as soon as a known theme is set; nothing has to be rebuilt.
    KVXPalette::setGlobalTheme(KVXPalette::Light);
    QVERIFY(palette.text().isValid());
}

void tst_KVXPalette::mapPalette()
{
    KVXMapPalette palette;
    // Without lightColors the text is black with a white outline, and switching swaps the two. The
    // outline's alpha stays c0, or 192 of 255, which is why hex() has to include it.
    QCOMPARE(hex(palette.text()), QStringLiteral("#ff000000"));
    QCOMPARE(hex(palette.textOutline()), QStringLiteral("#c0ffffff"));
    QSignalSpy spy(&palette, &KVXMapPalette::paletteChanged);
    palette.setLightColors(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(hex(palette.text()), QStringLiteral("#ffffffff"));
    QCOMPARE(hex(palette.textOutline()), QStringLiteral("#c0000000"));
    // Setting the same value again is silent here, in contrast to
    // KVXPalette::setColorGroupEnabled.
    palette.setLightColors(true);
    QCOMPARE(spy.count(), 1);
}

void tst_KVXPalette::qmlReadsColoursAndLists()
{
    // Both types must be registered before the component is compiled, or the import in its text
    // cannot be resolved.
    qmlRegisterType<KVXPalette>("Korvane.Palette", 1, 0, "KVXPalette");
    qmlRegisterType<KVXMapPalette>("Korvane.Palette", 1, 0, "KVXMapPalette");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "import Korvane.Palette\n"
                      "Item {\n"
                      "    KVXPalette { id: pal; colorGroupEnabled: false }\n"
                      "    KVXMapPalette { id: mapPal; lightColors: true }\n"
                      "    property color text: pal.text\n"
                      "    property var lists: pal.textColors\n"
                      "    property bool light: pal.globalTheme === KVXPalette.Light\n"
                      "    property color mapText: mapPal.text\n"
                      "}",
        QUrl());
    // create() returns null when the QML has errors, and otherwise an object the caller owns.
    // Being declared after the engine, the object is destroyed before it.
    std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    // init() left the theme Light and the QML turns the group off, so the expected text colour is
    // Light disabled. After the switch below it is Dark disabled, #707070.
    QCOMPARE(hex(item->property("text").value<QColor>()), QStringLiteral("#ff9d9d9d"));
    QCOMPARE(item->property("lists").toStringList().first(), QStringLiteral("#000000"));
    QVERIFY(item->property("light").toBool());
    QCOMPARE(hex(item->property("mapText").value<QColor>()), QStringLiteral("#ffffffff"));

    // A theme switch re-reads every binding.
    KVXPalette::setGlobalTheme(KVXPalette::Dark);
    QCOMPARE(hex(item->property("text").value<QColor>()), QStringLiteral("#ff707070"));
    QVERIFY(!item->property("light").toBool());
}

QTEST_MAIN(tst_KVXPalette)
#include "tst_KVXPalette.moc"
