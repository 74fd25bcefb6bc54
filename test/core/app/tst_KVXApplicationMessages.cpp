/*
 * Sends operator messages through the static calls of the application and of KVXAppServices, and
 * checks what reaches the root window. The QML test window records what it is asked to show in
 * text properties, which the tests read back. init() constructs the application without starting
 * it, so that a test can send messages while there is no window; boot() then loads the window and
 * sets the pointer the checks go through.
 */
#include "KVXAppServices.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "KvxTestPath.h"
#include "RebootMessageLimiter.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

// Operator messages through a QML root window that records what it is asked to show.
class tst_KVXApplicationMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messagesBeforeRootAppearInOrder();
    void messageWithRootShownAtOnce();
    void messageFromAnotherThread();
    void testModeDropsMessagesWithoutRoot();
    void rebootLimiter_data();
    void rebootLimiter();
    void rebootMessageRateLimited();
    void criticalVehicleMessages_data();
    void criticalVehicleMessages();
    void criticalVehicleMessageWithoutRootWindow();
    void missingParametersGathered();
    void rootWindowLookup();
    void showVehicleConfig();
    void settingsResetMessageAtBoot();

private:
    void boot();
    // The window records a message as title, bar, text and newline, for instance "Title
    // two|two\n". Without a window the result is an empty string.
    QString shown() const { return _root ? _root->property("shownMessages").toString() : QString(); }
    QString notices() const { return _root ? _root->property("shownNotices").toString() : QString(); }

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    // Not owned: it is valid from boot() until the application is torn down, and has to be cleared
    // with it.
    QObject* _root = nullptr;
    // The title a message gets when the caller gives none. It contains the version, so it has to
    // change along with the application's.
    const QString _appName = QStringLiteral("Talvenko version 4.3.0");
};

void tst_KVXApplicationMessages::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXApplicationMessages::init()
{
    failOnUnexpectedWarnings();
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    _args = std::make_unique<TestArguments>();
    // The application is constructed before the test function runs, so the mode is chosen by the
    // function's name. Renaming that function means changing this string too.
    const bool testMode = QByteArray(QTest::currentTestFunction()) == "testModeDropsMessagesWithoutRoot";
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), testMode);
    // Done before boot(), which starts the automatic links, so that no UDP link connects by itself
    // during a test.
    keepUdpAutoConnectOff();
    _app->setRootWindowUrl(QUrl::fromLocalFile(kvxTestPath(KVX_TEST_ROOT_WINDOW)));
}

void tst_KVXApplicationMessages::cleanup()
{
    _root = nullptr;
    if (_app) {
        _app->tearDown();
    }
    // Destroyed before the arguments, which Qt requires to stay valid as long as the application
    // object exists.
    _app.reset();
    _args.reset();
    _dir.reset();
}

void tst_KVXApplicationMessages::boot()
{
    _app->setUp();
    // Test mode stops after the set-up; these tests boot the window anyway.
    if (KVXApplication::testMode()) {
        _app->bootNormally();
    }
    _root = _app->rootQmlObject();
    QVERIFY(_root);
}

void tst_KVXApplicationMessages::messagesBeforeRootAppearInOrder()
{
    KVXApplication::showAppMessage(QStringLiteral("one"));
    KVXAppServices::showAppMessage(QStringLiteral("two"), QStringLiteral("Title two"));
    KVXApplication::showAppMessage(QStringLiteral("three"));
    // Lets pending events run while there is still no window; the messages have to outlast this.
    QCoreApplication::processEvents();

    boot();
    // Messages that had to wait are not delivered inside boot() but later, from the event loop.
    // QTRY_COMPARE keeps that loop running until the text matches or its time is up.
    QCOMPARE(shown(), QString());
    const QString expected = _appName + "|one\nTitle two|two\n" + _appName + "|three\n";
    QTRY_COMPARE(shown(), expected);
}

void tst_KVXApplicationMessages::messageWithRootShownAtOnce()
{
    boot();
    KVXApplication::showAppMessage(QStringLiteral("now"));
    // A plain comparison, with no event processing in between: with a window present, the message
    // must have arrived when the call returns.
    QCOMPARE(shown(), _appName + "|now\n");
    KVXApplication::showAppMessage(QStringLiteral("titled"), QStringLiteral("T"));
    QCOMPARE(shown(), _appName + "|now\nT|titled\n");
}

void tst_KVXApplicationMessages::messageFromAnotherThread()
{
    boot();
    QThread* thread = QThread::create([] { KVXAppServices::showAppMessage(QStringLiteral("from worker")); });
    thread->start();
    // Blocks the main thread while the worker sends, so a call that waited for the main thread
    // would time out here. The message can arrive only afterwards, when QTRY_COMPARE processes
    // events.
    QVERIFY(thread->wait(5000));
    // QThread::create() leaves ownership with the caller, and a thread may be deleted only once it
    // has finished.
    delete thread;
    QTRY_COMPARE(shown(), _appName + "|from worker\n");
}

void tst_KVXApplicationMessages::testModeDropsMessagesWithoutRoot()
{
    QVERIFY(KVXApplication::testMode());
    KVXApplication::showAppMessage(QStringLiteral("dropped"));
    boot();
    // Longer than a queued message would take to appear.
    QTest::qWait(3 * KVXApplication::delayedMessageRetryMsecs);
    QCOMPARE(shown(), QString());
    // The same call does show its message once there is a window, even in test mode.
    KVXApplication::showAppMessage(QStringLiteral("shown"));
    QCOMPARE(shown(), _appName + "|shown\n");
}

void tst_KVXApplicationMessages::rebootLimiter_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("shownList");

    // 210000 - 30000 = 180000 ms have passed since the previous request, more than the two minutes
    // needed, so the third request is shown.
    QTest::newRow("30 s then 3 min later") << QList<qint64> { 0, 30000, 210000 } << QList<bool> { true, false, true };
    // Each request comes 119999 ms after the one before, 1 ms short. The third stays hidden
    // although the last one shown is 239998 ms back, because hidden requests restart the wait too.
    QTest::newRow("every request counts") << QList<qint64> { 0, 119999, 239998 } << QList<bool> { true, false, false };
    // 121000 - 1000 = 120000 ms: the limit itself already counts as long enough.
    QTest::newRow("exactly two minutes") << QList<qint64> { 1000, 121000 } << QList<bool> { true, true };
    // A first request is shown however small its time is, so the limiter must not act as if there
    // had been one at 0.
    QTest::newRow("first at any time") << QList<qint64> { 5 } << QList<bool> { true };
}

void tst_KVXApplicationMessages::rebootLimiter()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, shownList);
    RebootMessageLimiter limiter;
    QList<bool> result;
    for (qint64 time : times) {
        result << limiter.request(time);
    }
    QCOMPARE(result, shownList);
}

void tst_KVXApplicationMessages::rebootMessageRateLimited()
{
    boot();
    KVXApplication::showRebootAppMessage(QStringLiteral("restart one"));
    KVXAppServices::showRebootAppMessage(QStringLiteral("restart two"), QStringLiteral("T"));
    KVXApplication::showAppMessage(QStringLiteral("plain"));
    // Both entry points share one limiter, and a different title does not get round it. Plain
    // messages are not limited.
    QCOMPARE(shown(), _appName + "|restart one\n" + _appName + "|plain\n");
}

void tst_KVXApplicationMessages::criticalVehicleMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isShown");

    QTest::newRow("PreArm") << QStringLiteral("PreArm: Compass not calibrated") << false;
    QTest::newRow("preflight upper case") << QStringLiteral("PREFLIGHT FAIL: accel") << false;
    QTest::newRow("preflight") << QStringLiteral("preflight fail") << false;
    // Shown, unlike "PreArm": that word is matched with its case, while "preflight" is filtered in
    // either case.
    QTest::newRow("prearm lower case") << QStringLiteral("prearm: x") << true;
    QTest::newRow("other") << QStringLiteral("Crash detected") << true;
}

void tst_KVXApplicationMessages::criticalVehicleMessages()
{
    QFETCH(QString, message);
    QFETCH(bool, isShown);

    // Before the boot has started the managers nothing is shown.
    KVXApplication::showCriticalVehicleMessage(message);
    boot();
    QCOMPARE(_root->property("criticalMessages").toString(), QString());

    KVXAppServices::showCriticalVehicleMessage(message);
    QCOMPARE(_root->property("criticalMessages").toString(), isShown ? message + QLatin1Char('\n') : QString());
    // Critical messages have a record of their own in the window and must not turn up among the
    // ordinary ones.
    QCOMPARE(shown(), QString());
}

void tst_KVXApplicationMessages::criticalVehicleMessageWithoutRootWindow()
{
    // Replaces the window chosen in init() with a file that does not exist, so the boot ends
    // without a root object.
    _app->setRootWindowUrl(QUrl::fromLocalFile(_dir->filePath(QStringLiteral("Missing.qml"))));
    QTest::ignoreMessage(QtWarningMsg, "QQmlApplicationEngine failed to load component");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Missing\\.qml")));
    _app->setUp();
    QCOMPARE(_app->rootQmlObject(), nullptr);

    // ignoreMessage() covers a single occurrence. A second warning, from the PreArm call below,
    // would count as unexpected and fail the test.
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    KVXApplication::showCriticalVehicleMessage(QStringLiteral("Crash detected"));
    // Arming texts are filtered before the window is looked for.
    KVXApplication::showCriticalVehicleMessage(QStringLiteral("PreArm: x"));
}

void tst_KVXApplicationMessages::missingParametersGathered()
{
    boot();
    const QString intro = QStringLiteral(
        "Parameters are missing from firmware. You may be running a version of firmware which is not fully supported "
        "or your firmware has a bug in it. Missing params: ");

    // An application message (titled with the application's name), which stays until OK, not a
    // notice that goes by itself.
    KVXApplication::noteMissingParameter(1, QStringLiteral("A"));
    // The same parameter noted twice before events are processed gives one message with one entry.
    KVXAppServices::noteMissingParameter(1, QStringLiteral("A"));
    QTRY_COMPARE(shown(), _appName + "|" + intro + "1:A\n");

    KVXApplication::noteMissingParameter(1, QStringLiteral("A"));
    KVXApplication::noteMissingParameter(100, QStringLiteral("B"));
    KVXApplication::noteMissingParameter(1, QStringLiteral("A"));
    // Reporting empties the collection: the second message lists what was noted after the first,
    // again without duplicates, and names 1:A once more because it was noted again.
    QTRY_COMPARE(shown(), _appName + "|" + intro + "1:A\n" + _appName + "|" + intro + "1:A, 100:B\n");
    QCOMPARE(notices(), QString());
}

void tst_KVXApplicationMessages::rootWindowLookup()
{
    QCOMPARE(KVXApplication::rootQuickWindow(), nullptr);
    boot();
    QQuickWindow* window = KVXApplication::rootQuickWindow();
    QVERIFY(window);
    QCOMPARE(static_cast<QObject*>(window), _root);
    QCOMPARE(KVXAppServices::rootQuickWindow(), window);

    // cleanup() calls tearDown() again after this test, so a second call has to be harmless.
    _app->tearDown();
    _root = nullptr;
    QCOMPARE(_app->rootQmlObject(), nullptr);
    QCOMPARE(KVXApplication::rootQuickWindow(), nullptr);
}

void tst_KVXApplicationMessages::showVehicleConfig()
{
    _app->showVehicleConfig(); // no window: nothing happens
    boot();
    _app->showVehicleConfig();
    // The count is 1, not 2: unlike a message, a request made without a window is not kept for
    // later.
    QCOMPARE(_root->property("vehicleConfigCalls").toInt(), 1);
}

void tst_KVXApplicationMessages::settingsResetMessageAtBoot()
{
    // Start again on a settings file of an older version.
    _app.reset();
    {
        // Stored after the first application is gone and before the next is constructed, because
        // the constructor is what finds the old version and marks the settings as reset.
        QSettings settings;
        settings.setValue(QStringLiteral("SettingsVersion"), 8);
        settings.setValue(QStringLiteral("foo"), 1);
    }
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), false);
    keepUdpAutoConnectOff();
    _app->setRootWindowUrl(QUrl::fromLocalFile(kvxTestPath(KVX_TEST_ROOT_WINDOW)));
    QVERIFY(_app->settingsReset());
    boot();
    QTRY_COMPARE(shown(),
        _appName + "|The format for " + _appName
            + " saved settings has been modified. Your saved settings have been reset to defaults."
            + " The previous settings were kept in " + QSettings().fileName() + ".bak.\n");
}

// No application object is created here, since init() constructs one for each test.
QTEST_APPLESS_MAIN(tst_KVXApplicationMessages)
#include "tst_KVXApplicationMessages.moc"
