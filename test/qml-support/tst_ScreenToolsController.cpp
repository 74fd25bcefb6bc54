// The screen-tools controller and the ScreenTools singleton built on it, in the application's own QML
// set-up: font family by language, fake-mobile sizes, font sizes from the setting, touch sizes from
// the pixel density, and the platform flags of this build.

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXApplication.h"
#include "KVXCorePlugin.h"
#include "KVXOptions.h"
#include "KVXTestApp.h"
#include "ScreenToolsController.h"
#include "SettingsManager.h"

#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// The density is an ordinary member read at each call, so _start() can set it after constructing
// the plugin.
class DensityOptions : public KVXOptions
{
public:
    float devicePixelDensity() const override { return density; }
    float density = 0.0f;
};

// A core plugin whose options give the screen a chosen pixel density.
class DensityPlugin : public KVXCorePlugin
{
public:
    // Returns the address of a member: the options live exactly as long as the plugin, and callers
    // must not delete them.
    KVXOptions* options() override { return &densityOptions; }
    DensityOptions densityOptions;
};

} // namespace

class tst_ScreenToolsController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void normalFontFamily_data();
    void normalFontFamily();
    void fakeMobile_data();
    void fakeMobile();
    void fontSizesFromSetting();
    void minTouchPixels_data();
    void minTouchPixels();
    void platformFlags();

private:
    void _start(const QStringList& arguments = {}, float density = 0.0f);
    std::unique_ptr<QObject> _screenTools();

    // Declared in the order they depend on each other. The application uses the argument count and
    // array for its whole life, and the engine needs the application, so destruction has to run
    // the other way round.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
};

// Redirects the runtime directory, credential store and standard paths before any application
// exists, so the tests do not touch the user's own data.
void tst_ScreenToolsController::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

// Builds a complete application for one test. Arguments and density can differ per row, which is
// why this is called from the tests and not from init().
void tst_ScreenToolsController::_start(const QStringList& arguments, float density)
{
    failOnUnexpectedWarnings();
    _args = std::make_unique<TestArguments>(arguments);
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    // Installed before setUp() and before the engine exists, so the chosen density is in place
    // when the QML side first asks for it.
    auto* plugin = new DensityPlugin();
    plugin->densityOptions.density = density;
    KVXCorePlugin::setInstance(plugin);
    _app->setUp();
    _engine = std::make_unique<QQmlEngine>();
    // Without this path the engine would not find Korvane.ScreenTools among the application's
    // resources.
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
}

// The engine goes before the application it runs in, and the arguments go last.
void tst_ScreenToolsController::cleanup()
{
    _engine.reset();
    _app.reset();
    _args.reset();
}

// A QML object reading the singleton's values.
std::unique_ptr<QObject> tst_ScreenToolsController::_screenTools()
{
    QQmlComponent component(_engine.get());
    component.setData("import QtQml\nimport Korvane.ScreenTools\n"
                      "QtObject { property var tools: ScreenTools }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // The holder is handed over only if the singleton really resolved; otherwise it is deleted
    // here and null is returned. A caller that has checked the holder can therefore use "tools"
    // without a further null check.
    return std::unique_ptr<QObject>(object->property("tools").value<QObject*>() ? object.release() : nullptr);
}

void tst_ScreenToolsController::normalFontFamily_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("family");
    QTest::newRow("korean") << int(QLocale::Korean) << "NanumGothic";
    QTest::newRow("system") << 0 << "Open Sans";
    QTest::newRow("german") << int(QLocale::German) << "Open Sans";
}

void tst_ScreenToolsController::normalFontFamily()
{
    QFETCH(int, language);
    QFETCH(QString, family);
    _start();
    // The setting exists only once _start() has set up the application, and it is written before
    // the controller is made. Language 0 stands for the system's language in these rows.
    SettingsManager::instance()->appSettings()->qLocaleLanguage()->setRawValue(language);
    ScreenToolsController controller;
    QCOMPARE(controller.normalFontFamily(), family);
    QVERIFY(controller.defaultFontDescent(12) > 0);
    // Puts the system language back so that the Korean or German choice does not carry over into
    // later tests.
    SettingsManager::instance()->appSettings()->qLocaleLanguage()->setRawValue(0);
}

void tst_ScreenToolsController::fakeMobile_data()
{
    QTest::addColumn<bool>("fake");
    QTest::newRow("desktop") << false;
    QTest::newRow("fake mobile") << true;
}

void tst_ScreenToolsController::fakeMobile()
{
    QFETCH(bool, fake);
    // The mode is requested through the command line, as a user would, so the parsing of the
    // option is covered as well.
    _start(fake ? QStringList({ "--fake-mobile" }) : QStringList());
    ScreenToolsController controller;
    QCOMPARE(controller.isMobile(), fake);
    QCOMPARE(controller.fakeMobile(), fake);
    const std::unique_ptr<QObject> holder = _screenTools();
    QVERIFY(holder);
    QObject* tools = holder->property("tools").value<QObject*>();
    QCOMPARE(tools->property("isMobile").toBool(), fake);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Fake mobile reports a fixed 731 by 411 screen; otherwise the real primary screen's size must
    // come through.
    QCOMPARE(tools->property("screenWidth").toInt(), fake ? 731 : screen.width());
    QCOMPARE(tools->property("screenHeight").toInt(), fake ? 411 : screen.height());
    const double height = tools->property("defaultFontPixelHeight").toDouble();
    // Buttons are taller on mobile. For a font height of 20 pixels the result is 40 with fake
    // mobile and 32 on a desktop.
    QCOMPARE(tools->property("implicitButtonHeight").toDouble(), std::round(height * (fake ? 2.0 : 1.6)));
    // The flag is static and outlives the application object, so it is cleared before another test
    // starts one.
    KVXAppServices::setFakeMobile(false);
}

void tst_ScreenToolsController::fontSizesFromSetting()
{
    _start();
    SettingsManager::instance()->appSettings()->appFontPointSize()->setRawValue(12);
    const std::unique_ptr<QObject> holder = _screenTools();
    QVERIFY(holder);
    QObject* tools = holder->property("tools").value<QObject*>();
    QCOMPARE(tools->property("defaultFontPointSize").toDouble(), 12.0);
    // The other sizes are fixed ratios of the default: 12 times 0.75, 1.25 and 1.5 gives 9, 15 and
    // 18.
    QCOMPARE(tools->property("smallFontPointSize").toDouble(), 9.0);
    QCOMPARE(tools->property("mediumFontPointSize").toDouble(), 15.0);
    QCOMPARE(tools->property("largeFontPointSize").toDouble(), 18.0);
    // Even pixel sizes, from the font actually measured.
    QCOMPARE(int(tools->property("defaultFontPixelHeight").toDouble()) % 2, 0);

    // Changed while the singleton is alive: its sizes must follow without being created again, and
    // 16 times 1.5 is 24.
    SettingsManager::instance()->appSettings()->appFontPointSize()->setRawValue(16);
    QCOMPARE(tools->property("largeFontPointSize").toDouble(), 24.0);
}

void tst_ScreenToolsController::minTouchPixels_data()
{
    QTest::addColumn<float>("density");
    QTest::addColumn<bool>("fromFont");
    // 40 pixels stay below 0.15 of any desktop screen's height; 400 exceed it on screens up to 2666.
    QTest::newRow("8 px/mm") << 8.0f << false;
    QTest::newRow("80 px/mm") << 80.0f << true;
}

void tst_ScreenToolsController::minTouchPixels()
{
    QFETCH(float, density);
    QFETCH(bool, fromFont);
    _start({}, density);
    const std::unique_ptr<QObject> holder = _screenTools();
    QVERIFY(holder);
    QObject* tools = holder->property("tools").value<QObject*>();
    const double screenHeight = tools->property("screenHeight").toDouble();
    // The wanted touch size is 5 mm, so 8 pixels per mm gives 40 pixels and 80 gives 400.
    const double touch = std::round(5 * density);
    // Checks the row's own assumption about the screen before relying on it. On a screen 1000
    // pixels high the limit is 150, so 40 is accepted and 400 is too large.
    QCOMPARE(touch > 0.15 * screenHeight, fromFont);
    // A touch size above the limit is replaced by three times the default font height.
    const double expected = fromFont ? tools->property("defaultFontPixelHeight").toDouble() * 3 : touch;
    QCOMPARE(tools->property("minTouchPixels").toDouble(), expected);
    QCOMPARE(tools->property("realPixelDensity").toDouble(), double(density));
}

void tst_ScreenToolsController::platformFlags()
{
#ifndef Q_OS_LINUX
    // QSKIP leaves the function, so the Linux expectations below are not evaluated in other
    // builds.
    QSKIP("The flags checked here are those of a Linux build");
#endif
    _start();
    ScreenToolsController controller;
    QVERIFY(controller.isLinux());
    QVERIFY(!controller.isWindows());
    QVERIFY(!controller.isMacOS());
    QVERIFY(!controller.isAndroid());
    QVERIFY(!controller.isiOS());
    QVERIFY(!controller.hasTouch());
    QVERIFY(controller.isSerialAvailable());
    QVERIFY(!controller.fixedFontFamily().isEmpty());
}

// No application object is made by the test runner, because _start() creates a KVXApplication for
// each test and Qt allows just one application at a time.
QTEST_APPLESS_MAIN(tst_ScreenToolsController)
#include "tst_ScreenToolsController.moc"
