/*
 * Boots the real application once and drives its root window through Qt Test: the first-run
 * prompts, the Fly view, the settings view and single settings pages. The set-up points settings,
 * credentials and runtime files at test locations before the application object exists, and the
 * tear-down takes things apart in the opposite direction. In between, the tests share one window,
 * the settings singletons and the _page slot, so a value that a test changes stays for the tests
 * after it unless it is put back. Pages are reached in two ways, either loaded alone through
 * loadPage() or shown by the settings view's showPage. What a control shows is then compared with
 * the Fact behind it and with what QSettings holds.
 */
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "KVXApplication.h"
#include "KVXCredentialStore.h"
#include "KVXLoggingCategory.h"
#include "KVXSerialPortInfo.h"
#include "KVXTestApp.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "RemoteIDSettings.h"
#include "SettingsManager.h"
#include "TestVehicle.h"
#include "UDPConfiguration.h"
#include "VideoSettings.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QUdpSocket>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <memory>

// The real root window after a normal boot: its first-run prompts, the Application Settings view
// and every settings page.
class tst_AppSettingsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs these slots in the order of their declaration, so this one stays first: it
    // needs the prompts that an empty settings store brings up, and an open prompt would lie over
    // the pages that later tests click on.
    void firstRunPromptsInOrder();
    // Stays ahead of the tests that call showSettingsTool, because it expects the settings view to
    // be still hidden.
    void flyViewShownFirst();
    void everyPageLoads_data();
    void everyPageLoads();
    void pageButtonsSwitchPages();
    void switchEditsItsFact();
    void credentialFieldsMasked();
    void emitHeartbeatSwitch();
    void vehicleServicePagesShown_data();
    void vehicleServicePagesShown();
    void remoteIdRegionSwitchesOperatorID();
    void remoteIdLatitudeOutOfRangeRefused();
    void systemIdOutOfRangeRefused_data();
    void systemIdOutOfRangeRefused();
    void remoteIdNmeaDeviceShowsTheStoredEntry_data();
    void remoteIdNmeaDeviceShowsTheStoredEntry();
    void loggingCategoriesOffered();
    void pagesShowTextsWhole_data();
    void pagesShowTextsWhole();
    void videoSourcesFollowCameras();
    void dependentControlsFollowTheirSwitch_data();
    void dependentControlsFollowTheirSwitch();
    void pageSwitchRefusedWhileFieldInError();

private:
    // Gives null when nothing under root matches. The matcher may also be used as a visitor: if it
    // returns false for each item, the search runs through the whole tree, which is how
    // pagesShowTextsWhole() collects its findings.
    QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const;
    QQuickItem* findByText(QQuickItem* root, const QString& text) const;
    QObject* settingsView() const;
    QQuickItem* loadPage(const QString& url);

    // Holds the settings files, so it has to outlive _app.
    std::unique_ptr<QTemporaryDir> _dir;
    // Qt's application classes refer to the argc and argv they were given for as long as they
    // live, so these must be released after _app and not before.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    // Borrowed from the application and not deleted here. It is set once setUp() has run and must
    // not be used after tearDown().
    QQuickWindow* _window = nullptr;
    // Owns the page that a test loaded on its own. Resetting it deletes the page, and with it each
    // item pointer that was found inside. A page left here stays over the window's content until
    // the next reset, so tests that click in the settings view reset it first.
    std::unique_ptr<QObject> _page;
};

// The redirections come first so that start-up already works with the test locations. If the
// application were built earlier, it could read or write settings before they took effect.
void tst_AppSettingsView::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    // setPath() does not reach QSettings objects that exist already, so it has to come before
    // anything opens the settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    // One application object for all: Qt's animation timer outlives an application object.
    _args = std::make_unique<TestArguments>();
    // The arguments are handed over as a reference and a pointer into _args, which is why they
    // live in a member and not in a local variable.
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), false);
    // Placed between the constructor and setUp(), so the choice stands before the rest of the
    // start-up runs.
    keepUdpAutoConnectOff();
    _app->setUp();
    _window = KVXApplication::rootQuickWindow();
    QVERIFY(_window);
}

// Goes backwards through the set-up: the page is deleted while its QML engine still exists, the
// arguments go after the application that refers to them, and the settings directory goes last.
void tst_AppSettingsView::cleanupTestCase()
{
    _page.reset();
    _app->tearDown();
    _app.reset();
    _args.reset();
    _dir.reset();
}

// Qt Test calls this before each data row as well as before each plain test, so the check for
// warnings is renewed for each of them. A test that provokes a warning on purpose has to announce
// it with QTest::ignoreMessage() first, as firstRunPromptsInOrder() does.
void tst_AppSettingsView::init()
{
    failOnUnexpectedWarnings();
}

// Searches depth first. The root itself is tried before its children, and one child's subtree is
// finished before the next child is looked at, so with several matches a parent wins over its
// descendants and an earlier sibling over a later one. A null root counts as nothing found, which
// lets a failed cast be passed in directly.
QQuickItem* tst_AppSettingsView::findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const
{
    if (!root) {
        return nullptr;
    }
    if (match(root)) {
        return root;
    }
    // childItems() follows the visual tree, which differs from the QObject tree that
    // findChildren() walks: an item can be drawn under one parent and owned by another.
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, match)) {
            return found;
        }
    }
    return nullptr;
}

// Looks for a checkable control with exactly this text. property() returns an invalid QVariant for
// a name the object lacks, so isValid() asks whether there is a checked state at all, not whether
// it is on. A plain label with the same words is thereby passed over.
QQuickItem* tst_AppSettingsView::findByText(QQuickItem* root, const QString& text) const
{
    return findItem(root, [&text](QQuickItem* item) {
        return item->property("text").toString() == text && item->property("checked").isValid();
    });
}

// Recognises the view by its currentPageName property and searches again at each call, so no
// pointer is kept. The result is null if no item in the window has that property.
QObject* tst_AppSettingsView::settingsView() const
{
    return findItem(
        _window->contentItem(), [](QQuickItem* item) { return item->property("currentPageName").isValid(); });
}

// Builds a page outside the settings view and lays it over the window's content. The caller gets a
// borrowed pointer: _page owns the object, and the next loadPage() or reset deletes it. The result
// is null if the QML does not compile or if its root object is not a visual item.
QQuickItem* tst_AppSettingsView::loadPage(const QString& url)
{
    QQmlComponent component(_app->qmlAppEngine(), QUrl(url));
    // A qrc URL is loaded synchronously, so a component that is not ready at this point has failed
    // and is not just still loading.
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // create() runs before reset() deletes the previous page, so for a moment both pages exist.
    _page.reset(component.create());
    auto* item = qobject_cast<QQuickItem*>(_page.get());
    if (item) {
        // An item without a visual parent belongs to no window: it is not drawn and receives no
        // mouse events. This call sets the visual parent only, and ownership stays with _page.
        item->setParentItem(_window->contentItem());
        // A starting size for tests that only read properties. A test that needs more of the page
        // within reach of the mouse enlarges it afterwards, as systemIdOutOfRangeRefused() does.
        item->setSize(QSizeF(800, 600));
    }
    return item;
}

// Closes each prompt and waits for the next one, while the stored list of shown ids grows from "1"
// to "1,2". While the units prompt is open, the credential store is made to fail, which shows that
// its notice is held back until no prompt is left.
void tst_AppSettingsView::firstRunPromptsInOrder()
{
    AppSettings* appSettings = SettingsManager::instance()->appSettings();
    // Each prompt lies inside a small window with all its choices; its explanation wraps.
    const QSize before = _window->size();
    // A failed QVERIFY or QCOMPARE returns from the function at once, so the size is restored by a
    // guard and not by a last line that might not be reached.
    const auto restore = qScopeGuard([this, before] { _window->resize(before); });
    _window->resize(1280, 800);
    QTRY_COMPARE(_window->size(), QSize(1280, 800));
    // Counts the visible combo boxes of a prompt. It gives -1 if the prompt has no laid-out frame
    // yet, reaches outside the window, or has a box outside its own frame. No expected count
    // equals -1, so QTRY_COMPARE keeps polling until the prompt is in place.
    const auto visibleChoices = [this](QObject* prompt) {
        auto* const frame = prompt->property("background").value<QQuickItem*>();
        auto* const content = prompt->property("contentItem").value<QQuickItem*>();
        if (!frame || !content || frame->width() <= 0) {
            return -1;
        }
        // Frame and boxes are both mapped to scene coordinates, so contains() compares rectangles
        // in the same system however deep the boxes are nested.
        const QRectF shown = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        if (!QRectF(0, 0, _window->width(), _window->height()).contains(shown)) {
            return -1;
        }
        int count = 0;
        QList<QQuickItem*> items = content->childItems();
        // A work list in place of recursion: each item taken from the front adds its own children
        // at the back, so boxes are found at any depth.
        while (!items.isEmpty()) {
            QQuickItem* const item = items.takeFirst();
            items += item->childItems();
            // The type is asked for by name because Qt Quick Controls offers no public C++ class
            // for its combo box. inherits() also accepts types derived from it in QML.
            if (item->inherits("QQuickComboBox") && item->isVisible()) {
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (box.width() <= 0 || !shown.contains(box)) {
                    return -1;
                }
                count++;
            }
        }
        return count;
    };

    QTRY_VERIFY(_window->property("_currentPrompt").value<QObject*>());
    QObject* units = _window->property("_currentPrompt").value<QObject*>();
    QCOMPARE(units->property("promptId").toInt(), 1);
    QTRY_COMPARE(visibleChoices(units), 5);

    // The credential store's notice, arriving while the prompts run, once covered them.
    KVXMemoryCredentialBackend& store = useTestCredentialStore();
    // Two writes fail while the store is unavailable, and together they must lead to one held
    // message and later to one dialog, not two.
    store.setAvailable(false);
    // Has to be set before the warning is logged. It stands for a single message, so the second
    // failed write below is expected to log nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Credential store not reachable")));
    QVERIFY(!KVXCredentialStore::write(QStringLiteral("mapboxToken"), QStringLiteral("token")));
    QVERIFY(!KVXCredentialStore::write(QStringLiteral("esriToken"), QStringLiteral("token")));
    store.setAvailable(true);
    useTestCredentialStore();
    // Searches the QObject children because a popup is a QObject and not an item, so findItem()
    // would not come across it. The text is compared by its beginning only, which leaves the rest
    // of the notice free to change.
    const auto noticeDialogs = [this] {
        int count = 0;
        for (QObject* object : _window->contentItem()->findChildren<QObject*>()) {
            count += object->inherits("QQuickPopup")
                    && object->property("text").toString().startsWith(
                        QStringLiteral("The operating system's credential store is not available."))
                ? 1
                : 0;
        }
        return count;
    };
    // The notice has arrived and is waiting: one message is held and no dialog is open as long as
    // the units prompt is up.
    QTRY_COMPARE(_window->property("_heldMessageCount").toInt(), 1);
    QCOMPARE(noticeDialogs(), 0);

    // The popup's C++ class is private to Qt, so its close() is called by name through the
    // meta-object system.
    QVERIFY(QMetaObject::invokeMethod(units, "close"));
    QTRY_COMPARE(appSettings->firstRunPromptIdsShown()->rawValue().toString(), QStringLiteral("1"));

    QTRY_VERIFY(_window->property("_currentPrompt").value<QObject*>());
    QObject* vehicle = _window->property("_currentPrompt").value<QObject*>();
    QCOMPARE(vehicle->property("promptId").toInt(), 2);
    QTRY_COMPARE(visibleChoices(vehicle), 2);
    QVERIFY(QMetaObject::invokeMethod(vehicle, "close"));
    QTRY_COMPARE(appSettings->firstRunPromptIdsShown()->rawValue().toString(), QStringLiteral("1,2"));
    QTRY_COMPARE(_window->property("_currentPrompt").value<QObject*>(), nullptr);
    // Once, after the last prompt.
    QTRY_COMPARE(noticeDialogs(), 1);
    QCOMPARE(_window->property("_heldMessageCount").toInt(), 0);
    // A notice beside the work: it neither blocks nor dims the window.
    QObject* const notice = _window->contentItem()->findChild<QObject*>(QStringLiteral("appNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->property("opened").toBool());
    QVERIFY(!notice->property("modal").toBool());
    QVERIFY(!notice->property("dim").toBool());
    // Taken away so that the notice does not lie over the pages that later tests work on.
    QMetaObject::invokeMethod(notice, "close");
}

void tst_AppSettingsView::flyViewShownFirst()
{
    // The window opens on the Fly view; the settings view waits on its first page.
    QObject* view = settingsView();
    QVERIFY(view);
    QVERIFY(!view->property("visible").toBool());
    auto* flyView = _window->findChild<QQuickItem*>(QStringLiteral("flyView"));
    QVERIFY(flyView);
    QVERIFY(flyView->isVisible());
    QCOMPARE(view->property("currentPageName").toString(), QStringLiteral("General"));
    // A QML function with untyped parameters takes each argument as a QVariant. An empty one names
    // no page, while pageSwitchRefusedWhileFieldInError() passes a page title in the same place to
    // open that page.
    QVERIFY(QMetaObject::invokeMethod(_window, "showSettingsTool", Q_ARG(QVariant, QVariant())));
    // Checked without waiting: both views must have changed over by the time the call returns. The
    // settings view stays in front for the tests that follow.
    QVERIFY(view->property("visible").toBool());
    QVERIFY(!flyView->isVisible());
}

void tst_AppSettingsView::vehicleServicePagesShown_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    // Two pages at two window sizes give four rows. The names are QML file names without their
    // ending, as the test puts them into a qrc path.
    for (const char* page : { "RemoteIDSettings", "PX4LogTransferSettings" }) {
        QTest::addRow("%s 1920x1080", page) << QString::fromLatin1(page) << QSize(1920, 1080);
        QTest::addRow("%s 1280x800", page) << QString::fromLatin1(page) << QSize(1280, 800);
    }
}

// With KVX_SCREENSHOT_DIR set, each page is saved there as a PNG for a look.
void tst_AppSettingsView::vehicleServicePagesShown()
{
    QFETCH(QString, page);
    QFETCH(QSize, size);
    const QSize before = _window->size();
    _window->resize(size);
    // On the window's own background, as the settings view shows its pages.
    QQmlComponent component(_app->qmlAppEngine());
    // The Loader fills the rectangle, so the page takes on whatever size the rectangle is given
    // below. setData() gets no base URL here, hence the full qrc path: a relative one would have
    // nothing to be resolved against.
    component.setData(QStringLiteral("import QtQuick\nimport Korvane.Palette\n"
                                     "Rectangle { color: _palette.window; KVXPalette { id: _palette }\n"
                                     "Loader { anchors.fill: parent; source: \"qrc:/qml/%1.qml\" } }")
                          .arg(page)
                          .toUtf8(),
        QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    _page.reset(component.create());
    auto* const item = qobject_cast<QQuickItem*>(_page.get());
    QVERIFY(item);
    item->setParentItem(_window->contentItem());
    item->setSize(size);
    // Waits for two drawn frames so that the layout for the new size is in the picture. Each wait
    // ends after 500 ms at the latest and its result is not checked, so a platform that swaps no
    // frames adds one second and does not fail here.
    for (int frame = 0; frame < 2; frame++) {
        QSignalSpy swapped(_window, &QQuickWindow::frameSwapped);
        _window->update();
        swapped.wait(500);
    }
    const QImage image = _window->grabWindow();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // The page and the size make up the file name, for example RemoteIDSettings-1280x800.png,
        // so the rows do not overwrite each other's pictures.
        QVERIFY(image.save(
            QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(page).arg(size.width()).arg(size.height()))));
    }
    _page.reset();
    _window->resize(before);
}

// Changes only the facts while the page is open and touches none of its controls. Region 1 has to
// turn sendOperatorID on, and going back to region 0 has to move locationType from 2 to 1. Each
// check follows directly on the change, so these reactions must run within setRawValue() and not
// later from the event loop.
void tst_AppSettingsView::remoteIdRegionSwitchesOperatorID()
{
    RemoteIDSettings* const settings = SettingsManager::instance()->remoteIDSettings();
    QVERIFY(loadPage(QStringLiteral("qrc:/qml/RemoteIDSettings.qml")));
    // The switch has to be off at the start, otherwise finding it on after the change of region
    // would prove nothing.
    QVERIFY(!settings->sendOperatorID()->rawValue().toBool());
    settings->locationType()->setRawValue(2);
    settings->region()->setRawValue(1);
    QVERIFY(settings->sendOperatorID()->rawValue().toBool());
    settings->region()->setRawValue(0);
    QCOMPARE(settings->locationType()->rawValue().toInt(), 1);
    // Set back by hand, as the later tests share the same settings object.
    settings->sendOperatorID()->setRawValue(false);
    _page.reset();
}

// The fixed latitude keeps to -90 ... 90 whatever is typed into its field: 91 shows the validation
// error and the stored value stays; a latitude within the range is taken.
void tst_AppSettingsView::remoteIdLatitudeOutOfRangeRefused()
{
    RemoteIDSettings* const settings = SettingsManager::instance()->remoteIDSettings();
    settings->locationType()->setRawValue(2); // fixed: the field is enabled
    // A known value within the range, to tell apart a refused input, which leaves 47.5, from one
    // that is cut down to the nearest limit, which would leave 90.
    settings->latitudeFixed()->setRawValue(47.5);
    _window->resize(1920, 1080);
    QQuickItem* const page = loadPage(QStringLiteral("qrc:/qml/RemoteIDSettings.qml"));
    QVERIFY(page);
    // Gives the page the whole window, so that the field can lie inside it and the click at its
    // centre arrives.
    page->setSize(_window->size());
    QQuickItem* const labelled
        = findItem(page, [](QQuickItem* item) { return item->objectName() == QStringLiteral("latitudeFixedField"); });
    QVERIFY(labelled);
    // The object name belongs to the labelled control around the input. The text field inside is
    // the one that takes the focus and carries validationError.
    auto* const field = labelled->property("textField").value<QQuickItem*>();
    QVERIFY(field && field->isEnabled());
    QTRY_VERIFY(field->isVisible() && field->width() > 0);

    // Enters text the way an operator does: a click for the focus, Ctrl+A and Delete to empty the
    // field, one key press per character and Return to finish. Setting the text property instead
    // would bypass the field's handling of typed input. toLatin1() is enough for digits, sign and
    // decimal point.
    const auto type = [this, field](const QString& text) {
        const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(_window, Qt::Key_Delete);
        for (const QChar character : text) {
            QTest::keyClick(_window, character.toLatin1());
        }
        QTest::keyClick(_window, Qt::Key_Return);
    };
    type(QStringLiteral("91"));
    QTRY_VERIFY(field->property("validationError").toBool());
    QCOMPARE(settings->latitudeFixed()->rawValue().toDouble(), 47.5);
    // The second argument is the fallback for a key that was never written. Either way the result
    // is 47.5 unless the refused 91 has reached the settings file.
    QCOMPARE(QSettings().value(QStringLiteral("RemoteID/latitudeFixed"), 47.5).toDouble(), 47.5);

    type(QStringLiteral("-45.25"));
    QTRY_COMPARE(settings->latitudeFixed()->rawValue().toDouble(), -45.25);
    QVERIFY(!field->property("validationError").toBool());
    settings->locationType()->setRawValue(0);
    _page.reset();
}

// The ground station's MAVLink system id keeps to 1 ... 255 whatever is typed: a refused id shows the
// validation error, is not taken, and the field shows the id in use again once it is left.
void tst_AppSettingsView::systemIdOutOfRangeRefused_data()
{
    QTest::addColumn<QString>("typed");
    // The id expected afterwards. The rows that must be refused repeat 255, the id in use before
    // typing, and the test tells refusal by that number, so a row for an accepted id must not use
    // 255.
    QTest::addColumn<int>("systemId");

    QTest::newRow("beyond 255") << QStringLiteral("300") << 255;
    QTest::newRow("zero") << QStringLiteral("0") << 255;
    QTest::newRow("in range") << QStringLiteral("42") << 42;
}

void tst_AppSettingsView::systemIdOutOfRangeRefused()
{
    QFETCH(QString, typed);
    QFETCH(int, systemId);

    MAVLinkProtocol* const protocol = MAVLinkProtocol::instance();
    // Each row starts from 255, whatever the row before it left behind.
    protocol->setSystemId(255);
    _window->resize(1920, 1080);
    QQuickItem* const page = loadPage(QStringLiteral("qrc:/qml/TelemetrySettings.qml"));
    QVERIFY(page);
    page->setSize(_window->size());
    QQuickItem* const field
        = findItem(page, [](QQuickItem* item) { return item->objectName() == QStringLiteral("mavlinkSystemIdField"); });
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible() && field->width() > 0);
    QCOMPARE(field->property("text").toString(), QStringLiteral("255"));

    const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_window, Qt::Key_Delete);
    for (const QChar character : typed) {
        QTest::keyClick(_window, character.toLatin1());
    }
    QTest::keyClick(_window, Qt::Key_Return);
    // With 300 or 0 the id remains 255, so the error must show. With 42 the expected id is 42,
    // refused is false and the error must stay clear.
    const bool refused = systemId == 255;
    QCOMPARE(field->property("validationError").toBool(), refused);
    QCOMPARE(protocol->systemId(), systemId);

    // Leaving the field: it shows the id in use.
    QTest::keyClick(_window, Qt::Key_Tab);
    QTRY_VERIFY(!field->hasActiveFocus());
    QCOMPARE(field->property("text").toString(), QString::number(systemId));
    QVERIFY(!field->property("validationError").toBool());
    // Changes the id from C++ while the page is open, to check that the field follows the protocol
    // object and not just its own input. It also puts the id back for the next test.
    protocol->setSystemId(255);
    QCOMPARE(field->property("text").toString(), QStringLiteral("255"));
    _page.reset();
}

void tst_AppSettingsView::remoteIdNmeaDeviceShowsTheStoredEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("shown");
    // Whether the baud rate row is to be visible: a stored serial port needs it even while
    // unplugged, "Disabled" and "UDP Port" do not.
    QTest::addColumn<bool>("baudrate");
    QTest::newRow("disabled") << "Disabled" << QStringList() << "Disabled" << false;
    QTest::newRow("UDP port") << "UDP Port" << QStringList() << "UDP Port" << false;
    QTest::newRow("unplugged, no port listed")
        << "/dev/ttyUSB7" << QStringList() << "/dev/ttyUSB7 (not present)" << true;
    QTest::newRow("unplugged, another listed")
        << "/dev/ttyUSB7" << QStringList { QStringLiteral("/dev/ttyACM3") } << "/dev/ttyUSB7 (not present)" << true;
}

// The Remote ID page's external NMEA receiver shows the stored device, as the link page does: an
// unplugged port that the link manager will open when it returns never reads "Disabled".
void tst_AppSettingsView::remoteIdNmeaDeviceShowsTheStoredEntry()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ports);
    QFETCH(QString, shown);
    QFETCH(bool, baudrate);
    QList<KVXSerialPortInfo> infos;
    for (const QString& port : ports) {
        KVXSerialPortInfo::Description description;
        // The part after the last slash, so "/dev/ttyACM3" becomes "ttyACM3", while systemLocation
        // keeps the full path.
        description.portName = port.section(QLatin1Char('/'), -1);
        description.systemLocation = port;
        infos << KVXSerialPortInfo(description);
    }
    KVXSerialPortInfo::overrideAvailablePorts(infos);
    // Takes the made-up port list away again even if a check below ends the test early.
    const auto restore = qScopeGuard([] { KVXSerialPortInfo::restoreAvailablePorts(); });
    // A new serial configuration makes the link manager read the port list again.
    delete LinkManager::instance()->createConfiguration(LinkConfiguration::TypeSerial, QStringLiteral("ports"));
    // Makes sure that the override has reached the link manager before the page is judged by it.
    QCOMPARE(LinkManager::instance()->serialPorts(), ports);
    AutoConnectSettings* const autoConnect = SettingsManager::instance()->autoConnectSettings();
    autoConnect->autoConnectNmeaPort()->setRawValue(stored);
    // Set before the page is loaded, as the receiver's controls are expected to be visible with
    // this location type.
    SettingsManager::instance()->remoteIDSettings()->locationType()->setRawValue(1);

    QQuickItem* const page = loadPage(QStringLiteral("qrc:/qml/RemoteIDSettings.qml"));
    QVERIFY(page);
    QQuickItem* const device
        = findItem(page, [](QQuickItem* item) { return item->objectName() == QStringLiteral("ridNmeaDevice"); });
    QVERIFY(device);
    QVERIFY(device->isVisible());
    // The suffix belongs to the display only: "/dev/ttyUSB7" is shown as "/dev/ttyUSB7 (not
    // present)" both with an empty list and with only ttyACM3 listed. That is why the stored value
    // is compared separately further down.
    QTRY_COMPARE(device->property("currentText").toString(), shown);
    QQuickItem* const baudrateRow
        = findItem(page, [](QQuickItem* item) { return item->objectName() == QStringLiteral("ridNmeaBaudrateRow"); });
    QVERIFY(baudrateRow);
    QCOMPARE(baudrateRow->isVisible(), baudrate);
    // Opening the page changes nothing stored.
    QCOMPARE(autoConnect->autoConnectNmeaPort()->rawValue().toString(), stored);
    // Leaves no receiver configured for the tests that follow.
    autoConnect->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    _page.reset();
}

// Every category the program documents is registered by the file that owns it, so the console's
// "Set Logging" popup offers it and "--logging" reaches it: the popup's list is the register's.
void tst_AppSettingsView::loggingCategoriesOffered()
{
    // Checked as a subset of what the popup offers: a newly registered category does not fail this
    // part, but one that is renamed or dropped does. The comparison is case-sensitive.
    const QStringList documented { "APMFirmwarePluginLog", "APMParameterMetaDataLog", "APMParameterMetaDataVerboseLog",
        "APMSensorsComponentControllerLog", "APMSensorsComponentControllerVerboseLog", "ActuatorsConfigLog",
        "CameraControlLog", "CameraControlVerboseLog", "CameraIOLog", "CameraIOLogVerbose", "CameraSectionLog",
        "CompInfoGeneralLog", "CompInfoParamLog", "ComponentInformationCacheLog", "ComponentInformationTranslationLog",
        "CorridorScanComplexItemLog", "ESP8266ComponentControllerLog", "EventsLog", "FTPManagerLog",
        "FirmwarePluginLog", "FirmwareUpgradeLog", "FirmwareUpgradeVerboseLog", "FixedWingLandingComplexItemLog",
        "FlightPathSegmentLog", "GeoFenceControllerLog", "GeoFenceManagerLog", "GimbalLog",
        "GuidedActionsControllerLog", "JoystickConfigControllerLog", "LandingComplexItemLog", "LocalizationLog",
        "MissionCommandsLog", "MissionControllerLog", "MissionItemLog", "MissionManagerLog", "MissionSettingsItemLog",
        "PX4AirframeLoaderLog", "PX4ParameterMetaDataLog", "ParameterManagerDebugCacheFailureLog",
        "ParameterManagerLog", "ParameterManagerVerbose1Log", "ParameterManagerVerbose2Log", "PlanManagerLog",
        "PlanMasterControllerLog", "RadioComponentControllerLog", "RadioComponentControllerVerboseLog",
        "RallyPointControllerLog", "RallyPointManagerLog", "RemoteIDManagerLog", "SensorsComponentControllerLog",
        "StandardModesLog", "StructureScanComplexItemLog", "SurveyComplexItemLog", "SyslinkComponentControllerLog",
        "TerrainProfileLog", "TransectStyleComplexItemLog", "VTOLLandingComplexItemLog", "VehicleLog", "VideoAllLog",
        "VideoReceiverLog", "kvx.adsb.adsbtcplink", "kvx.adsb.adsbvehicle", "kvx.adsb.adsbvehiclemanager",
        "kvx.analyzeview.exifparser", "kvx.analyzeview.geotagcontroller", "kvx.analyzeview.geotagworker",
        "kvx.analyzeview.logdownloadcontroller", "kvx.analyzeview.mavlinkchartcontroller",
        "kvx.analyzeview.mavlinkconsolecontroller", "kvx.analyzeview.mavlinkinspectorcontroller",
        "kvx.analyzeview.mavlinkmessage", "kvx.analyzeview.mavlinkmessagefield", "kvx.analyzeview.mavlinksystem",
        "kvx.analyzeview.px4logparser", "kvx.analyzeview.ulogparser", "kvx.api.kvxcoreplugin",
        "kvx.api.kvxflyviewoptions", "kvx.api.kvxoptions", "kvx.api.qmlcomponentinfo", "kvx.audio.audiooutput",
        "kvx.camera.camerametadata", "kvx.camera.kvxcameramanager", "kvx.comms.bluetoothlink",
        "kvx.comms.kvxserialportinfo", "kvx.comms.linkinterface", "kvx.comms.linkmanager",
        "kvx.comms.linkmanager:verbose", "kvx.comms.logreplaylink", "kvx.comms.mavlinkprotocol", "kvx.comms.seriallink",
        "kvx.comms.tcplink", "kvx.comms.udpiodevice", "kvx.comms.udplink", "kvx.compression.kvxlzma",
        "kvx.compression.kvxzlib", "kvx.factsystem.factcontrols.factpanelcontroller",
        "kvx.firmwareplugin.firmwarepluginmanager", "kvx.followme", "kvx.gps.drivers", "kvx.gps.gpsmanager",
        "kvx.gps.gpsprovider", "kvx.gps.gpsrtk", "kvx.gps.gpsrtkfactgroup", "kvx.gps.rtcmmavlink",
        "kvx.joystick.joystick", "kvx.joystick.joystickmanager", "kvx.joystick.joysticksdl",
        "kvx.joystick.joystickvalues", "kvx.kvxapplication", "kvx.mavlink.imageprotocolmanager",
        "kvx.mavlink.kvxmavlink", "kvx.mavlink.statustexthandler", "kvx.missionmanager.missioncommandtree",
        "kvx.positionmanager.positionmanager", "kvx.positionmanager.simulatedposition",
        "kvx.qmlcontrols.editpositiondialogcontroller", "kvx.qmlcontrols.kvxfiledialogcontroller",
        "kvx.qmlcontrols.mavlinkaction", "kvx.qmlcontrols.mavlinkactionmanager",
        "kvx.qmlcontrols.parametereditorcontroller", "kvx.qmlcontrols.rcchannelmonitorcontroller",
        "kvx.qmlcontrols.rctoparamdialogcontroller", "kvx.qmlcontrols.screentoolscontroller",
        "kvx.qtlocation.kvxcachedtileset", "kvx.qtlocation.qmlcontrol.kvxmapenginemanagerlog",
        "kvx.qtlocationplugin.kvxmapengine", "kvx.qtlocationplugin.kvxmapurlengine",
        "kvx.qtlocationplugin.kvxtilecacheworker", "kvx.qtlocationplugin.mapprovider",
        "kvx.qtlocationplugin.qgeofiletilecachekvx", "kvx.qtlocationplugin.qgeomapreplykvx",
        "kvx.qtlocationplugin.qgeoserviceproviderfactorykvx", "kvx.qtlocationplugin.qgeotiledmapkvx",
        "kvx.qtlocationplugin.qgeotiledmappingmanagerengine", "kvx.qtlocationplugin.qgeotilefetcherkvx",
        "kvx.settings.settingsmanager", "kvx.terrain.terrainquery", "kvx.terrain.terrainquery.verbose",
        "kvx.terrain.terrainquerycopernicus", "kvx.terrain.terrainqueryinterface", "kvx.terrain.terraintile",
        "kvx.terrain.terraintilecopernicus", "kvx.terrain.terraintilemanager", "kvx.utilities.deviceinfo",
        "kvx.utilities.kvxfiledownload", "kvx.utilities.statemachine",
        "kvx.vehicle.components.componentinformationmanager", "kvx.vehicle.initialconnectstatemachine",
        "kvx.vehicle.mavlinklogmanager", "kvx.vehicle.multivehiclemanager", "kvx.vehicle.terrainprotocolhandler",
        "kvx.vehicle.vehiclelinkmanager", "kvx.videomanager.subtitlewriter", "kvx.videomanager.videomanager",
        "kvx.videomanager.videoreceiver.gstreamer", "kvx.videomanager.videoreceiver.gstreamer.api",
        "test.analyzeview.logentry" };
    QQmlComponent component(
        _app->qmlAppEngine(), QUrl(QStringLiteral("qrc:/qml/Korvane/Controls/LoggingCategoriesPopup.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The parent is passed at creation because a popup must belong to an item in a window before
    // open() can show it.
    std::unique_ptr<QObject> popup(component.createWithInitialProperties(
        { { QStringLiteral("parent"), QVariant::fromValue<QObject*>(_window->contentItem()) } }));
    QVERIFY(popup);
    QVERIFY(QMetaObject::invokeMethod(popup.get(), "open"));
    QTRY_VERIFY(popup->property("opened").toBool());
    const QStringList offered = popup->property("_allCategories").toStringList();
    // Missing names are collected first and reported together, so one run shows the complete gap
    // and not just its first entry.
    QStringList missing;
    for (const QString& name : documented) {
        if (!offered.contains(name)) {
            missing << name;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    // Compares the two as lists, so the order and any duplicates have to agree as well.
    QCOMPARE(offered, KVXLoggingCategoryRegister::instance()->registeredCategories());
    // The replay link and its controller each declare the replay category.
    QCOMPARE(offered.count(QStringLiteral("kvx.comms.logreplaylink")), 2);
    QVERIFY(QMetaObject::invokeMethod(popup.get(), "close"));

    // As "--logging:SurveyComplexItemLog,VideoAllLog" gives them: the survey's own category and
    // the video categories the switch stands for.
    KVXLoggingCategoryRegister::instance()->applyFilterRules(QStringLiteral("SurveyComplexItemLog,VideoAllLog"));
    // A category object built on the spot takes its state from the filter rules in force for its
    // name, so it can stand for the category that the program itself uses. The corridor scan
    // serves as the counterexample: rules that switched on too much would show there.
    QVERIFY(QLoggingCategory("SurveyComplexItemLog").isDebugEnabled());
    QVERIFY(QLoggingCategory("VideoReceiverLog").isDebugEnabled());
    QVERIFY(!QLoggingCategory("CorridorScanComplexItemLog").isDebugEnabled());
    // Filter rules apply to the whole process, so they are reset here to keep later tests from
    // logging by them.
    QLoggingCategory::setFilterRules(QString());
}

void tst_AppSettingsView::everyPageLoads_data()
{
    QTest::addColumn<QString>("url");
    for (const char* page :
        { "GeneralSettings", "FlyViewSettings", "PlanViewSettings", "VideoSettings", "TelemetrySettings",
            "ADSBServerSettings", "LinkSettings", "MapSettings", "PX4LogTransferSettings", "RemoteIDSettings" }) {
        QTest::newRow(page) << QStringLiteral("qrc:/qml/%1.qml").arg(QLatin1String(page));
    }
    // These three lie outside the directory of the settings pages, so their paths are written out
    // and the row names are chosen freely.
    QTest::newRow("console") << QStringLiteral("qrc:/qml/Korvane/Controls/AppMessages.qml");
    QTest::newRow("units prompt") << QStringLiteral("qrc:/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml");
    QTest::newRow("vehicle prompt") << QStringLiteral("qrc:/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml");
}

// Creates each page without placing it in the window, which is enough to find QML that does not
// compile or whose object cannot be created.
void tst_AppSettingsView::everyPageLoads()
{
    QFETCH(QString, url);
    QQmlComponent component(_app->qmlAppEngine(), QUrl(url));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    _page.reset(component.create());
    QVERIFY(_page);
    // Lets queued work run while the page still exists, so that a warning it causes falls into
    // this row and not into the next one.
    QCoreApplication::processEvents();
    _page.reset();
}

void tst_AppSettingsView::pageButtonsSwitchPages()
{
    QObject* view = settingsView();
    // These are page titles, not file names. "General" comes last, so the view ends on the page it
    // started with.
    for (const char* name : { "Fly View", "Telemetry", "Comm Links", "Maps", "General" }) {
        QVariant shown;
        QVERIFY(QMetaObject::invokeMethod(
            view, "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, QString::fromLatin1(name))));
        // showPage reports whether it has switched, and the title is compared as well, so that a
        // true result alone is not enough.
        QVERIFY2(shown.toBool(), name);
        QCOMPARE(view->property("currentPageName").toString(), QLatin1String(name));
    }
    // A title that no page has must be answered with false.
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(
        view, "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, QStringLiteral("Nope"))));
    QVERIFY(!shown.toBool());
}

// Works with the opposite of whatever is stored, so it does not depend on the default or on
// earlier tests, and puts the old value back at the end.
void tst_AppSettingsView::switchEditsItsFact()
{
    QQuickItem* page = loadPage(QStringLiteral("qrc:/qml/GeneralSettings.qml"));
    QVERIFY(page);
    Fact* muted = SettingsManager::instance()->appSettings()->audioMuted();
    const bool before = muted->rawValue().toBool();
    QQuickItem* toggle = findByText(page, QStringLiteral("Mute all audio output"));
    QVERIFY(toggle);
    QCOMPARE(toggle->property("checked").toBool(), before);
    // Setting checked from outside does not emit clicked(). The test therefore does both steps of
    // a click itself: it changes the state and then calls the signal, on which the switch writes
    // its fact.
    toggle->setProperty("checked", !before);
    QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
    QCOMPARE(muted->rawValue().toBool(), !before);
    // Read through a separate QSettings object, to show that the new value has left the fact and
    // reached the settings.
    QCOMPARE(QSettings().value(QStringLiteral("audioMuted")).toBool(), !before);
    muted->setRawValue(before);
}

void tst_AppSettingsView::credentialFieldsMasked()
{
    QQuickItem* page = loadPage(QStringLiteral("qrc:/qml/MapSettings.qml"));
    QVERIFY(page);
    Fact* token = SettingsManager::instance()->appSettings()->mapboxToken();
    // Finds the field by the fact it is bound to and not by its label. The test for echoMode skips
    // an item that has the same fact but is not a text input itself.
    QQuickItem* field = findItem(page, [token](QQuickItem* item) {
        return item->property("fact").value<QObject*>() == token && item->property("echoMode").isValid();
    });
    QVERIFY(field);
    QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password

    // The counterpart: the account name is no secret and must stay readable, so masking each field
    // on the page would fail here.
    Fact* account = SettingsManager::instance()->appSettings()->mapboxAccount();
    QQuickItem* plain = findItem(page, [account](QQuickItem* item) {
        return item->property("fact").value<QObject*>() == account && item->property("echoMode").isValid();
    });
    QVERIFY(plain);
    QCOMPARE(plain->property("echoMode").toInt(), 0); // TextInput.Normal
}

// Follows the switch from the page to the wire. A simulated vehicle on a local UDP port counts the
// heartbeats it receives: some must arrive at first, none after the switch is turned off, and more
// after it is turned on again.
void tst_AppSettingsView::emitHeartbeatSwitch()
{
    MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
    QVERIFY(vehicles->gcsHeartBeatEnabled());
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    quint16 gcsPort = 0;
    {
        // Binding to port 0 lets the system pick a free port. The inner scope closes the probe at
        // its end, so the link can bind to that same port afterwards.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        gcsPort = probe.localPort();
    }
    LinkManager* const links = LinkManager::instance();
    auto* const config = new UDPConfiguration(QStringLiteral("Heartbeat check"));
    config->setLocalPort(gcsPort);
    config->addHost(QStringLiteral("127.0.0.1"), vehicle.port());
    // The raw pointer is handed over here. From now on the shared pointer is used, also to
    // recognise the link during the clean-up.
    const SharedLinkConfigurationPtr shared = links->addConfiguration(config);
    QVERIFY(links->createConnectedLink(shared));
    // Message id 0 is MAVLink's HEARTBEAT. Comparing the component id counts only those that carry
    // the ground station's own id.
    const auto heartbeats = [&vehicle] {
        int count = 0;
        for (const TestVehicle::Frame& frame : vehicle.receivedOf(0)) {
            count += frame.message.compid == MAVLinkProtocol::componentId() ? 1 : 0;
        }
        return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats() > 0, 5000);

    QQuickItem* page = loadPage(QStringLiteral("qrc:/qml/TelemetrySettings.qml"));
    QVERIFY(page);
    QQuickItem* toggle = findByText(page, QStringLiteral("Emit heartbeat"));
    QVERIFY(toggle);
    QVERIFY(toggle->property("checked").toBool());
    // The operator's click on the switch.
    const auto clickToggle = [this, toggle] {
        // A control that is not laid out yet has no width, and its centre would then be a point on
        // its edge, so the click waits for both conditions.
        QTRY_VERIFY(toggle->isVisible() && toggle->width() > 0);
        const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    clickToggle();
    QTRY_VERIFY(!toggle->property("checked").toBool());
    QVERIFY(!vehicles->gcsHeartBeatEnabled());
    QCOMPARE(QSettings().value(QLatin1String(MultiVehicleManager::gcsHeartbeatEnabledKey)).toBool(), false);
    // A HEARTBEAT written just before the switch may still be on its way; after that, silence for
    // more than two periods.
    QTest::qWait(200);
    // Counted after the short wait, so that late arrivals are included and the next comparison can
    // demand exact equality.
    const int before = heartbeats();
    QTest::qWait(2 * MultiVehicleManager::gcsHeartbeatRateMsecs + 300);
    QCOMPARE(heartbeats(), before);

    clickToggle();
    QTRY_VERIFY(toggle->property("checked").toBool());
    QVERIFY(vehicles->gcsHeartBeatEnabled());
    QCOMPARE(QSettings().value(QLatin1String(MultiVehicleManager::gcsHeartbeatEnabledKey)).toBool(), true);
    // Nothing was received during the silence, so any count above the earlier one comes from the
    // switch being on again.
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats() > before, 3000);
    // The page loaded on its own lies over the settings view and would otherwise be in the
    // pictures taken below.
    _page.reset();

    // With KVX_SCREENSHOT_DIR set, the page as the settings view shows it, at both window sizes.
    const QString screenshots = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        QVERIFY(QDir().mkpath(screenshots));
        QVariant shown;
        QVERIFY(QMetaObject::invokeMethod(
            settingsView(), "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, QStringLiteral("Telemetry"))));
        for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
            _window->resize(size);
            QTest::qWait(200);
            const QImage image = _window->grabWindow();
            QVERIFY(image.save(
                QDir(screenshots)
                    .filePath(QStringLiteral("TelemetrySettings-%1x%2.png").arg(size.width()).arg(size.height()))));
        }
    }

    // The link is looked up by its configuration and disconnected first, so that the configuration
    // is no longer in use when it is removed.
    for (const SharedLinkInterfacePtr& link : links->links()) {
        if (link->linkConfiguration() == shared) {
            link->disconnect();
        }
    }
    links->removeConfiguration(shared.get());
}

void tst_AppSettingsView::pagesShowTextsWhole_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    // Ten pages at two sizes give twenty rows. The names are the titles that showPage expects,
    // unlike the file names in everyPageLoads_data().
    for (const char* page : { "General", "Fly View", "Plan View", "Video", "Telemetry", "ADSB Server", "Comm Links",
             "Maps", "Remote ID", "PX4 Log Transfer" }) {
        for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
            QTest::addRow("%s %dx%d", page, size.width(), size.height()) << QString::fromLatin1(page) << size;
        }
    }
}

// Every page as the settings view shows it: no button, label or field cut short, none running past
// the window's edge. With KVX_SCREENSHOT_DIR set, each is saved there as a PNG.
void tst_AppSettingsView::pagesShowTextsWhole()
{
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QVERIFY(QMetaObject::invokeMethod(_window, "showSettingsTool", Q_ARG(QVariant, QVariant())));
    QObject* const view = settingsView();
    QVERIFY(view);
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(view, "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, page)));
    QVERIFY2(shown.toBool(), qPrintable(page));
    // A save folder deep in a tree, as operators' folders and build trees may be, shows whole.
    Fact* const savePath = SettingsManager::instance()->appSettings()->savePath();
    const QVariant savedPath = savePath->rawValue();
    // The settings object is shared, so the real folder is put back even if the test fails
    // halfway.
    const auto restorePath = qScopeGuard([savePath, savedPath] { savePath->setRawValue(savedPath); });
    savePath->setRawValue(QDir(_dir->path()).filePath(
        QStringLiteral("flight data of the survey campaign of this year/site north of the river, second visit/"
                       "images and telemetry of every flight/Talvenko")));
    _window->resize(size);
    QTRY_COMPARE(_window->size(), size);
    // The first-run prompts, answered elsewhere, would cover the page.
    for (QObject* object : _window->findChildren<QObject*>()) {
        if (object->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(object, "close");
        }
    }
    // The window size is already right at this point, but texts are laid out again on the way to
    // the next frame. Measuring waits for three of them.
    for (int frame = 0; frame < 3; frame++) {
        QSignalSpy swapped(_window, &QQuickWindow::frameSwapped);
        _window->update();
        swapped.wait(500);
    }
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // Spaces are left out of the file name: "PX4 Log Transfer" at 1280x800 becomes
        // settings-PX4LogTransfer-1280x800.png.
        const QString name = QString(page).remove(QLatin1Char(' '));
        QVERIFY(_window->grabWindow().save(QDir(dir).filePath(
            QStringLiteral("settings-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()))));
    }

    QStringList cut;
    // isVisible() already takes the parents into account, but opacity() gives only the item's own
    // value. A child of a fully transparent parent still reports 1, so the loop climbs up to the
    // root to find it.
    const auto shownOnScreen = [](QQuickItem* item) {
        for (QQuickItem* up = item; up; up = up->parentItem()) {
            if (!up->isVisible() || up->opacity() == 0) {
                return false;
            }
        }
        return item->width() > 0 && item->height() > 0;
    };
    // Used as a visitor: the matcher returns false on each path, so the search does not stop
    // early, and its result is ignored. The findings gather in cut.
    findItem(qobject_cast<QQuickItem*>(view), [&](QQuickItem* item) {
        if (!shownOnScreen(item)) {
            return false;
        }
        const QString text = item->property("text").toString();
        // Text sets truncated when it has shortened its content with an ellipsis or dropped lines.
        // For an item without that property the value is invalid and reads as false.
        if (item->property("truncated").toBool()) {
            cut << QStringLiteral("label \"%1\"").arg(text);
        }
        // A field's text scrolled inside it: only its tail shows.
        if (item->inherits("QQuickTextInput") && !text.isEmpty() && item->property("echoMode").toInt() == 0) {
            // The width left for text between the paddings. With a width of 200 and 10 on either
            // side the room is 180: a text 181 wide still passes thanks to the allowance of one
            // pixel for rounding, one 182 wide is reported. Fields with masked input are left out
            // by the echoMode test above.
            const double room
                = item->width() - item->property("leftPadding").toDouble() - item->property("rightPadding").toDouble();
            if (item->property("contentWidth").toDouble() > room + 1) {
                cut << QStringLiteral("field \"%1\"").arg(text);
            }
        }
        // Only the right edge is checked, in window coordinates. At a width of 1280 an item may
        // end at 1281, and one that ends beyond that is reported.
        if (!text.isEmpty() && item->mapToScene(QPointF(item->width(), 0)).x() > size.width() + 1) {
            cut << QStringLiteral("past the edge \"%1\"").arg(text);
        }
        return false;
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void tst_AppSettingsView::dependentControlsFollowTheirSwitch_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("switchText");
    QTest::addColumn<QString>("dependentText");
    // The key under which QSettings holds the switch, written out so that a renamed key fails the
    // test.
    QTest::addColumn<QString>("settingKey");
    QTest::newRow("unarmed logs follow log saving") << "Telemetry"
                                                    << "Save log after each flight"
                                                    << "Save logs even if vehicle was not armed"
                                                    << "telemetrySave";
    QTest::newRow("forwarding host follows forwarding") << "Telemetry"
                                                        << "Enable"
                                                        << "Host name"
                                                        << "forwardMavlink";
    QTest::newRow("ADSB host follows the connection") << "ADSB Server"
                                                      << "Connect to ADSB SBS server"
                                                      << "Host address"
                                                      << "ADSBVehicleManager/adsbServerConnectEnabled";
    QTest::newRow("storage limit follows auto-delete") << "Video"
                                                       << "Auto-Delete Saved Recordings"
                                                       << "Max Storage Usage"
                                                       << "Video/enableStorageLimit";
}

// A switch clicked on its page stores its setting at once and enables or disables the control that
// depends on it; a second click puts both back.
void tst_AppSettingsView::dependentControlsFollowTheirSwitch()
{
    QFETCH(QString, page);
    QFETCH(QString, switchText);
    QFETCH(QString, dependentText);
    QFETCH(QString, settingKey);
    // A page another test loaded on its own would lie over the view.
    _page.reset();
    _window->resize(1920, 1080);
    QVERIFY(QMetaObject::invokeMethod(_window, "showSettingsTool", Q_ARG(QVariant, QVariant())));
    QObject* const view = settingsView();
    QVERIFY(view);
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(view, "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, page)));
    QVERIFY2(shown.toBool(), qPrintable(page));
    for (QObject* object : _window->findChildren<QObject*>()) {
        if (object->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(object, "close");
        }
    }
    // Finds the first visible item with exactly this text. The flag chooses the kind: true for the
    // switch, false for a label or another control that has no checked property. The search covers
    // the window in tree order, so the text in a data row must belong to the first visible item of
    // its kind.
    const auto shownItem = [this](const QString& text, bool checkable) {
        return findItem(_window->contentItem(), [&text, checkable](QQuickItem* item) {
            bool visible = item->width() > 0;
            for (QQuickItem* up = item; up && visible; up = up->parentItem()) {
                visible = up->isVisible();
            }
            return visible && item->property("text").toString() == text
                && item->property("checked").isValid() == checkable;
        });
    };
    QQuickItem* toggle = nullptr;
    // The extra parentheses hold an assignment. Each retry searches anew, and the pointer of the
    // successful one is kept for the rest of the test.
    QTRY_VERIFY((toggle = shownItem(switchText, true)));
    QQuickItem* const dependent = shownItem(dependentText, false);
    QVERIFY(dependent);

    const bool before = toggle->property("checked").toBool();
    QCOMPARE(dependent->isEnabled(), before);
    // Two clicks, with the expected state after each: if the switch starts on, the loop expects
    // false and then true. The setting thus ends where it began.
    for (const bool expected : { !before, before }) {
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
        // A click outside the window would reach nothing and look like a dead switch, so the
        // position is checked first and the message names the switch.
        QVERIFY2(QRectF(QPointF(0, 0), _window->size()).contains(centre), qPrintable(switchText));
        QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_COMPARE(toggle->property("checked").toBool(), expected);
        QTRY_COMPARE(dependent->isEnabled(), expected);
        QCOMPARE(QSettings().value(settingKey).toBool(), expected);
    }
}

// A field left with a refused value keeps the view: a click on another page's button shows no other
// page, and once the value is put right the click switches.
void tst_AppSettingsView::pageSwitchRefusedWhileFieldInError()
{
    _page.reset();
    RemoteIDSettings* const settings = SettingsManager::instance()->remoteIDSettings();
    settings->locationType()->setRawValue(2); // fixed: the latitude field is enabled
    // Puts the location type back even if the test ends early, since the settings are shared with
    // other tests.
    const auto restore = qScopeGuard([settings] { settings->locationType()->setRawValue(1); });
    _window->resize(1920, 1080);
    QVERIFY(
        QMetaObject::invokeMethod(_window, "showSettingsTool", Q_ARG(QVariant, QVariant(QStringLiteral("Remote ID")))));
    QObject* const view = settingsView();
    QVERIFY(view);
    QTRY_COMPARE(view->property("currentPageName").toString(), QStringLiteral("Remote ID"));
    for (QObject* object : _window->findChildren<QObject*>()) {
        if (object->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(object, "close");
        }
    }
    QQuickItem* labelled = nullptr;
    // Searches again on each retry, because the page may need some time before its field exists
    // and is visible.
    QTRY_VERIFY((labelled = findItem(_window->contentItem(), [](QQuickItem* item) {
        return item->objectName() == QStringLiteral("latitudeFixedField") && item->isVisible();
    })));
    auto* const field = labelled->property("textField").value<QQuickItem*>();
    QVERIFY(field);
    QTRY_VERIFY(field->isEnabled() && field->width() > 0);
    const auto clickOn = [this](QQuickItem* item) {
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    // No Delete is needed here: Ctrl+A selects the old text, and the first character typed
    // replaces it. clickOn is captured by reference, which holds because both lambdas live until
    // the end of the function.
    const auto type = [this, field, &clickOn](const QString& text) {
        clickOn(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : text) {
            QTest::keyClick(_window, character.toLatin1());
        }
        QTest::keyClick(_window, Qt::Key_Return);
    };
    type(QStringLiteral("91"));
    QTRY_VERIFY(field->property("validationError").toBool());

    QQuickItem* const general = findItem(_window->contentItem(), [](QQuickItem* item) {
        return item->objectName() == QStringLiteral("settingsPageButton_General") && item->isVisible();
    });
    QVERIFY(general);
    clickOn(general);
    // The refused text stays before the operator, in the field that holds it.
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(view->property("currentPageName").toString(), QStringLiteral("Remote ID"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("91"));

    // 45 lies within the range, so the error clears. The same click on the same button now
    // switches the page, which shows that only the refused value had held it back.
    type(QStringLiteral("45"));
    QTRY_VERIFY(!field->property("validationError").toBool());
    clickOn(general);
    QTRY_COMPARE(view->property("currentPageName").toString(), QStringLiteral("General"));
}

// Qt Test creates no application object of its own here, because initTestCase() builds the
// KVXApplication and a process can hold only one application object at a time.
QTEST_APPLESS_MAIN(tst_AppSettingsView)
#include "tst_AppSettingsView.moc"

// A camera plugged in while the Video page is open is offered there at once and can be chosen;
// pulled out again, the choice stays so that it plays when the camera is back.
void tst_AppSettingsView::videoSourcesFollowCameras()
{
    const QString camera = QStringLiteral("Test USB Camera");
    VideoSettings* video = SettingsManager::instance()->videoSettings();
    Fact* source = video->videoSource();
    const QVariant before = source->rawValue();
    // Clears the test's provider, refreshes the list and only then sets the old choice, so that
    // the choice meets the list it belongs to. The captures are copies and remain valid for as
    // long as the guard exists.
    auto restore = qScopeGuard([video, source, before] {
        VideoSettings::setCameraDevicesProvider({});
        video->refreshCameraSources();
        source->setRawValue(before);
    });
    // Starts without any camera. A new provider shows in the list once refreshCameraSources() is
    // called, so the two calls go together throughout this test.
    VideoSettings::setCameraDevicesProvider([] { return QStringList(); });
    video->refreshCameraSources();
    source->setRawValue(VideoSettings::disabledVideoSource);

    QQuickItem* page = loadPage(QStringLiteral("qrc:/qml/VideoSettings.qml"));
    QVERIFY(page);
    // The popup property picks the combo box itself out of the items that may be bound to the same
    // fact.
    QQuickItem* combo = findItem(page, [source](QQuickItem* item) {
        return item->property("fact").value<QObject*>() == source && item->property("popup").isValid();
    });
    QVERIFY(combo);
    QTRY_VERIFY(combo->isVisible() && combo->width() > 0);
    QVERIFY(!combo->property("model").toStringList().contains(camera));

    // Created after the first refresh, so it counts only the change caused by plugging in the
    // camera. Exactly one signal is expected for it.
    QSignalSpy enums(source, &Fact::enumsChanged);
    VideoSettings::setCameraDevicesProvider([camera] { return QStringList { camera }; });
    video->refreshCameraSources();
    QCOMPARE(enums.count(), 1);
    QTRY_VERIFY(combo->property("model").toStringList().contains(camera));

    // Chosen the way the operator does: the list opens from the keyboard, the arrow key steps down
    // to the camera's entry, the last one, and Return takes it.
    combo->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo->hasActiveFocus());
    const int last = combo->property("count").toInt() - 1;
    // The walk with the arrow key below ends at the last entry, so the camera has to be there.
    QCOMPARE(combo->property("model").toStringList().value(last), camera);
    auto* popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTest::keyClick(_window, Qt::Key_Space);
    QTRY_VERIFY(popup->property("opened").toBool());
    // One key press at a time, each waiting for the highlight to follow. From index 0 with last at
    // 3 that makes three presses, and none if the highlight is already there. A highlight that
    // does not move fails the comparison and ends the test, so the loop cannot hang.
    while (combo->property("highlightedIndex").toInt() < last) {
        const int index = combo->property("highlightedIndex").toInt();
        QTest::keyClick(_window, Qt::Key_Down);
        QTRY_COMPARE(combo->property("highlightedIndex").toInt(), index + 1);
    }
    // Moving the highlight alone must not choose anything: the fact keeps the disabled source
    // until Return is pressed.
    QCOMPARE(source->rawValue().toString(), VideoSettings::disabledVideoSource);
    QTest::keyClick(_window, Qt::Key_Return);
    QTRY_COMPARE(source->rawValue().toString(), camera);
    QCOMPARE(QSettings().value(QStringLiteral("Video/videoSource")).toString(), camera);
    QTRY_COMPARE(combo->property("currentText").toString(), camera);

    VideoSettings::setCameraDevicesProvider([] { return QStringList(); });
    video->refreshCameraSources();
    QCOMPARE(source->rawValue().toString(), camera);
    // The fact now holds a value that its own list no longer offers, and the refresh must not
    // replace it with a listed one.
    QVERIFY(!source->enumValues().contains(camera));
}
