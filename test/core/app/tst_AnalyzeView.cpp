// The analysis view in the main window after a normal boot, offscreen: its page list, the log
// download, console, inspector and vibration pages against a scripted test vehicle over UDP, and a
// page popped out into a window of its own. With KVX_SCREENSHOT_DIR set, each page is saved there
// at 1920x1080 and 1280x800.

#include "AppSettings.h"
#include "Fact.h"
#include "FlyViewTestSupport.h"
#include "GeoTagFixtures.h"
#include "KVXCorePlugin.h"
#include "KVXPalette.h"
#include "LogDownloadController.h"
#include "MAVLinkConsoleController.h"
#include "SettingsManager.h"
#include "TestVehicleLogs.h"
#include "TestVehicleShell.h"
#include "TestVehicleStreams.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/vibration.h"

#include <QtCharts/QXYSeries>
#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtQuickTest/QtQuickTest>

using FlyViewTest::VehicleConnection;

namespace {

// While it lives, the offscreen platform's word that it cannot pass a window's size limits on is
// dropped; every other message goes on as before.
class SizeHintWarningDropped
{
public:
    SizeHintWarningDropped() { _previous = qInstallMessageHandler(&SizeHintWarningDropped::_handle); }
    ~SizeHintWarningDropped() { qInstallMessageHandler(_previous); }
    SizeHintWarningDropped(const SizeHintWarningDropped&) = delete;
    SizeHintWarningDropped& operator=(const SizeHintWarningDropped&) = delete;

private:
    static void _handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()")) {
            return;
        }
        _previous(type, context, message);
    }
    static inline QtMessageHandler _previous = nullptr;
};

} // namespace

class tst_AnalyzeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void analyzeButtonFollowsAdvancedUI();
    void listsThePages();
    void logDownloadAsksForAVehicleAndASelection();
    void logDownloadButtonsFollowTheController();
    void logDownloadTableRefreshedAndResized();
    void logDownloadSaveFolderFromTheDialog_data();
    void logDownloadSaveFolderFromTheDialog();
    void consoleShowsTheShell();
    void consoleTakesTheKeyboardOnAClick_data();
    void consoleTakesTheKeyboardOnAClick();
    void consoleSaysWhenTheVehicleDoesNotAnswer();
    void consoleHoldsTheOutputWhileScrolledUp();
    void consoleTakesTheKeyboardWhenShown();
    void consoleKeysStayInTheCommand();
    void consolePastesCompleteLines();
    void geotagRunGoesOnAcrossViews();
    void inspectorPlotsFields();
    void inspectorSetsTheMessageRate();
    void vibrationBarsAndNotAvailable();
    void popsPagesOutAndBack();

private:
    // In the page shown first (pages replaced a moment ago may linger), then anywhere in the window.
    QQuickItem* _item(const QString& name) const;
    QQuickItem* _page() const;
    // A check box as the operator clicks it: toggled, then clicked.
    void _toggle(const QString& name);
    QString _consoleText() const;
    void _type(const char* keys);
    void _showPage(int index);
    void _click(const QString& name);
    // The operator's choice in a drop-down: a click on the box, then on the entry with that text.
    void _choose(QQuickItem* combo, const QString& text);
    // The message dialog that is open, closed after its title and text were read.
    QStringList _takeDialog();
    void _shoot(const QString& name);
    Vehicle* _connect();

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_AnalyzeView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    // The Fly view behind asks for its map tiles.
    QVERIFY(_tiles.start());
    LogDownloadController::Timing timing;
    timing.listWaitMsecs = 300;
    timing.dataWaitMsecs = 100;
    timing.stallMsecs = 1000;
    LogDownloadController::instance()->setTiming(timing);
}

void tst_AnalyzeView::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_AnalyzeView::init()
{
    failOnUnexpectedWarnings();
    _app.window->resize(1280, 800);
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showAnalyzeTool"));
    QTRY_VERIFY(_item(QStringLiteral("analyzePageLoader")));
}

void tst_AnalyzeView::cleanup()
{
    LogDownloadController::instance()->cancel();
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_VERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader")));
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

QQuickItem* tst_AnalyzeView::_item(const QString& name) const
{
    QQuickItem* const loader = FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader"));
    auto* const page = loader ? qvariant_cast<QQuickItem*>(loader->property("item")) : nullptr;
    if (page) {
        if (auto* const item = page->findChild<QQuickItem*>(name)) {
            return item;
        }
    }
    return FlyViewTest::findItem(_app.window, name);
}

QQuickItem* tst_AnalyzeView::_page() const
{
    return qvariant_cast<QQuickItem*>(_item(QStringLiteral("analyzePageLoader"))->property("item"));
}

void tst_AnalyzeView::_toggle(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item, qPrintable(name));
    QVERIFY2(item->isEnabled(), qPrintable(name));
    const bool before = item->property("checked").toBool();
    _click(name);
    QTRY_VERIFY2(item->property("checked").toBool() != before, qPrintable(name));
}

void tst_AnalyzeView::_type(const char* keys)
{
    for (const char* key = keys; *key; key++) {
        QTest::keyClick(_app.window, *key);
    }
}

QString tst_AnalyzeView::_consoleText() const
{
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QString plain;
    QMetaObject::invokeMethod(
        text, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, text->property("length").toInt()));
    // Rows come back with line or paragraph separators between them.
    return plain.replace(QChar(0xA0), QLatin1Char(' '))
        .replace(QChar(QChar::LineSeparator), QLatin1Char('\n'))
        .replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
}

void tst_AnalyzeView::_showPage(int index)
{
    _click(QStringLiteral("analyzeButton%1").arg(index));
    const QString url = qvariant_cast<QObject*>(KVXCorePlugin::instance()->analyzePages().at(index))
                            ->property("url")
                            .toUrl()
                            .toString();
    QTRY_COMPARE(_item(QStringLiteral("analyzePageLoader"))->property("source").toUrl().toString(), url);
    QTRY_VERIFY(_page());
}

// A press and release on the middle of the item, where the operator clicks: an item that is hidden,
// disabled or covered does not take it.
void tst_AnalyzeView::_click(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item, qPrintable(name));
    QVERIFY2(item->isVisible(), qPrintable(name));
    QVERIFY2(item->isEnabled(), qPrintable(name));
    // A list that just grew places its new rows on the next polish; until then they all lie at the
    // top and would take the click. The operator clicks what a drawn frame shows.
    QVERIFY(QQuickTest::qWaitForPolish(_app.window));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY2(QRectF(QPointF(0, 0), QSizeF(_app.window->size())).contains(centre), qPrintable(name));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_AnalyzeView::_choose(QQuickItem* combo, const QString& text)
{
    QVERIFY(combo && combo->isVisible());
    QVERIFY(QQuickTest::qWaitForPolish(_app.window));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        combo->mapToScene(QPointF(combo->width() / 2, combo->height() / 2)).toPoint());
    QObject* const popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    // A list still settling under the click lets it miss its entry: a frame drawn with it open first.
    QSignalSpy frame(_app.window, &QQuickWindow::frameSwapped);
    _app.window->update();
    QVERIFY(frame.wait(5000));
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->isVisible() || !object->inherits("QQuickItemDelegate")) {
            return false;
        }
        auto* const content = object->property("contentItem").value<QObject*>();
        return content && content->property("text").toString() == text;
    }))) != nullptr);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    QTRY_VERIFY(!popup->property("visible").toBool());
}

QStringList tst_AnalyzeView::_takeDialog()
{
    QObject* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (dialog = FlyViewTest::find(_app.window, QStringLiteral("messageDialog"))) != nullptr; }, 2000);
    if (!shown) {
        return {};
    }
    const QStringList texts { dialog->property("title").toString(), dialog->property("text").toString() };
    dialog->setObjectName(QString());
    QMetaObject::invokeMethod(dialog, "close");
    return texts;
}

void tst_AnalyzeView::_shoot(const QString& name)
{
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("analyze-%1-%2").arg(name).arg(size.width())));
    }
    _app.window->resize(1280, 800);
}

Vehicle* tst_AnalyzeView::_connect()
{
    _connection = std::make_unique<VehicleConnection>();
    return _connection->connect(QStringLiteral("Analyze link"));
}

void tst_AnalyzeView::analyzeButtonFollowsAdvancedUI()
{
    QQuickItem* const button = _item(QStringLiteral("viewButton_2"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Analyze"));
    QVERIFY(button->isVisible());
    QVERIFY(button->property("showHighlight").toBool());
    // The bar's buttons are made again when the list changes.
    KVXCorePlugin::instance()->setShowAdvancedUI(false);
    QTRY_VERIFY(!_item(QStringLiteral("viewButton_2"))->isVisible());
    KVXCorePlugin::instance()->setShowAdvancedUI(true);
    QTRY_VERIFY(_item(QStringLiteral("viewButton_2"))->isVisible());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_VERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader")));
    _click(QStringLiteral("viewButton_2"));
    QTRY_VERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader")));
}

void tst_AnalyzeView::listsThePages()
{
    const QStringList titles { "Log Download", "GeoTag Images", "MAVLink Console", "MAVLink Inspector", "Vibration" };
    qreal width = -1;
    for (int i = 0; i < titles.count(); i++) {
        QQuickItem* const button = _item(QStringLiteral("analyzeButton%1").arg(i));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), titles[i]);
        QCOMPARE(button->property("checked").toBool(), i == 0);
        // One width for all, that of the widest.
        QVERIFY(width < 0 || qFuzzyCompare(button->width(), width));
        width = button->width();
        QVERIFY(button->width() >= button->implicitWidth() - 0.5);
    }
    QCOMPARE(_item(QStringLiteral("analyzePageLoader"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/qml/LogDownloadPage.qml")));
    for (int i = 1; i < titles.count(); i++) {
        _showPage(i);
        QCOMPARE(_page()->property("pageName").toString(), titles[i]);
        // Only the page shown has its button checked.
        for (int j = 0; j < titles.count(); j++) {
            QCOMPARE(_item(QStringLiteral("analyzeButton%1").arg(j))->property("checked").toBool(), j == i);
        }
    }
    // A larger application font: the buttons widen again together, none narrower than its text.
    // The main window's size limits follow the font, which the offscreen platform cannot pass on.
    const SizeHintWarningDropped dropped;
    Fact* const fontSize = SettingsManager::instance()->appSettings()->appFontPointSize();
    const QVariant size = fontSize->rawValue();
    const qreal narrow = _item(QStringLiteral("analyzeButton0"))->width();
    fontSize->setRawValue(fontSize->rawValue().toInt() + 4);
    const auto widenedTogether = [&] {
        const qreal first = _item(QStringLiteral("analyzeButton0"))->width();
        for (int i = 0; i < titles.count(); i++) {
            QQuickItem* const button = _item(QStringLiteral("analyzeButton%1").arg(i));
            if (!qFuzzyCompare(button->width(), first) || button->width() < button->implicitWidth() - 0.5) {
                return false;
            }
        }
        return first > narrow;
    };
    QTRY_VERIFY(widenedTogether());
    _shoot(QStringLiteral("larger-font"));
    fontSize->setRawValue(size);
    QTRY_VERIFY(qFuzzyCompare(_item(QStringLiteral("analyzeButton0"))->width(), narrow));
    _showPage(1);
    // The view hands the geotag page its own controller.
    QVERIFY(qvariant_cast<QObject*>(_page()->property("geoController")));
    _shoot(QStringLiteral("geotag"));
}

void tst_AnalyzeView::logDownloadAsksForAVehicleAndASelection()
{
    _click(QStringLiteral("refreshButton"));
    QCOMPARE(_takeDialog(),
        (QStringList { "Log Refresh", "You must be connected to a vehicle in order to download logs." }));
    _click(QStringLiteral("downloadButton"));
    QCOMPARE(_takeDialog(), (QStringList { "Log Download", "You must select at least one log file to download." }));

    QVERIFY(_connect());
    TestVehicle& vehicle = _connection->vehicle;
    vehicle.logs().addLog(QByteArray(1000, 'a'), 1700000000);
    vehicle.logs().addLog(QByteArray(5000, 'b'), 1000); // before 2010
    _click(QStringLiteral("refreshButton"));
    QTRY_COMPARE(LogDownloadController::instance()->model()->count(), 2);
    QTRY_VERIFY(!LogDownloadController::instance()->requestingList());
    QTRY_COMPARE(_item(QStringLiteral("logDate1"))->property("text").toString(), QStringLiteral("Date Unknown"));
    QVERIFY(!_item(QStringLiteral("logDate0"))->property("text").toString().isEmpty());
    // Every button shows its whole text.
    for (const char* name : { "refreshButton", "downloadButton", "eraseAllButton", "cancelButton" }) {
        QQuickItem* const button = _item(QLatin1String(name));
        QVERIFY2(button->width() >= button->implicitWidth() - 0.5, name);
    }
    _shoot(QStringLiteral("logdownload"));

    _click(QStringLiteral("downloadButton"));
    QCOMPARE(_takeDialog().value(1), QStringLiteral("You must select at least one log file to download."));

    _click(QStringLiteral("eraseAllButton"));
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = FlyViewTest::find(_app.window, QStringLiteral("messageDialog"))));
    QCOMPARE(dialog->property("text").toString(),
        QStringLiteral("All log files will be erased permanently. Is this really what you want?"));
    dialog->setObjectName(QString());
    _click(QStringLiteral("dialogButton_Yes"));
    QTRY_COMPARE(vehicle.logs().eraseCount(), 1);
}

void tst_AnalyzeView::logDownloadSaveFolderFromTheDialog_data()
{
    QTest::addColumn<QString>("url"); // "" for the log save path the dialog opens at
    QTest::addColumn<QString>("path");
    QTest::newRow("drive letter") << "file:///C:/Flight%20logs"
                                  << "C:/Flight logs/";
    QTest::newRow("drive letter, folder ending in a slash") << "file:///D:/logs/"
                                                            << "D:/logs/";
    QTest::newRow("folder the dialog opens at") << ""
                                                << "";
}

// The folder the operator confirms in "Select save directory" is where the logs go, as a local path.
void tst_AnalyzeView::logDownloadSaveFolderFromTheDialog()
{
    QFETCH(QString, url);
    QFETCH(QString, path);
    QVERIFY(_connect());
    _connection->vehicle.logs().addLog(QByteArray(1000, 'a'), 1700000000);
    _click(QStringLiteral("refreshButton"));
    QTRY_COMPARE(LogDownloadController::instance()->model()->count(), 1);
    QTRY_VERIFY(!LogDownloadController::instance()->requestingList());
    _toggle(QStringLiteral("logSelect0"));
    // The vehicle sends no log data: the download stays where it began.
    _connection->vehicle.logs().setEnabled(false);
    _click(QStringLiteral("downloadButton"));
    QObject* const dialog = FlyViewTest::find(_app.window, QStringLiteral("saveFolderDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    const QString savePath = SettingsManager::instance()->appSettings()->logSavePath();
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(savePath));
    // Shown, the folder is already the one "Open" takes.
    QCOMPARE(dialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(savePath));
    if (!url.isEmpty()) {
        QVERIFY(dialog->setProperty("selectedFolder", QUrl(url)));
    } else {
        path = savePath + QLatin1Char('/');
    }
    if (!url.isEmpty()) {
        // No such drive here: the log file cannot be made, and says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to create log file")));
    }
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QCOMPARE(LogDownloadController::instance()->downloadPath(), path);
    if (url.isEmpty()) {
        QVERIFY(LogDownloadController::instance()->downloadingLogs());
    }
    LogDownloadController::instance()->cancel();
}

void tst_AnalyzeView::logDownloadButtonsFollowTheController()
{
    QVERIFY(_connect());
    _connection->vehicle.logs().setEnabled(false);
    _click(QStringLiteral("refreshButton"));
    QVERIFY(LogDownloadController::instance()->requestingList());
    for (const char* name : { "refreshButton", "downloadButton", "eraseAllButton" }) {
        QVERIFY2(!_item(QLatin1String(name))->isEnabled(), name);
    }
    QTRY_COMPARE(_item(QStringLiteral("logListStatus"))->property("text").toString(),
        QStringLiteral("Asking the vehicle for its logs..."));
    QVERIFY(_item(QStringLiteral("logListStatus"))->isVisible());
    _click(QStringLiteral("cancelButton"));
    QTRY_VERIFY(!LogDownloadController::instance()->requestingList());
    QVERIFY(!_item(QStringLiteral("cancelButton"))->isEnabled());
    QVERIFY(_item(QStringLiteral("refreshButton"))->isEnabled());

    // Left to run its course, a request the vehicle never answers ends with a word on why the list is empty.
    _click(QStringLiteral("refreshButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!LogDownloadController::instance()->requestingList(), 30000);
    QCOMPARE(LogDownloadController::instance()->model()->count(), 0);
    QCOMPARE(_item(QStringLiteral("logListStatus"))->property("text").toString(),
        QStringLiteral("The vehicle did not answer the request for its log list."));
    QVERIFY(_item(QStringLiteral("logListStatus"))->isVisible());
    _shoot(QStringLiteral("logdownload-silent"));
}

// Each refresh deletes the rows and makes them again, with the window resized in between: the
// cells stay lined up under their headers, each shows its whole text, and the header box that
// heads the tick column is plainly not one to tick.
void tst_AnalyzeView::logDownloadTableRefreshedAndResized()
{
    QVERIFY(_connect());
    TestVehicle& vehicle = _connection->vehicle;
    for (int i = 0; i < 3; i++) {
        vehicle.logs().addLog(QByteArray(1000 * (i + 1), 'a'), 1700000000 + i);
    }
    const auto refreshed = [&](int count) {
        _click(QStringLiteral("refreshButton"));
        return QTest::qWaitFor([&] {
            return !LogDownloadController::instance()->requestingList()
                && LogDownloadController::instance()->model()->count() == count;
        });
    };
    const auto linedUp = [&](int count) {
        QQuickItem* const table = _item(QStringLiteral("logTable"));
        for (int row = 0; row < count; row++) {
            for (const char* column : { "Id", "Date", "Size", "Status" }) {
                QQuickItem* const header = _item(QStringLiteral("logHeader%1").arg(QLatin1String(column)));
                QQuickItem* const cell = _item(QStringLiteral("log%1%2").arg(QLatin1String(column)).arg(row));
                if (!header || !cell || !cell->isVisible()) {
                    return false;
                }
                if (!qFuzzyCompare(
                        table->mapFromItem(header, QPointF()).x() + 1, table->mapFromItem(cell, QPointF()).x() + 1)
                    || cell->width() < cell->implicitWidth() - 0.5 || header->width() < header->implicitWidth() - 0.5) {
                    return false;
                }
            }
        }
        return true;
    };

    QVERIFY(refreshed(3));
    QTRY_VERIFY(linedUp(3));
    vehicle.logs().clear();
    vehicle.logs().addLog(QByteArray(200000, 'b'), 1700001000);
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _click(QStringLiteral("refreshButton"));
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        QTRY_VERIFY(!LogDownloadController::instance()->requestingList());
        QCOMPARE(LogDownloadController::instance()->model()->count(), 1);
        QTRY_VERIFY(linedUp(1));
        QVERIFY(!_item(QStringLiteral("logSelect1")));
    }
    QVERIFY(refreshed(1));
    QTRY_VERIFY(linedUp(1));

    QQuickItem* const header = _item(QStringLiteral("logSelectHeader"));
    QQuickItem* const tick = _item(QStringLiteral("logSelect0"));
    QVERIFY(!header->isEnabled());
    QVERIFY(header->opacity() < 0.5);
    QCOMPARE(tick->opacity(), 1.0);
    QCOMPARE(header->width(), tick->width());
    QTest::mouseClick(_app.window, Qt::LeftButton, {},
        header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
    QVERIFY(!header->property("checked").toBool());
    _shoot(QStringLiteral("logdownload-table"));
}

void tst_AnalyzeView::consoleShowsTheShell()
{
    QVERIFY(_connect());
    _showPage(2);
    QObject* const console = qvariant_cast<QObject*>(_page()->property("consoleController"));
    QVERIFY(console);
    QVERIFY(QMetaObject::invokeMethod(console, "sendCommand", Q_ARG(QString, QStringLiteral("echo <b>hello</b>"))));
    QVERIFY(QMetaObject::invokeMethod(console, "sendCommand", Q_ARG(QString, QStringLiteral("warn battery low"))));
    QVERIFY(QMetaObject::invokeMethod(console, "sendCommand", Q_ARG(QString, QStringLiteral("error sensor"))));
    QVERIFY(QMetaObject::invokeMethod(console, "sendCommand", Q_ARG(QString, QStringLiteral("ls"))));
    QTRY_VERIFY(_consoleText().contains(QStringLiteral("nsh: ls: command not found")));
    // Markup in the output is shown, not obeyed.
    QVERIFY(_consoleText().contains(QStringLiteral("<b>hello</b>")));
    QVERIFY(_consoleText().contains(QStringLiteral("WARN  [shell] battery low")));

    // Typed at the end; Backspace stops where the output ends; Enter sends; Up brings the last back.
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    _app.window->requestActivate();
    text->forceActiveFocus();
    const QString output = _consoleText();
    _type("xy");
    QTRY_COMPARE(_consoleText(), output + QStringLiteral("xy"));
    for (int i = 0; i < 5; i++) {
        QTest::keyClick(_app.window, Qt::Key_Backspace);
    }
    QCOMPARE(_consoleText(), output);
    _type("echo typed");
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(_connection->vehicle.shell().commands().last(), QStringLiteral("echo typed"));
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("typed\nnsh> ")));
    QTest::keyClick(_app.window, Qt::Key_Up);
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("nsh> echo typed")));
    _shoot(QStringLiteral("console"));
}

// A geotagging run started on the page goes on while the operator looks at the Fly view: the
// switch waits for nothing, and the page shows the run's end on return.
void tst_AnalyzeView::consoleTakesTheKeyboardOnAClick_data()
{
    QTest::addColumn<int>("up"); // the item clicked in: the text's parents up from it, 0 the text itself
    QTest::addColumn<QPointF>("at"); // fraction of its size; a y of -1: the middle of the bottom margin
    QTest::newRow("on the output, left of the prompt") << 0 << QPointF(0.0, 0.0);
    QTest::newRow("below the last row") << 2 << QPointF(0.5, 0.9);
    QTest::newRow("in the margin") << 3 << QPointF(0.5, -1.0);
}

// Wherever the operator clicks in the console, the keys typed next go to the command after the prompt.
void tst_AnalyzeView::consoleTakesTheKeyboardOnAClick()
{
    QFETCH(int, up);
    QFETCH(QPointF, at);
    QVERIFY(_connect());
    _showPage(2);
    _app.window->requestActivate();
    QTRY_VERIFY(_app.window->isActive());
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("> ")));
    _item(QStringLiteral("analyzeButton2"))->forceActiveFocus();
    QVERIFY(!text->hasActiveFocus());
    const QString before = _consoleText();

    // The text, the flickable's content item, the flickable, the shaded area.
    QQuickItem* target = text;
    for (int i = 0; i < up; i++) {
        target = target->parentItem();
    }
    // The margin is a few pixels: its middle, so that rounding to whole pixels stays inside it.
    const qreal margin = text->parentItem()->parentItem()->y();
    const qreal y = at.y() < 0 ? target->height() - margin / 2 : target->height() * at.y();
    QTest::mouseClick(
        _app.window, Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() * at.x(), y)).toPoint());
    QTRY_VERIFY(text->hasActiveFocus());
    _type("ver");
    QTRY_COMPARE(_consoleText(), before + QStringLiteral("ver"));
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(_connection->vehicle.shell().commands().value(0), QStringLiteral("ver"));
}

// A shell that never answers: the command goes out, and a moment later the console says nothing came back.
void tst_AnalyzeView::consoleSaysWhenTheVehicleDoesNotAnswer()
{
    QVERIFY(_connect());
    _connection->vehicle.shell().setEnabled(false);
    _showPage(2);
    auto* const console = qvariant_cast<MAVLinkConsoleController*>(_page()->property("consoleController"));
    QVERIFY(console);
    console->setAnswerWaitMsecs(300);
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QTest::mouseClick(
        _app.window, Qt::LeftButton, {}, text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint());
    QTRY_VERIFY(text->hasActiveFocus());
    _type("ver all");
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_VERIFY(_consoleText().contains(QStringLiteral("The vehicle did not answer.")));
    // Still typed after the notice.
    _type("ls");
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("The vehicle did not answer.\nls")));
    _shoot(QStringLiteral("console-silent"));
}

// Opened from its button, the console has the keyboard: the operator types the command at once.
void tst_AnalyzeView::consoleTakesTheKeyboardWhenShown()
{
    QVERIFY(_connect());
    _app.window->requestActivate();
    QTRY_VERIFY(_app.window->isActive());
    _showPage(2);
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("> ")));
    const QString before = _consoleText();
    QTRY_VERIFY(text->hasActiveFocus());
    _type("ver");
    QTRY_COMPARE(_consoleText(), before + QStringLiteral("ver"));
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(_connection->vehicle.shell().commands().value(0), QStringLiteral("ver"));
}

// The keys that could reach the output or the prompt stop at the command: Tab and cut do nothing,
// Left stops where the command begins, a selection over the output is cut back to the command.
void tst_AnalyzeView::consoleKeysStayInTheCommand()
{
    QVERIFY(_connect());
    _app.window->requestActivate();
    QTRY_VERIFY(_app.window->isActive());
    _showPage(2);
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QTRY_VERIFY(text->hasActiveFocus());
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("> ")));
    const QString output = _consoleText();
    _type("ab");
    QTest::keyClick(_app.window, Qt::Key_Tab);
    QCOMPARE(_consoleText(), output + QStringLiteral("ab"));
    QTest::keySequence(_app.window, QKeySequence::SelectAll);
    QTest::keySequence(_app.window, QKeySequence::Cut);
    QCOMPARE(_consoleText(), output + QStringLiteral("ab"));
    // The selection that select-all made was cut back to the command: typing replaces only that.
    _type("c");
    QTRY_COMPARE(_consoleText(), output + QStringLiteral("c"));
    for (int i = 0; i < 4; i++) {
        QTest::keyClick(_app.window, Qt::Key_Left);
    }
    _type("d");
    QTRY_COMPARE(_consoleText(), output + QStringLiteral("dc"));
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(_connection->vehicle.shell().commands().value(0), QStringLiteral("dc"));
}

// Output that arrives while the operator reads older lines waits; a typed key brings the view back
// to the bottom, with the output and the key after it.
void tst_AnalyzeView::consoleHoldsTheOutputWhileScrolledUp()
{
    QVERIFY(_connect());
    _showPage(2);
    auto* const console = qvariant_cast<MAVLinkConsoleController*>(_page()->property("consoleController"));
    QVERIFY(console);
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QQuickItem* const flickable = text->parentItem()->parentItem();
    for (int i = 0; i < 80; i++) {
        console->sendCommand(QStringLiteral("echo line %1").arg(i));
    }
    QTRY_VERIFY(_consoleText().contains(QStringLiteral("line 79\n")));
    QTRY_VERIFY(flickable->property("contentHeight").toReal() > flickable->height() * 1.5);
    const QString held = _consoleText();

    // Scrolled up, as with the wheel.
    QVERIFY(flickable->setProperty("contentY", 0));
    console->sendCommand(QStringLiteral("echo while reading"));
    QTRY_VERIFY(console->text().contains(QStringLiteral("while&nbsp;reading")));
    QSignalSpy refreshes(_page()->findChild<QObject*>(QStringLiteral("consoleRefreshTimer")), SIGNAL(triggered()));
    QVERIFY(refreshes.wait(2000));
    QVERIFY(refreshes.wait(2000));
    QCOMPARE(_consoleText(), held);
    QCOMPARE(flickable->property("contentY").toReal(), 0.0);

    QTest::mouseClick(_app.window, Qt::LeftButton, {}, text->mapToScene(QPointF(text->width() / 2, 10)).toPoint());
    QTRY_VERIFY(text->hasActiveFocus());
    _type("v");
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("while reading\nnsh> v")));
    QTRY_COMPARE(
        flickable->property("contentY").toReal(), flickable->property("contentHeight").toReal() - flickable->height());
}

// A paste of several lines into the command sends every complete line; the rest of the clipboard
// and what stood after the cursor stay in the line, the cursor between them.
void tst_AnalyzeView::consolePastesCompleteLines()
{
    QVERIFY(_connect());
    _showPage(2);
    QQuickItem* const text = _item(QStringLiteral("consoleText"));
    QTest::mouseClick(
        _app.window, Qt::LeftButton, {}, text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint());
    QTRY_VERIFY(text->hasActiveFocus());
    const QString before = _consoleText();
    _type("echo");
    QTest::keyClick(_app.window, Qt::Key_Left);
    QTest::keyClick(_app.window, Qt::Key_Left);
    QGuiApplication::clipboard()->setText(QStringLiteral("ho one\necho two\nec"));
    QTest::keySequence(_app.window, QKeySequence::Paste);
    QTRY_COMPARE(_connection->vehicle.shell().commands(), (QStringList { "echo one", "echo two" }));
    _type("X");
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("nsh> ecXho")));
    QVERIFY(_consoleText().contains(QStringLiteral("one\n")));
    QVERIFY(!before.contains(QStringLiteral("one\n")));
    // Both lines went into the history.
    QTest::keyClick(_app.window, Qt::Key_Up);
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("nsh> echo two")));
    QTest::keyClick(_app.window, Qt::Key_Up);
    QTRY_VERIFY(_consoleText().endsWith(QStringLiteral("nsh> echo one")));
}

void tst_AnalyzeView::geotagRunGoesOnAcrossViews()
{
    using namespace GeoTagFixtures;
    QTemporaryDir dir;
    const QString photos = dir.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(photos));
    const QDateTime first(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime);
    QList<Capture> captures;
    constexpr int count = 60;
    for (int i = 0; i < count; ++i) {
        QVERIFY(writeFile(photos + QStringLiteral("/img_%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
            photo(first.addSecs(10 * i), 640, 480)));
        captures.append({ 100.0 + 10 * i, 47.0 + i * 1e-4, 8.0, 500.0f, uint32_t(i) });
    }
    const QString log = dir.filePath(QStringLiteral("flight.ulg"));
    QVERIFY(writeFile(log, ulogWithCaptures(captures)));

    _showPage(1);
    QObject* const controller = qvariant_cast<QObject*>(_page()->property("geoController"));
    QVERIFY(controller);
    controller->setProperty("logFile", log);
    controller->setProperty("imageDirectory", photos);
    _click(QStringLiteral("tagButton"));
    QVERIFY(controller->property("inProgress").toBool());
    const QPointer<QObject> guard(controller);
    _click(QStringLiteral("viewButton_0"));
    QTRY_VERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader")));
    // The run was neither waited for nor stopped by the switch.
    QVERIFY(guard);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->property("inProgress").toBool(), 30000);
    QCOMPARE(controller->property("progress").toDouble(), 100.0);
    QCOMPARE(QDir(photos + QStringLiteral("/TAGGED")).entryList(QDir::Files).count(), count);

    QVERIFY(QMetaObject::invokeMethod(_app.window, "showAnalyzeTool"));
    QTRY_VERIFY(_item(QStringLiteral("analyzePageLoader")));
    _showPage(1);
    QVERIFY(_item(QStringLiteral("summaryText"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("%1 of %1 photographs tagged").arg(count)));
    controller->setProperty("imageDirectory", dir.path());
}

void tst_AnalyzeView::inspectorPlotsFields()
{
    _showPage(3);
    QVERIFY(_connect());
    TestVehicle& vehicle = _connection->vehicle;
    float roll = 0;
    vehicle.streams().addStream(MAVLINK_MSG_ID_ATTITUDE, 20, [&vehicle, &roll] {
        roll += 0.05f;
        vehicle.send(
            mavlink_pack_attitude, uint32_t(0), std::sin(roll), std::cos(roll) * 0.5f, roll, 0.1f, -0.2f, 0.3f);
    });
    QObject* const inspector = qvariant_cast<QObject*>(_page()->property("controller"));
    QTRY_VERIFY(_item(QStringLiteral("messageButton0")));
    // ATTITUDE sorts first.
    QTRY_COMPARE(_item(QStringLiteral("messageButton0"))->property("text").toString(), QStringLiteral("ATTITUDE"));
    _click(QStringLiteral("messageButton0"));
    QTRY_COMPARE(_item(QStringLiteral("messageName"))->property("text").toString(), QStringLiteral("ATTITUDE (30)"));
    const QStringList fields { "time_boot_ms", "roll", "pitch", "yaw", "rollspeed", "pitchspeed", "yawspeed" };
    // At 1280x800 a ticked box brings its whole chart into view, for either chart.
    QQuickItem* const details = _item(QStringLiteral("messageDetails"))->parentItem()->parentItem();
    const auto inView = [&](const char* name) {
        QQuickItem* const shown = _item(QLatin1String(name));
        const QRectF rect = details->mapRectFromItem(shown, QRectF(0, 0, shown->width(), shown->height()));
        return rect.top() >= -0.5 && rect.bottom() <= details->height() + 0.5;
    };
    QCOMPARE(_app.window->size(), QSize(1280, 800));
    QVERIFY(!inView("chart2"));
    _toggle(QStringLiteral("plot2_pitch"));
    QTRY_VERIFY(inView("chart2"));
    // Back up to the field rows, as the operator scrolls, before each box.
    QVERIFY(details->setProperty("contentY", 0));
    _toggle(QStringLiteral("plot2_pitch"));
    for (int i = 1; i < 7; i++) {
        QVERIFY(details->setProperty("contentY", 0));
        _toggle(QStringLiteral("plot1_") + fields[i]);
        QTRY_VERIFY(inView("chart1"));
    }
    QObject* const chart = qvariant_cast<QObject*>(_item(QStringLiteral("chart1"))->property("chartController"));
    QVERIFY(chart);
    QCOMPARE(chart->property("chartFields").toList().count(), 6);
    // Each field in its own colour, from the first of the six on.
    const QStringList colours { "#00e04b", "#de8500", "#f32836", "#bfbfbf", "#536dff", "#eecc44" };
    for (int i = 0; i < 6; i++) {
        QAbstractSeries* series = nullptr;
        QVERIFY(QMetaObject::invokeMethod(
            _item(QStringLiteral("chart1")), "series", Q_RETURN_ARG(QAbstractSeries*, series), Q_ARG(int, i)));
        QCOMPARE(qobject_cast<QXYSeries*>(series)->color().name(), colours[i]);
    }
    // A seventh field finds no colour left in that chart, and a plotted field none in the other.
    QVERIFY(!_item(QStringLiteral("plot1_time_boot_ms"))->isEnabled());
    QVERIFY(!_item(QStringLiteral("plot2_roll"))->isEnabled());
    QVERIFY(_item(QStringLiteral("plot2_time_boot_ms"))->isEnabled());
    QTRY_VERIFY(_item(QStringLiteral("messageButton0"))->property("text").toString().endsWith(QStringLiteral(" *")));
    // The chart's time window and vertical range, chosen in its drop-downs.
    QQuickItem* const chartView = _item(QStringLiteral("chart1"));
    _choose(chartView->findChild<QQuickItem*>(QStringLiteral("scaleCombo")), QStringLiteral("60 Sec"));
    QTRY_COMPARE(chart->property("rangeXIndex").toInt(), 3);
    QTRY_COMPARE(
        chart->property("rangeXMin").toDateTime().msecsTo(chart->property("rangeXMax").toDateTime()), qint64(60000));
    _choose(chartView->findChild<QQuickItem*>(QStringLiteral("rangeCombo")), QStringLiteral("10"));
    QTRY_COMPARE(chart->property("rangeYMin").toDouble(), -10.0);
    QCOMPARE(chart->property("rangeYMax").toDouble(), 10.0);
    QTest::qWait(600);
    _shoot(QStringLiteral("inspector"));

    // Unplotting the last field removes the chart.
    for (int i = 1; i < 7; i++) {
        QVERIFY(details->setProperty("contentY", 0));
        _toggle(QStringLiteral("plot1_") + fields[i]);
    }
    QTRY_VERIFY(!_item(QStringLiteral("chart1"))->property("chartController").value<QObject*>());
    QCOMPARE(qvariant_cast<QmlObjectListModel*>(inspector->property("charts"))->count(), 0);

    // A vehicle that leaves while a field is plotted takes the field along; the chart follows.
    QVERIFY(details->setProperty("contentY", 0));
    _toggle(QStringLiteral("plot2_roll"));
    QVERIFY(_item(QStringLiteral("chart2"))->property("chartController").value<QObject*>());
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QTRY_VERIFY(!_item(QStringLiteral("chart2"))->property("chartController").value<QObject*>());
    QTRY_COMPARE(qvariant_cast<QmlObjectListModel*>(inspector->property("charts"))->count(), 0);
}

// "Set Rate:" asks the vehicle for another rate of the selected message: a rate, none at all, and
// the vehicle's own default again. The rate shown follows what arrives.
void tst_AnalyzeView::inspectorSetsTheMessageRate()
{
    _showPage(3);
    QVERIFY(_connect());
    TestVehicle& vehicle = _connection->vehicle;
    vehicle.streams().addStream(MAVLINK_MSG_ID_ATTITUDE, 20,
        [&vehicle] { vehicle.send(mavlink_pack_attitude, uint32_t(0), 0.1f, 0.2f, 0.3f, 0.f, 0.f, 0.f); });
    QTRY_COMPARE(_item(QStringLiteral("messageButton0"))->property("text").toString(), QStringLiteral("ATTITUDE"));
    _click(QStringLiteral("messageButton0"));
    QTRY_COMPARE(_item(QStringLiteral("messageName"))->property("text").toString(), QStringLiteral("ATTITUDE (30)"));
    QQuickItem* const rate = _item(QStringLiteral("rateCombo"));
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("Default"));

    _choose(rate, QStringLiteral("5Hz"));
    QTRY_COMPARE(vehicle.streams().rateHz(MAVLINK_MSG_ID_ATTITUDE), 5.0);
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("5Hz"));

    _choose(rate, QStringLiteral("Disabled"));
    QTRY_COMPARE(vehicle.streams().rateHz(MAVLINK_MSG_ID_ATTITUDE), 0.0);
    QObject* const inspector = qvariant_cast<QObject*>(_page()->property("controller"));
    QObject* const system = inspector->property("activeSystem").value<QObject*>();
    QVERIFY(system);
    // The vehicle's own report of the rate, read back after each change, is what the box shows.
    QObject* const message = qvariant_cast<QmlObjectListModel*>(system->property("messages"))->get(0);
    QTRY_COMPARE(message->property("targetRateHz").toInt(), -1);
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("Disabled"));
    // Nothing more arrives: the count stands and the rate shown decays towards 0.
    QTRY_VERIFY_WITH_TIMEOUT(message->property("actualRateHz").toDouble() < 0.5, 10000);
    const quint64 count = message->property("count").toULongLong();
    QCOMPARE(_item(QStringLiteral("messageCount"))->property("text").toString(), QString::number(count));

    // A new message type rebuilds the list; the box still shows what the message was set to, so
    // that "Default" is a choice that asks the vehicle.
    auto* const messages = qvariant_cast<QmlObjectListModel*>(system->property("messages"));
    const int types = messages->count();
    vehicle.send(mavlink_pack_vibration, uint64_t(0), 1.f, 2.f, 3.f, uint32_t(0), uint32_t(0), uint32_t(0));
    QTRY_COMPARE(messages->count(), types + 1);
    QCOMPARE(_item(QStringLiteral("messageName"))->property("text").toString(), QStringLiteral("ATTITUDE (30)"));
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("Disabled"));

    _choose(rate, QStringLiteral("Default"));
    QTRY_COMPARE(vehicle.streams().rateHz(MAVLINK_MSG_ID_ATTITUDE), 20.0);
    QTRY_VERIFY(message->property("count").toULongLong() > count);
}

void tst_AnalyzeView::vibrationBarsAndNotAvailable()
{
    QVERIFY(_connect());
    _showPage(4);
    QVERIFY(_item(QStringLiteral("notAvailable"))->isVisible());
    _shoot(QStringLiteral("vibration-none"));
    _connection->vehicle.send(
        mavlink_pack_vibration, uint64_t(0), 120.f, 45.f, 10.4f, uint32_t(3), uint32_t(0), uint32_t(7));
    QTRY_VERIFY_WITH_TIMEOUT(!_item(QStringLiteral("notAvailable"))->isVisible(), 3000);
    QQuickItem* const bar = _item(QStringLiteral("vibrationBar0"));
    QCOMPARE(_item(QStringLiteral("vibrationFill0"))->height(), bar->height());
    QCOMPARE(_item(QStringLiteral("vibrationFill1"))->height(), bar->height() * 0.5);
    QCOMPARE(_item(QStringLiteral("vibrationLabel0"))->property("text").toString(), QStringLiteral("X (120)"));
    QCOMPARE(_item(QStringLiteral("vibrationLabel2"))->property("text").toString(), QStringLiteral("Z (10)"));
    QCOMPARE(_item(QStringLiteral("clipCount3"))->property("text").toString(), QStringLiteral("Accel 3: 7"));
    _shoot(QStringLiteral("vibration"));
}

void tst_AnalyzeView::popsPagesOutAndBack()
{
    _showPage(4);
    QQuickItem* const button = _item(QStringLiteral("popoutButton"));
    QVERIFY(button->isVisible());
    // The icon drawn in the text colour of each theme, as the page's own text: its drawn pixels
    // are looked at, for the grey of the picture itself reads on neither theme's background.
    const KVXPalette::Theme theme = KVXPalette::globalTheme();
    for (const KVXPalette::Theme shown : { KVXPalette::Light, KVXPalette::Dark }) {
        KVXPalette::setGlobalTheme(shown);
        const QColor text = KVXPalette().text();
        QTRY_COMPARE(_item(QStringLiteral("pageDescription"))->property("color").value<QColor>(), text);
        FlyViewTest::settle(_app.window);
        const QImage window = _app.window->grabWindow();
        const qreal ratio = window.devicePixelRatio();
        const QRect icon = button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).toRect();
        int inText = 0;
        for (int y = icon.top(); y <= icon.bottom(); y++) {
            for (int x = icon.left(); x <= icon.right(); x++) {
                const QColor pixel = window.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                if (qAbs(pixel.red() - text.red()) < 24 && qAbs(pixel.green() - text.green()) < 24
                    && qAbs(pixel.blue() - text.blue()) < 24) {
                    inText++;
                }
            }
        }
        QVERIFY2(inText > icon.width(), qPrintable(QStringLiteral("%1 pixels in %2").arg(inText).arg(text.name())));
        _shoot(QStringLiteral("popout-icon-%1").arg(shown == KVXPalette::Light ? "light" : "dark"));
    }
    KVXPalette::setGlobalTheme(theme);
    const int windows = int(QGuiApplication::topLevelWindows().count());
    _click(QStringLiteral("popoutButton"));
    QQuickWindow* popped = nullptr;
    QTRY_VERIFY([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != _app.window && window->title() == QStringLiteral("Vibration") && window->isVisible()) {
                popped = qobject_cast<QQuickWindow*>(window);
            }
        }
        return popped != nullptr;
    }());
    QQuickItem* const loader = popped->findChild<QQuickItem*>(QStringLiteral("poppedPageLoader"));
    QVERIFY(loader);
    auto* const page = qvariant_cast<QQuickItem*>(loader->property("item"));
    QVERIFY(page);
    QVERIFY(page->property("popped").toBool());
    // Popped, a page offers no second window and shows no name of its own.
    QVERIFY(!page->findChild<QQuickItem*>(QStringLiteral("popoutButton"))->isVisible());
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QTRY_VERIFY(popped->isExposed());
        QVERIFY(popped->grabWindow().save(QDir(dir).filePath(QStringLiteral("analyze-popped-vibration.png"))));
    }
    QPointer<QQuickWindow> guard(popped);
    popped->close();
    QTRY_VERIFY(!guard);
    QTRY_COMPARE(int(QGuiApplication::topLevelWindows().count()), windows);
    // The view's own page stayed.
    QCOMPARE(_page()->property("pageName").toString(), QStringLiteral("Vibration"));
}

QTEST_APPLESS_MAIN(tst_AnalyzeView)
#include "tst_AnalyzeView.moc"
