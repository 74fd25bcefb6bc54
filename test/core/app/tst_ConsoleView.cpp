// The console page of Application Settings in the real main window: what the program logs shows as
// lines, "Show Latest" keeps the last line in view only while it is ticked, "Save App Log" opens in
// the log folder and writes the lines where the operator chose, and the "Set Logging" popup switches
// a category's debug output on and off by the operator's clicks.

#include "AppLogModel.h"
#include "AppSettings.h"
#include "FlyViewTestSupport.h"
#include "KVXApplication.h"
#include "SettingsManager.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QLoggingCategory>

class tst_ConsoleView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void linesFollowTheLatest();
    void saveGoesWhereChosen();
    void loggingSwitchedByClicks();

private:
    // A visible item showing text, or null; with a type name, only items of that type.
    QQuickItem* shown(const QString& text, const char* type = nullptr) const;
    void click(QQuickItem* target) const;
    // Opens the console page from the tool bar; false when this build offers no console.
    bool openConsole();
    QQuickItem* consoleList() const;
    QObject* loggingPopup() const;

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    // The data folder the operator chose: a "#" in its name, as a folder may have.
    QTemporaryDir _dataParent;
    QString _dataFolder;
};

namespace {

constexpr const char* probeCategory = "kvx.audio.audiooutput";

bool categoryDebugOn()
{
    // A category made now takes the rules in force, as the program's own are given them.
    return QLoggingCategory(probeCategory).isDebugEnabled();
}

} // namespace

void tst_ConsoleView::initTestCase()
{
    // As the program's entry does, so every line of this run reaches the console model.
    AppLogModel::installMessageHandler();
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_dataParent.isValid());
    _dataFolder = _dataParent.filePath(QStringLiteral("flights #1"));
    QVERIFY(QDir().mkpath(_dataFolder));
    _app.storedSettings.insert(QStringLiteral("savePath"), _dataFolder);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    _app.window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
}

void tst_ConsoleView::cleanupTestCase()
{
    _app.shutDown();
}

void tst_ConsoleView::init()
{
    failOnUnexpectedWarnings();
}

QQuickItem* tst_ConsoleView::shown(const QString& text, const char* type) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && (!type || item->inherits(type))
            && item->property("text").toString() == text;
    }));
}

void tst_ConsoleView::click(QQuickItem* target) const
{
    QVERIFY(target);
    FlyViewTest::settle(_app.window);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool tst_ConsoleView::openConsole()
{
    if (_app.window->property("_currentView").toString() != QLatin1String("settings")) {
        click(qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
            return object->objectName().startsWith(QLatin1String("viewButton_"))
                && object->property("text").toString() == QLatin1String("Application Settings");
        })));
        if (!QTest::qWaitFor([this] { return _app.window->property("_currentView") == QStringLiteral("settings"); })) {
            return false;
        }
    }
    QQuickItem* button = FlyViewTest::findItem(_app.window, QStringLiteral("settingsPageButton_Console"));
    if (!button || !button->isVisible()) {
        return false;
    }
    click(button);
    return QTest::qWaitFor([this] { return consoleList() != nullptr; });
}

QQuickItem* tst_ConsoleView::consoleList() const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && item->inherits("QQuickListView")
            && item->property("model").value<QObject*>() == AppLogModel::existingInstance();
    }));
}

QObject* tst_ConsoleView::loggingPopup() const
{
    return FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("_allCategories").isValid();
    });
}

void tst_ConsoleView::linesFollowTheLatest()
{
    if (!openConsole()) {
        QSKIP("This build offers no console page (debug builds only).");
    }
    QQuickItem* const list = consoleList();

    // Enough lines to scroll: with "Show Latest" ticked the last one is in view.
    for (int line = 0; line < 200; line++) {
        qInfo("console line %d", line);
    }
    // Each line as the console writes it: level letter, source place and the text in quotes.
    QTRY_VERIFY(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        const QString text = item ? item->property("text").toString() : QString();
        return item && item->isVisible() && text.startsWith(QLatin1String("[I] at "))
            && text.endsWith(QLatin1String(" - \"console line 199\""));
    }));
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("console-page")));

    // Unticked, the view stays where the operator left it while lines go on arriving.
    QQuickItem* const follow = shown(QStringLiteral("Show Latest"), "QQuickCheckBox");
    QVERIFY(follow);
    click(follow);
    QTRY_VERIFY(!follow->property("checked").toBool());
    const qreal contentY = list->property("contentY").toReal();
    for (int line = 200; line < 260; line++) {
        qInfo("console line %d", line);
    }
    QTRY_COMPARE(list->property("count").toInt(), AppLogModel::existingInstance()->rowCount());
    FlyViewTest::settle(_app.window);
    QCOMPARE(list->property("contentY").toReal(), contentY);
    QVERIFY(!list->property("atYEnd").toBool());

    // Ticked again, it goes to the last line at once.
    click(follow);
    QTRY_VERIFY(list->property("atYEnd").toBool());
}

void tst_ConsoleView::saveGoesWhereChosen()
{
    if (!openConsole()) {
        QSKIP("This build offers no console page (debug builds only).");
    }
    const QString logFolder = SettingsManager::instance()->appSettings()->logSavePath();
    QCOMPARE(logFolder, QDir(_dataFolder).filePath(QStringLiteral("Logs")));
    qInfo("console line to save");

    QQuickItem* const save = shown(QStringLiteral("Save App Log"), "QQuickButton");
    click(save);
    QObject* const dialog = FlyViewTest::find(_app.window, QStringLiteral("saveAppLogDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    // It opens in the log folder, "#" and all.
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(logFolder));

    // As the dialog reports the operator's choice (its accept() would take the choice from its own
    // file list): the lines go to that file, by its name as the platform writes it.
    const QString chosen = QDir(logFolder).filePath(QStringLiteral("app log #2.txt"));
    QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(chosen)));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    // The file is made before the writer, on a thread of its own, has put the lines in.
    const auto written = [&chosen] {
        QFile file(chosen);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    };
    QTRY_VERIFY(written().contains("\"console line to save\"\n"));
    QTRY_VERIFY(save->isEnabled());
}

void tst_ConsoleView::loggingSwitchedByClicks()
{
    if (!openConsole()) {
        QSKIP("This build offers no console page (debug builds only).");
    }
    QVERIFY(!categoryDebugOn());

    click(shown(QStringLiteral("Set Logging"), "QQuickButton"));
    QObject* const popup = loggingPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());

    // The search narrows the list to what it matches, whatever the case.
    QQuickItem* const search = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [popup](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        auto* const content = popup->property("contentItem").value<QQuickItem*>();
        return item && item->inherits("QQuickTextField") && content && content->isAncestorOf(item);
    }));
    QVERIFY(search);
    click(search);
    QTRY_VERIFY(search->hasActiveFocus());
    for (const char key : QByteArrayLiteral("AUDIO.AudioOut")) {
        QTest::keyClick(_app.window, key);
    }
    QQuickItem* box = nullptr;
    QTRY_VERIFY((box = shown(QLatin1String(probeCategory), "QQuickCheckBox")));
    QVERIFY(!shown(QStringLiteral("kvx.comms.linkmanager"), "QQuickCheckBox"));

    // Ticking it switches its debug output on at once, lists it above and keeps it for the next run.
    click(box);
    QTRY_VERIFY(categoryDebugOn());
    QVERIFY(box->property("checked").toBool());
    QVERIFY(QSettings().value(QStringLiteral("LoggingFilters/%1").arg(QLatin1String(probeCategory))).toBool());
    QQuickItem* const clearAll = shown(QStringLiteral("Clear All"), "QQuickButton");
    QVERIFY(clearAll);
    QVERIFY(shown(QLatin1String(probeCategory), "QQuickText"));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("console-logging-popup")));

    // "Clear All" switches every ticked category off again.
    click(clearAll);
    QTRY_VERIFY(!categoryDebugOn());
    QTRY_VERIFY(!box->property("checked").toBool());
    QVERIFY(!clearAll->isVisible());
    QVERIFY(!QSettings().value(QStringLiteral("LoggingFilters/%1").arg(QLatin1String(probeCategory))).toBool());

    click(shown(QStringLiteral("Close"), "QQuickButton"));
    QTRY_VERIFY(!popup->property("opened").toBool());
}

QTEST_APPLESS_MAIN(tst_ConsoleView)
#include "tst_ConsoleView.moc"
