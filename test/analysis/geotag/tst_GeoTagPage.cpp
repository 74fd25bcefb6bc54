// The geotag page from the resources in a real QML engine, offscreen, with the application's own
// QML registrations: what it shows, and a run started and finished from its button.

#include "GeoTagFixtures.h"

#include "KVXApplication.h"
#include "KVXTestApp.h"
#include <limits>

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace GeoTagFixtures;

// Loads the geotag page into a real window and works it by object name: paths go in through the
// page's controller or its folder dialogs, clicks go to the buttons, and results are read from the
// texts and properties shown. One KVXApplication serves all tests, while init() and cleanup() give
// them a new engine, window and temporary folder. The application has to exist before the engine,
// and the window has to go before the engine that made its contents. Runs end asynchronously, so
// their outcome is waited for with the QTRY macros.
class tst_GeoTagPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void emptyPage();
    void runFromTheButton();
    void photographsWithoutPositionCounted();
    void chosenPathsThePlatformsWay_data();
    void chosenPathsThePlatformsWay();
    void folderDialogsConfirmTheShownFolder_data();
    void folderDialogsConfirmTheShownFolder();

private:
    // A press and release in the middle of the item, as the operator clicks it.
    void _click(const char* name);
    // Null when nothing in the window has that object name. _text() uses the result unchecked, so
    // a renamed item in the QML crashes the test instead of failing it.
    QObject* _child(const char* name) const { return _window->findChild<QObject*>(QLatin1String(name)); }
    QString _text(const char* name) const { return _child(name)->property("text").toString(); }
    QObject* _controller() const { return qvariant_cast<QObject*>(_page->property("geoController")); }
    // With KVX_SCREENSHOT_DIR set, the page is saved there for a look.
    void _screenshot(const QString& name);

    // Declared before _app and reset after it, so the argument storage outlives the application
    // built on it.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Owned by the loader inside _window, so it is valid from init() until cleanup() resets the
    // window.
    QQuickItem* _page = nullptr;
    std::unique_ptr<QTemporaryDir> _dir;
};

// The test directories, the test credential store and the standard paths' test mode are set before
// the application is constructed, so that even its start-up uses them and not the user's own data.
void tst_GeoTagPage::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
}

void tst_GeoTagPage::cleanupTestCase()
{
    _app.reset();
    _args.reset();
}

void tst_GeoTagPage::init()
{
    failOnUnexpectedWarnings();
    _dir = std::make_unique<QTemporaryDir>();
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(_engine.get());
    // The page is an item and needs a window around it. The loader fills the window, so the page
    // follows its size, and a resource URL loads synchronously, so the item is there as soon as
    // create() returns.
    component.setData("import QtQuick\nimport QtQuick.Window\n"
                      "Window { width: 1280; height: 800; visible: true\n"
                      "  Loader { objectName: 'loader'; anchors.fill: parent; source: 'qrc:/qml/GeoTagPage.qml' } }",
        QUrl(QStringLiteral("qrc:/qml/GeoTagPageTest.qml")));
    // create() hands ownership to the caller. A QML error gives null, and the component's error
    // text then goes into the failure message.
    _window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(_window, qPrintable(component.errorString()));
    _page = qvariant_cast<QQuickItem*>(_child("loader")->property("item"));
    QVERIFY(_page);
    // Clicks reach the page only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Objects made from QML must be destroyed while their engine is alive, so the window goes first.
// The folder goes last, when no page is left that shows paths in it.
void tst_GeoTagPage::cleanup()
{
    _window.reset();
    _engine.reset();
    _dir.reset();
}

void tst_GeoTagPage::_screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    // Ending with 1280 by 800 puts the window back to the size init() gave it, so later clicks
    // find the same layout.
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _window->resize(size);
        // The resize reaches the page through the event loop and the anchors; grabbing at once
        // could catch the old layout.
        QTRY_COMPARE(_page->width(), qreal(size.width()));
        // Folder and name are filled in by one arg() call, so a percent sign in the folder is not
        // taken for a marker of the name. The result is, for example, "geotag-empty-1920.png".
        _window->grabWindow().save(QStringLiteral("%1/geotag-%2-%3.png").arg(folder, name).arg(size.width()));
    }
}

// Sends a real mouse event through the window, so an item covered by another or out of view is not
// reached, as it would be by calling its handler. A failed check returns from here alone, and the
// calling test goes on.
void tst_GeoTagPage::_click(const char* name)
{
    auto* const item = qobject_cast<QQuickItem*>(_child(name));
    QVERIFY(item);
    // A click on a hidden or disabled item would be lost without a word and show up later as a
    // timeout.
    QVERIFY(item->isVisible() && item->isEnabled());
    // Mouse events take window coordinates: an item of 100 by 40 at (20, 30) in the scene is
    // clicked at (70, 50).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_GeoTagPage::emptyPage()
{
    QCOMPARE(_page->property("pageName").toString(), QStringLiteral("GeoTag Images"));
    QVERIFY(_text("pageDescription").startsWith("Used to tag a set of images from a survey mission"));
    QCOMPARE(_text("tagButton"), QStringLiteral("Start Tagging"));
    // Neither a log nor an image folder is chosen yet, so there is nothing to start.
    QVERIFY(!_child("tagButton")->property("enabled").toBool());
    QCOMPARE(_text("saveDirectoryLabel"), QStringLiteral("/TAGGED folder in your image folder"));
    // The bar is faded while there has been no run; the test of a finished run expects full
    // opacity.
    QCOMPARE(_child("progressBar")->property("opacity").toDouble(), 0.25);
    QVERIFY(!_child("busyIndicator")->property("running").toBool());
    QCOMPARE(_child("logFileDialog")->property("nameFilters").toStringList(),
        (QStringList { "ULog file (*.ulg)", "PX4 log file (*.px4log)", "All Files (*)" }));
    QCOMPARE(_child("logFileDialog")->property("defaultSuffix").toString(), QStringLiteral("ulg"));
    _screenshot(QStringLiteral("empty"));

    // A refused path shows its message on the page.
    _controller()->setProperty("imageDirectory", _dir->filePath(QStringLiteral("missing")));
    QCOMPARE(_text("errorText"), QStringLiteral("Invalid Directory."));
    QVERIFY(_child("errorText")->property("visible").toBool());
}

void tst_GeoTagPage::runFromTheButton()
{
    const QString photos = _dir->filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(photos));
    const QDateTime first(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime);
    QList<Capture> captures;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(writeFile(photos + QStringLiteral("/img_%1.jpg").arg(i), photo(first.addSecs(10 * i))));
        captures.append({ 100.0 + 10 * i, 47.0, 8.0, 500.0f, uint32_t(i) });
    }
    // One photograph the log has no event for.
    QVERIFY(writeFile(photos + QStringLiteral("/img_1b.jpg"), photo(first.addSecs(15))));
    const QString log = _dir->filePath(QStringLiteral("flight.ulg"));
    QVERIFY(writeFile(log, ulogWithCaptures(captures)));

    QObject* controller = _controller();
    controller->setProperty("logFile", log);
    controller->setProperty("imageDirectory", photos);
    // The labels are bound to the controller's properties and follow the setters at once. The save
    // label now names the real TAGGED path in place of the general text of the empty page.
    QCOMPARE(_text("logFileLabel"), log);
    QCOMPARE(_text("saveDirectoryLabel"), photos + QStringLiteral("/TAGGED"));
    QVERIFY(_child("tagButton")->property("enabled").toBool());

    _click("tagButton");
    QTRY_COMPARE_WITH_TIMEOUT(_text("summaryText"),
        QStringLiteral("3 of 4 photographs tagged. Not paired with an event (1): img_1b.jpg"), 20000);
    // Waited for separately, so the test does not depend on the summary and the end of the run
    // arriving together.
    QTRY_COMPARE(_text("tagButton"), QStringLiteral("Start Tagging"));
    QCOMPARE(_child("progressBar")->property("value").toDouble(), 100.0);
    QCOMPARE(_child("progressBar")->property("opacity").toDouble(), 1.0);
    QVERIFY(!_child("busyIndicator")->property("running").toBool());
    _screenshot(QStringLiteral("done"));
}

// Two of four capture events carry no position (NaN latitude or longitude): the page's summary
// names the photographs left untagged and how many they are.
void tst_GeoTagPage::photographsWithoutPositionCounted()
{
    const QString photos = _dir->filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(photos));
    const QDateTime first(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QList<Capture> captures;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(writeFile(photos + QStringLiteral("/img_%1.jpg").arg(i), photo(first.addSecs(10 * i))));
        // Event 1 lacks its latitude and event 3 its longitude, so either one missing must be
        // enough to leave the photograph untagged: img_1.jpg and img_3.jpg drop out and two of
        // four remain.
        captures.append({ 100.0 + 10 * i, i == 1 ? nan : 47.0, i == 3 ? nan : 8.0, 500.0f, uint32_t(i) });
    }
    const QString log = _dir->filePath(QStringLiteral("flight.ulg"));
    QVERIFY(writeFile(log, ulogWithCaptures(captures)));

    QObject* controller = _controller();
    controller->setProperty("logFile", log);
    controller->setProperty("imageDirectory", photos);
    _click("tagButton");
    QTRY_COMPARE_WITH_TIMEOUT(_text("summaryText"),
        QStringLiteral("2 of 4 photographs tagged. Left untagged, the log has no valid position for them (2): "
                       "img_1.jpg, img_3.jpg"),
        20000);
    QVERIFY(_child("summaryText")->property("visible").toBool());
    _screenshot(QStringLiteral("untagged"));
}

// What the dialogs hand over is a URL; the log and folders are taken as the local paths it names,
// the platform's way.
void tst_GeoTagPage::chosenPathsThePlatformsWay_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");

    const QString local = QDir::tempPath() + QStringLiteral("/survey #1/100% done");
    QTest::newRow("blanks, hash and percent") << QUrl::fromLocalFile(local) << QDir::toNativeSeparators(local);
    // The server is the URL's host and not part of its path, so taking the path alone would give
    // "/share/photos" and lose it.
    QTest::newRow("network share") << QUrl(QStringLiteral("file://server/share/photos"))
                                   << QDir::toNativeSeparators(QStringLiteral("//server/share/photos"));
#ifdef Q_OS_WIN
    QTest::newRow("drive letter") << QUrl(QStringLiteral("file:///C:/photos")) << QStringLiteral("C:\\photos");
#endif
}

void tst_GeoTagPage::chosenPathsThePlatformsWay()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QVariant taken;
    // A QML function with untyped parameters is known to the meta-object with QVariant for
    // arguments and result; the call by name would not match with QUrl or QString.
    QVERIFY(QMetaObject::invokeMethod(_page, "_localPath", Q_RETURN_ARG(QVariant, taken), Q_ARG(QVariant, url)));
    QCOMPARE(taken.toString(), path);
}

void tst_GeoTagPage::folderDialogsConfirmTheShownFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("imagesBefore"); // image folder chosen before, under the test folder
    QTest::addColumn<QString>("saveBefore"); // save folder chosen before
    QTest::addColumn<QString>("opensAt"); // "" for wherever the dialog opens by itself

    // Where the dialog opens without an earlier choice depends on the system, so this row leaves
    // opensAt empty and the test takes whatever folder is shown.
    QTest::newRow("image folder, first choice") << "imageDirectoryButton"
                                                << "imageDirectoryDialog"
                                                << "imageDirectory"
                                                << ""
                                                << ""
                                                << "";
    QTest::newRow("image folder, chosen before") << "imageDirectoryButton"
                                                 << "imageDirectoryDialog"
                                                 << "imageDirectory"
                                                 << "photos"
                                                 << ""
                                                 << "photos";
    // With no save folder chosen the dialog starts at the image folder; the next row shows that an
    // earlier save folder comes before it.
    QTest::newRow("save folder, at the image folder") << "saveDirectoryButton"
                                                      << "saveDirectoryDialog"
                                                      << "saveDirectory"
                                                      << "photos"
                                                      << ""
                                                      << "photos";
    QTest::newRow("save folder, chosen before") << "saveDirectoryButton"
                                                << "saveDirectoryDialog"
                                                << "saveDirectory"
                                                << "photos"
                                                << "tagged"
                                                << "tagged";
}

// The folder the dialog shows is taken with one "Open", with nothing to pick inside it first: Qt's
// own dialog greys out "Open" until a folder is selected.
void tst_GeoTagPage::folderDialogsConfirmTheShownFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, property);
    QFETCH(QString, imagesBefore);
    QFETCH(QString, saveBefore);
    QFETCH(QString, opensAt);
    // The folders must exist before the setters see them, or they would be refused as invalid.
    for (const QString& name : { imagesBefore, saveBefore }) {
        if (!name.isEmpty()) {
            QVERIFY(QDir().mkpath(_dir->filePath(name)));
        }
    }
    QObject* const controller = _controller();
    // An empty value is skipped, since setting it would be an error and not the same as no choice.
    if (!imagesBefore.isEmpty()) {
        controller->setProperty("imageDirectory", _dir->filePath(imagesBefore));
    }
    if (!saveBefore.isEmpty()) {
        controller->setProperty("saveDirectory", _dir->filePath(saveBefore));
    }

    _click(qPrintable(button));
    QObject* const folderDialog = _child(qPrintable(dialog));
    QTRY_VERIFY(folderDialog->property("visible").toBool());
    const QUrl shown = folderDialog->property("currentFolder").toUrl();
    QVERIFY(shown.isLocalFile());
    if (!opensAt.isEmpty()) {
        QCOMPARE(shown, QUrl::fromLocalFile(_dir->filePath(opensAt)));
    }
    // The shown folder has to be selected already. accept() below is called directly and bypasses
    // the "Open" button, so this comparison is what covers the greyed-out case.
    QCOMPARE(folderDialog->property("selectedFolder").toUrl(), shown);
    _screenshot(QStringLiteral("%1-%2").arg(dialog, opensAt.isEmpty() ? QStringLiteral("first") : opensAt));
    QVERIFY(QMetaObject::invokeMethod(folderDialog, "accept"));
    // The controller holds the path with the platform's separators, while the URL has forward
    // slashes, so the expected value is converted first.
    QCOMPARE(controller->property(qPrintable(property)).toString(), QDir::toNativeSeparators(shown.toLocalFile()));
}

// The macro must not create an application, because initTestCase() makes the test's own and a
// process can have just one.
QTEST_APPLESS_MAIN(tst_GeoTagPage)
#include "tst_GeoTagPage.moc"
