// The firmware page from the resources in a real QML engine, offscreen, with the application's own
// QML registrations and a controller whose upgrade thread sees a scripted board on a pseudo-terminal:
// what the page says before a board is there, the selection dialog, and a flash to the end.

#include "ControllerTestRig.h"
#include "FirmwareFixtures.h"
#include "KVXApplication.h"
#include "KVXPalette.h"
#include "KVXTestApp.h"
#include "ScriptedBootloader.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace FirmwareFixtures;

// The arguments and the application live for the whole run, while rig, controller, engine and
// window are built anew for each test and data row, so no port, server answer or page state
// carries over. A test opens the page with _openPage, finds its items by object name and makes a
// board appear by changing the rig's port list.
class tst_FirmwareUpgradePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void waitingForBoard();
    void flashFromTheDialog_data();
    void flashFromTheDialog();
    void firmwareListsUnavailable_data();
    void firmwareListsUnavailable();
    void px4VersionFollowsBuildType();

private:
    // The page in a window of its own, on a controller of the rig's.
    void _openPage();
    // The progress bar's fill as a share of its track.
    double _filled() const
    {
        // A missing item or a track without width gives -1, which matches neither 0.0 nor 1.0, so
        // a page that has not been laid out cannot pass as an empty or a full bar. A fill 320 wide
        // on a track of 640 gives 0.5.
        const QQuickItem* const fill = qobject_cast<QQuickItem*>(_child("progressFill"));
        const QQuickItem* const track = qobject_cast<QQuickItem*>(_child("progressTrack"));
        return fill && track && track->width() > 0 ? fill->width() / track->width() : -1;
    }
    // The search is recursive from the window and yields null for an unknown name. _text uses the
    // result unchecked, so it may only be given names that the page has.
    QObject* _child(const char* name) const { return _window->findChild<QObject*>(QLatin1String(name)); }
    QString _text(const char* name) const { return _child(name)->property("text").toString(); }
    // A click where the operator sees the item.
    void _click(const char* name)
    {
        // A failed check returns from this helper only: the failure is recorded, but the calling
        // test goes on. The click goes to the middle of the item, converted to scene coordinates,
        // because mouseClick expects a position in the window.
        QQuickItem* const item = qobject_cast<QQuickItem*>(_child(name));
        QVERIFY2(item && item->isVisible() && item->isEnabled(), name);
        QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Opens the drop-down of that name and clicks its entry with that text.
    void _choose(const char* combo, const QString& text)
    {
        // The drop-down and its entries appear some time after the click, so the entry is looked
        // up again on each poll, and the assignment inside the condition keeps the one that was
        // found.
        _click(combo);
        QQuickItem* entry = nullptr;
        QTRY_VERIFY2((entry = _shownDelegate(text)), qPrintable(text));
        QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier,
            entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    }
    // A shown drop-down entry with that text, through the items as drawn (popups included).
    QQuickItem* _shownDelegate(const QString& text) const
    {
        // The walk goes breadth first over the visual children: items are taken from the front and
        // their children added at the end. When the list runs empty there was no match, and the
        // null result makes _choose poll again.
        QList<QQuickItem*> pending { _window->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem* const item = pending.takeFirst();
            // The entry's text lives in its content item.
            const QObject* const content = item->property("contentItem").value<QObject*>();
            // The delegate's class is private to Qt Quick Controls, hence the check by class name.
            // An item counts as visible only if its ancestors are too, which keeps the entries of
            // a closed drop-down out.
            if (item->inherits("QQuickItemDelegate") && item->isVisible() && content
                && content->property("text").toString() == text) {
                return item;
            }
            pending += item->childItems();
        }
        return nullptr;
    }
    // With KVX_SCREENSHOT_DIR set, the page is saved there for a look.
    void _screenshot(const QString& name);

    // The application refers to argc and argv for as long as it lives, so the arguments are
    // declared before it and outlive it.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<ControllerTestRig> _rig;
    std::unique_ptr<FirmwareUpgradeController> _controller;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Not owned: the item belongs to the loader in _window. It is valid from _openPage until
    // cleanup drops the window.
    QQuickItem* _page = nullptr;
};

void tst_FirmwareUpgradePage::initTestCase()
{
    // The redirections come before the application is built, so that whatever its constructor and
    // setUp look up is already found in the test locations.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
    ControllerTestRig::trustTestCertificate();
}

void tst_FirmwareUpgradePage::cleanupTestCase()
{
    _app.reset();
    _args.reset();
}

void tst_FirmwareUpgradePage::init()
{
    failOnUnexpectedWarnings();
    _rig = std::make_unique<ControllerTestRig>();
}

void tst_FirmwareUpgradePage::_openPage()
{
    _controller = _rig->makeController();
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(_engine.get());
    // The controller is set on the window as an initial property, so it is there when the loader's
    // completion handler runs, and setSource hands it on in the same way. The page thus has its
    // controller from the first evaluation of its bindings; assigned after loading, it would be
    // null at first.
    component.setData(
        "import QtQuick\nimport QtQuick.Window\n"
        "Window { width: 1280; height: 800; visible: true\n"
        "  property var controller\n"
        "  Loader { objectName: 'loader'; anchors.fill: parent\n"
        "    Component.onCompleted: setSource('qrc:/qml/FirmwareUpgrade.qml', { controller: controller }) } }",
        QUrl(QStringLiteral("qrc:/qml/FirmwareUpgradePageTest.qml")));
    // The created object has no parent, so the window's unique_ptr owns it. If the QML does not
    // compile, the pointer stays null and the component's error text explains why.
    _window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({ { "controller", QVariant::fromValue<QObject*>(_controller.get()) } })));
    QVERIFY2(_window, qPrintable(component.errorString()));
    // The loader is not asynchronous and the page comes from the resources, so the item is there
    // at once and needs no polling.
    _page = qvariant_cast<QQuickItem*>(_child("loader")->property("item"));
    QVERIFY(_page);
    QCOMPARE(qvariant_cast<QObject*>(_page->property("controller")), _controller.get());
}

void tst_FirmwareUpgradePage::cleanup()
{
    // The theme is global to the process, so the light row of flashFromTheDialog must not leave it
    // set for the next test. The objects then go in reverse order of use: the window still has
    // bindings on the engine and the controller, and the controller was made by the rig.
    KVXPalette::setGlobalTheme(KVXPalette::Dark);
    _window.reset();
    _engine.reset();
    _controller.reset();
    _rig.reset();
}

void tst_FirmwareUpgradePage::_screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    // The new size reaches the page through the loader's anchors only later, so its width is
    // awaited before the grab. The size the window opened with comes last, so a test goes on with
    // the same geometry as without screenshots. The name "waiting" gives firmware-waiting-1920.png
    // and firmware-waiting-1280.png.
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _window->resize(size);
        QTRY_COMPARE(_page->width(), qreal(size.width()));
        _window->grabWindow().save(QStringLiteral("%1/firmware-%2-%3.png").arg(folder, name).arg(size.width()));
    }
}

void tst_FirmwareUpgradePage::waitingForBoard()
{
    _openPage();
    QCOMPARE(_page->property("pageName").toString(), QStringLiteral("Firmware"));
    QTRY_VERIFY(_text("statusLabel").startsWith(QStringLiteral("Plug in your device via USB")));
    // Compared by identity: the controller has to hold this very log item of the page, not merely
    // one with the same text.
    QCOMPARE(qvariant_cast<QObject*>(_controller->property("statusLog")), _child("statusLog"));
    QCOMPARE(_child("customFirmwareDialog")->property("nameFilters").toStringList().value(0),
        QStringLiteral("Firmware Files (*.px4 *.apj *.bin *.ihx)"));
    // No transfer yet: the bar is an empty track, and the lists came: nothing says otherwise.
    QTRY_VERIFY(!_controller->downloadingFirmwareList());
    QCOMPARE(_filled(), 0.0);
    // This says something only once the fetch has ended; before that, a hidden notice could just
    // mean that no answer had come yet.
    QVERIFY(!qobject_cast<QQuickItem*>(_child("firmwareListsUnavailable"))->isVisible());
    _screenshot(QStringLiteral("waiting"));
}

void tst_FirmwareUpgradePage::firmwareListsUnavailable_data()
{
    QTest::addColumn<int>("releasesStatus");
    QTest::addColumn<int>("manifestStatus");
    QTest::addColumn<QByteArray>("manifestBody");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("offline") << 404 << 404 << QByteArray()
                             << QStringList { QStringLiteral("PX4 releases github download failed"),
                                    QStringLiteral("ArduPilot Manifest download failed") };
    // A proxy's page in place of the manifest: it arrives, but cannot be read.
    QTest::newRow("damaged manifest") << 200 << 200 << QByteArray("<html>Access denied</html>")
                                      << QStringList { QStringLiteral("inflate failed"),
                                             QStringLiteral("Inflate of compressed manifest failed") };
}

// Without the firmware lists (no network, or a manifest that cannot be read) the page says so and
// what still works, and the selection dialog says why it offers no ArduPilot firmware instead of
// waiting for a list that no longer comes.
void tst_FirmwareUpgradePage::firmwareListsUnavailable()
{
    QFETCH(int, releasesStatus);
    QFETCH(int, manifestStatus);
    QFETCH(QByteArray, manifestBody);
    QFETCH(QStringList, warnings);
    // An announced message that never comes fails the test, so this also checks that each warning
    // is given. The announcements and the server's answers have to be in place before _openPage,
    // which creates the controller that fetches the lists.
    for (const QString& warning : std::as_const(warnings)) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    _rig->server.setResponse(QStringLiteral("/repos/PX4/Firmware/releases"),
        { releasesStatus, releasesStatus == 200 ? R"([{"name": "v1.14.3"}])" : "", {} });
    _rig->server.setResponse(QStringLiteral("/manifest.json.gz"), { manifestStatus, manifestBody, {} });
    _openPage();
    QQuickItem* const notice = qobject_cast<QQuickItem*>(_child("firmwareListsUnavailable"));
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(notice->property("text").toString().startsWith(QStringLiteral("The firmware lists could not be fetched")));
    QVERIFY(!_controller->downloadingFirmwareList());
    QCOMPARE(_filled(), 0.0);
    _screenshot(QStringLiteral("no-lists-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

    ScriptedBootloader board({});
    // The page has to ask for a device before the board is listed. A board that is already there
    // when the search begins is only reported and not opened, and then no selection dialog would
    // come.
    QTRY_VERIFY(_text("statusLabel").startsWith(QStringLiteral("Plug in your device via USB")));
    _rig->ports.setPorts({ board.portInfo() });
    QObject* const dialog = _child("firmwareSelectDialog");
    // A popup counts as opened only when its enter transition is over, so the clicks that follow
    // meet a dialog at rest. The longer limit leaves time to identify the board first.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
    _click("apmButton");
    QTRY_VERIFY(_child("apmButton")->property("checked").toBool());
    QQuickItem* const note = qobject_cast<QQuickItem*>(_child("apmFirmwareListNote"));
    QTRY_VERIFY(note->isVisible());
    QVERIFY2(note->property("text").toString().startsWith(
                 QStringLiteral("The list of ArduPilot firmwares could not be fetched.")),
        qPrintable(note->property("text").toString()));
    QVERIFY(!_child("okButton")->property("enabled").toBool());
    _screenshot(QStringLiteral("no-lists-dialog-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    _click("cancelButton");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(_text("statusLog").contains(QStringLiteral("Upgrade cancelled")));
}

// The PX4 choice names the version of the build that the chosen build type flashes.
void tst_FirmwareUpgradePage::px4VersionFollowsBuildType()
{
    _rig->server.setResponse(QStringLiteral("/repos/PX4/Firmware/releases"),
        { 200, R"([{"name": "v1.16.0-beta2", "prerelease": true}, {"name": "v1.15.4", "prerelease": false}])", {} });
    _openPage();
    // With the beta version known, the releases have been read, so the button text can be compared
    // without polling once the dialog is open.
    QTRY_COMPARE(_controller->property("px4BetaVersion").toString(), QStringLiteral("v1.16.0-beta2"));
    ScriptedBootloader board({});
    QTRY_VERIFY(_text("statusLabel").startsWith(QStringLiteral("Plug in your device via USB")));
    _rig->ports.setPorts({ board.portInfo() });
    QObject* const dialog = _child("firmwareSelectDialog");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
    QCOMPARE(_text("px4Button"), QStringLiteral("PX4 Pro v1.15.4"));
    _click("advancedCheck");
    QTRY_VERIFY(qobject_cast<QQuickItem*>(_child("buildTypeCombo"))->isVisible());
    _choose("buildTypeCombo", QStringLiteral("Beta Testing (beta)"));
    QTRY_COMPARE(_text("px4Button"), QStringLiteral("PX4 Pro v1.16.0-beta2"));
    _screenshot(QStringLiteral("select-beta"));
    // Neither release belongs to this build type, so the button shows the bare name. Going back to
    // stable afterwards shows that the version returns as well.
    _choose("buildTypeCombo", QStringLiteral("Developer Build (master)"));
    QTRY_COMPARE(_text("px4Button"), QStringLiteral("PX4 Pro"));
    _choose("buildTypeCombo", QStringLiteral("Standard Version (stable)"));
    QTRY_COMPARE(_text("px4Button"), QStringLiteral("PX4 Pro v1.15.4"));
    _click("cancelButton");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_FirmwareUpgradePage::flashFromTheDialog_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("highlight"); // the colour of "Upgrade complete" in the log
    QTest::newRow("dark") << int(KVXPalette::Dark) << QStringLiteral("#ffff00");
    // Yellow on the light log's grey would not read.
    QTest::newRow("light") << int(KVXPalette::Light) << QStringLiteral("#6e5200");
}

void tst_FirmwareUpgradePage::flashFromTheDialog()
{
    QFETCH(int, theme);
    QFETCH(QString, highlight);
    KVXPalette::setGlobalTheme(KVXPalette::Theme(theme));
    _openPage();
    ScriptedBootloader board({});
    // The image is made for 50, the board ID that a bootloader with the default script reports.
    // Its 5000 patterned bytes are compared with the board's flash at the end.
    _rig->server.setResponse(
        "/Firmware/stable/px4_fmu-v5_default.px4", { 200, QJsonDocument(jsonImage(50, pattern(5000))).toJson(), {} });
    _rig->server.setResponse("/repos/PX4/Firmware/releases", { 200, R"([{"name": "v1.14.3"}])", {} });
    QTRY_VERIFY(_text("statusLabel").startsWith(QStringLiteral("Plug in your device via USB")));
    _rig->ports.setPorts({ board.portInfo() });
    QObject* dialog = _child("firmwareSelectDialog");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
    QVERIFY(_text("statusLabel").startsWith(QStringLiteral("Found device: PX4 FMU V5")));
    QVERIFY(_child("okButton")->property("enabled").toBool());
    _screenshot(QStringLiteral("select-") + QLatin1String(QTest::currentDataTag()));

    // The spy is connected before the dialog is accepted, so the signal cannot be missed. The wait
    // of 20 seconds has to cover the download as well as erase, program and verify.
    QSignalSpy complete(_controller.get(), &FirmwareUpgradeController::flashComplete);
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QVERIFY(complete.wait(20000));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(_text("statusLog").contains(QStringLiteral("Upgrade complete")));
    // The highlighted line in the theme's colour (the log holds it as rich text).
    const QString log = _text("statusLog");
    // The last "color:" before the text belongs to the style that applies to it. The slice between
    // the two, such as color:#ffff00;"> in the dark theme, must contain the expected colour;
    // without any colour the index is -1 and the check fails.
    const qsizetype completeAt = log.indexOf(QLatin1String("Upgrade complete"));
    const qsizetype colour = log.lastIndexOf(QLatin1String("color:"), completeAt);
    QVERIFY2(colour >= 0 && log.mid(colour, completeAt - colour).contains(highlight),
        qPrintable(log.mid(colour, completeAt - colour)));
    QCOMPARE(_child("progressBar")->property("value").toDouble(), 1.0);
    QTRY_COMPARE(_filled(), 1.0);
    QCOMPARE(board.flash().left(5000), pattern(5000));
    _screenshot(QStringLiteral("complete-") + QLatin1String(QTest::currentDataTag()));
}

// No application is created here because initTestCase builds the KVXApplication itself, and a
// process can have only one application object.
QTEST_APPLESS_MAIN(tst_FirmwareUpgradePage)
#include "tst_FirmwareUpgradePage.moc"
