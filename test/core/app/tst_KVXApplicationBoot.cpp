/*
 * Boots the application object inside the test process and judges the boot by the log lines it
 * leaves, the QML objects it creates and the exit code of the event loop. A message handler
 * installed before the application exists copies what is logged into a static list, from which the
 * tests read the boot steps and their positions. A test builds its application through makeApp(),
 * calls setUp() itself and leaves the teardown to cleanup(). The tests share the static list, so
 * init() empties it for the next one.
 */
#include "AppSettings.h"
#include "KVXApplication.h"
#include "KVXImageProvider.h"
#include "KVXTestApp.h"
#include "KvxTestPath.h"
#include "LinkManager.h"
#include "SettingsManager.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

// The set-up and the boot of the application object, observed through its boot-step log.
class tst_KVXApplicationBoot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void simpleBootTest();
    void resourceFontsLoad();
    void bootOrderWithRootWindow();
    void settingsResetMessageOnceInItsPlace();
    void rootWindowThatFailsEndsEventLoop();
    void quitGoesThroughCloseChecks();
    void quitWithForceCloseQuits();
    void mainRootWindowCloses();

private:
    void makeApp(bool testMode, const QUrl& rootWindow);
    QStringList bootSteps() const;
    int logIndex(const QString& text) const;

    // Static, like the log and the saved handler below, because qInstallMessageHandler() takes a
    // plain function pointer and passes no object along.
    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static QStringList s_log;
    static QtMessageHandler s_previousHandler;

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
};

QStringList tst_KVXApplicationBoot::s_log;
QtMessageHandler tst_KVXApplicationBoot::s_previousHandler = nullptr;

void tst_KVXApplicationBoot::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Recorded first, then passed on: QtTest has its own handler behind this one, and
    // ignoreMessage() and the checks for unexpected warnings work only if the message reaches it.
    s_log.append(message);
    s_previousHandler(type, context, message);
}

void tst_KVXApplicationBoot::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXApplicationBoot::init()
{
    failOnUnexpectedWarnings();
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // A fresh directory per test keeps one test from reading the INI settings another has stored.
    // setPath() does not affect QSettings objects that already exist, so it comes before the
    // application is constructed.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    s_log.clear();
    s_previousHandler = qInstallMessageHandler(&tst_KVXApplicationBoot::messageHandler);
}

void tst_KVXApplicationBoot::cleanup()
{
    // Teardown needs the living application object. That object is then destroyed before the
    // arguments, because Qt requires argc and argv to stay valid as long as the application does.
    // The recording handler stays until both are gone, and the settings directory outlives them.
    if (_app) {
        _app->tearDown();
    }
    _app.reset();
    _args.reset();
    qInstallMessageHandler(s_previousHandler);
    _dir.reset();
}

// Constructs the application without setting it up, so that a test can still look at the state in
// between, as settingsResetMessageOnceInItsPlace() does. An empty URL leaves the application's own
// root window in place.
void tst_KVXApplicationBoot::makeApp(bool testMode, const QUrl& rootWindow)
{
    _args = std::make_unique<TestArguments>(QStringList { QStringLiteral("--logging:kvx.kvxapplication") });
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), testMode);
    if (!rootWindow.isEmpty()) {
        _app->setRootWindowUrl(rootWindow);
    }
}

QStringList tst_KVXApplicationBoot::bootSteps() const
{
    QStringList steps;
    for (const QString& line : s_log) {
        if (line.startsWith(QLatin1String("Boot step: "))) {
            // The prefix is 11 characters long, so "Boot step: qml engine" gives "qml engine".
            steps.append(line.mid(11));
        }
    }
    return steps;
}

// Returns the index of the first log line containing the text, or -1 if there is none. Lines are
// appended as they arrive, so comparing the indexes of two found lines compares their order in
// time.
int tst_KVXApplicationBoot::logIndex(const QString& text) const
{
    for (int i = 0; i < s_log.size(); i++) {
        if (s_log.at(i).contains(text)) {
            return i;
        }
    }
    return -1;
}

void tst_KVXApplicationBoot::simpleBootTest()
{
    makeApp(true, {});
    _app->setUp();

    SettingsManager* settings = SettingsManager::instance();
    QVERIFY(settings);
    QVERIFY(settings->appSettings());
    QVERIFY(settings->unitsSettings());
    QVERIFY(settings->viewer3DSettings());
    // In test mode setUp() provides the settings groups but stops before the boot proper: no QML
    // engine, no image provider, no logged step and no link.
    QCOMPARE(_app->qmlAppEngine(), nullptr);
    QCOMPARE(_app->kvxImageProvider(), nullptr);
    QVERIFY(bootSteps().isEmpty());
    QVERIFY(LinkManager::instance()->links().isEmpty());
}

// The fonts are linked in as a prebuilt resource object: each must be there whole, a TrueType file.
void tst_KVXApplicationBoot::resourceFontsLoad()
{
    const char* fonts[] = { ":/fonts/opensans", ":/fonts/opensans-demibold", ":/fonts/NanumGothic-Regular",
        ":/fonts/NanumGothic-Bold" };
    for (const char* font : fonts) {
        QFile file(QString::fromLatin1(font));
        QVERIFY2(file.open(QIODevice::ReadOnly), font);
        QVERIFY2(file.size() > 100000, font);
        // The length 4 must be given: taken as a C string, the literal would end at its first zero
        // byte and compare as empty.
        QCOMPARE(file.read(4), QByteArray("\x00\x01\x00\x00", 4));
    }
}

void tst_KVXApplicationBoot::bootOrderWithRootWindow()
{
    // The real root window, loaded through the core plugin.
    makeApp(false, {});
    _app->setUp();

    // The whole list is compared, so a step that is added, dropped or moved fails the test, and
    // this list has to change together with the boot.
    const QStringList expected = {
        QStringLiteral("graphics api"),
        QStringLiteral("core plugin"),
        QStringLiteral("video manager"),
        QStringLiteral("qml style"),
        QStringLiteral("core plugin boot hook"),
        QStringLiteral("qml engine"),
        QStringLiteral("root window"),
        QStringLiteral("speech output"),
        QStringLiteral("follow me"),
        QStringLiteral("position manager"),
        QStringLiteral("link manager"),
        QStringLiteral("multi-vehicle manager"),
        QStringLiteral("mavlink protocol"),
        QStringLiteral("video manager start"),
        QStringLiteral("image provider"),
        QStringLiteral("telemetry log recovery"),
        QStringLiteral("saved links"),
        QStringLiteral("joystick manager"),
        QStringLiteral("settings reset message"),
        QStringLiteral("automatic links"),
    };
    QCOMPARE(bootSteps(), expected);

    QQmlApplicationEngine* engine = _app->qmlAppEngine();
    QVERIFY(engine);
    QVERIFY(engine->importPathList().contains(QStringLiteral("qrc:/qml")));
    for (const char* name : { "joystickManager", "debugMessageModel", "logDownloadController" }) {
        const QVariant property = engine->rootContext()->contextProperty(QLatin1String(name));
        // A name that was never set gives an invalid QVariant, whose object pointer is null, so
        // the failure message names the missing property.
        QVERIFY2(property.value<QObject*>(), name);
    }
    QQuickWindow* window = KVXApplication::rootQuickWindow();
    QVERIFY(window);
    // Must start out false: a window that already has it set is not asked to close when the
    // application quits, as quitWithForceCloseQuits() shows.
    QCOMPARE(window->property(KVXApplication::rootWindowForceCloseProperty).toBool(), false);
    QVERIFY(_app->kvxImageProvider());
    QVERIFY(_app->managersStarted());
    QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
}

void tst_KVXApplicationBoot::settingsResetMessageOnceInItsPlace()
{
    {
        // Stored before the application object is constructed, since settingsReset() is expected
        // to be true even before setUp() runs.
        QSettings settings;
        settings.setValue(QStringLiteral("SettingsVersion"), 8);
    }
    makeApp(false, QUrl::fromLocalFile(kvxTestPath(KVX_TEST_ROOT_WINDOW)));
    QVERIFY(_app->settingsReset());
    _app->setUp();

    const QString message = QStringLiteral("message shown: The format for");
    const int shown = logIndex(message);
    QVERIFY(shown >= 0);
    QVERIFY(logIndex(QStringLiteral("Boot step: root window")) < shown);
    QVERIFY(logIndex(QStringLiteral("Boot step: joystick manager")) < shown);
    QVERIFY(shown < logIndex(QStringLiteral("Boot step: automatic links")));
    QCOMPARE(s_log.filter(message).size(), 1);
    // The window ends each recorded message with a newline, so one newline means one message. The
    // log and the window are counted separately.
    QCOMPARE(_app->rootQmlObject()->property("shownMessages").toString().count(QLatin1Char('\n')), 1);
    // The operator learns where the old settings went.
    const QString backup = QSettings().fileName() + QStringLiteral(".bak");
    QVERIFY2(
        s_log.filter(message).first().endsWith(QStringLiteral("The previous settings were kept in %1.").arg(backup)),
        qPrintable(s_log.filter(message).first()));
    QVERIFY(QFile::exists(backup));
}

void tst_KVXApplicationBoot::rootWindowThatFailsEndsEventLoop()
{
    // Nothing creates this file in the fresh directory, so loading it must fail. The two warnings
    // are announced before setUp(), and QtTest also fails the test if an announced one does not
    // come.
    makeApp(false, QUrl::fromLocalFile(_dir->filePath(QStringLiteral("Missing.qml"))));
    QTest::ignoreMessage(QtWarningMsg, "QQmlApplicationEngine failed to load component");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Missing\\.qml")));
    _app->setUp();
    QCOMPARE(_app->rootQmlObject(), nullptr);
    // The rest of the boot still runs.
    QCOMPARE(bootSteps().last(), QStringLiteral("automatic links"));

    // Should the queued quit be lost, the guard ends the loop with another code.
    QTimer::singleShot(10000, _app.get(), [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void tst_KVXApplicationBoot::quitGoesThroughCloseChecks()
{
    makeApp(false, QUrl::fromLocalFile(kvxTestPath(KVX_TEST_ROOT_WINDOW)));
    _app->setUp();
    QObject* root = _app->rootQmlObject();
    QVERIFY(root);
    root->setProperty("closeChecksPass", true);

    // A zero timer fires once the loop is running. Called before exec(), quit() would have no loop
    // to end.
    QTimer::singleShot(0, _app.get(), &QCoreApplication::quit);
    QTimer::singleShot(10000, _app.get(), [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    // The first quit was turned into a close of the window; the checks then let the second through.
    QCOMPARE(root->property("closingCalls").toInt(), 1);
    QCOMPARE(root->property(KVXApplication::rootWindowForceCloseProperty).toBool(), true);
}

void tst_KVXApplicationBoot::quitWithForceCloseQuits()
{
    makeApp(false, QUrl::fromLocalFile(kvxTestPath(KVX_TEST_ROOT_WINDOW)));
    _app->setUp();
    QObject* root = _app->rootQmlObject();
    root->setProperty(KVXApplication::rootWindowForceCloseProperty, true);

    QTimer::singleShot(0, _app.get(), &QCoreApplication::quit);
    QTimer::singleShot(10000, _app.get(), [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    // With the property set beforehand, the first quit passes straight through and the window's
    // close checks are not called.
    QCOMPARE(root->property("closingCalls").toInt(), 0);
}

void tst_KVXApplicationBoot::mainRootWindowCloses()
{
    makeApp(false, {});
    _app->setUp();
    QQuickWindow* window = KVXApplication::rootQuickWindow();
    QVERIFY(window);

    // Its close handling shuts the links down and closes the window for real.
    QTimer::singleShot(0, _app.get(), &QCoreApplication::quit);
    QTimer::singleShot(10000, _app.get(), [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(window->property(KVXApplication::rootWindowForceCloseProperty).toBool(), true);
    // The window object is still there after the loop has ended; closing has merely hidden it.
    QVERIFY(!window->isVisible());
}

// The appless main creates no application object, which leaves each test free to construct its
// own; Qt allows one at a time.
QTEST_APPLESS_MAIN(tst_KVXApplicationBoot)
#include "tst_KVXApplicationBoot.moc"
